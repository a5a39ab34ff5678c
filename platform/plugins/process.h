#pragma once
// The process plug-in: "plugin:process|restart" starts a fresh copy of the
// program and ends this one with exit code 0.

#include "platform/core/app.h"

namespace platform::plugins {

Plugin process();

}  // namespace platform::plugins
