#pragma once
// The program's one invoke handler: binds every command name to its body.
//
// A row of the table reads the call's arguments by key (on the UI thread)
// and returns the body bound to them. An inline body then runs at once on the
// UI thread; a task body is started on the async run time's workers, and a
// blocking one (network transfers, process starts) on its blocking pool, so
// that it never holds a worker; both answer when they end. Either way the call gets exactly one
// answer: the body's JSON value, or its error text as the rejection.

#include <functional>
#include <span>
#include <string_view>

#include "desktop/src/common/services.h"
#include "platform/core/app.h"
#include "platform/core/invoke.h"
#include "platform/core/result.h"

namespace movark::shell {

using common::ShellServices;

enum class Runs { Inline, Task, Blocking };

struct CommandContext {
  platform::App& app;
  const ShellServices& services;
};

// A body bound to its arguments.
using CommandBody = std::function<platform::Result<platform::Json>()>;
// Reads the arguments; an error is the rejection text and the body never runs.
using CommandBinder = platform::Result<CommandBody> (*)(const CommandContext&, platform::Invoke&);

struct CommandRow {
  std::string_view name;
  Runs runs;
  CommandBinder bind;
};

// The program's commands, one row each.
std::span<const CommandRow> command_table();

// Answers `call` when its name is in `table` (exact, case-sensitive) and
// returns true; returns false, leaving the call unanswered, otherwise.
bool dispatch_with(std::span<const CommandRow> table, const CommandContext& context,
                   platform::Invoke& call);

// The invoke handler registered at start-up.
bool dispatch_command(platform::App& app, platform::Invoke& call, const ShellServices& services);

// {"ok":true} or {"ok":false}: the answer of commands whose failure is data.
platform::Json write_ok_reply(bool ok);

}  // namespace movark::shell
