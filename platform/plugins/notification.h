#pragma once
// The notification plug-in: "plugin:notification|is_permission_granted",
// "|request_permission" and "|notify" {options: {title, body}}.
//
// Linux desktops have no per-program notification permission: a program may
// always post to the session's notification service, so the permission is
// reported granted ("granted" for a request). Showing goes through
// App::show_notification (the backend's notification service).

#include "platform/core/app.h"

namespace platform::plugins {

Plugin notification();

}  // namespace platform::plugins
