#pragma once
// Runs one function on a new thread with an explicit stack size and waits for it.

#include <cstddef>
#include <functional>

#include "platform/core/result.h"

namespace platform {

// Fails only when the thread cannot be created or joined.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace platform
