#pragma once
// Timing marks for the start-up benchmark. Off unless the environment names a
// file in PLATFORM_TRACE_FILE; a normal run writes nothing and pays one check.
// Each mark is one line "<CLOCK_MONOTONIC seconds> <what>", appended with a
// single write so that marks from several threads never interleave.

#include <string_view>

namespace platform::trace {

// Whether marks are being written (read once). Callers check it before
// building a mark's text.
bool enabled();

// Appends one mark; any thread. Nothing happens when tracing is off.
void mark(std::string_view what);

}  // namespace platform::trace
