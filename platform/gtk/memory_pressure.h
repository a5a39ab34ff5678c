#pragma once
// When the engine's processes give memory back. Left to itself the engine
// measures a process against the machine's memory, so on any desktop it never
// reaches a threshold: caches, freed heap and dead script objects stay for the
// whole day. With a limit of its own the web process drops them once it
// passes a share of it. Header only, so that the bare engine program used as
// the benchmarks' floor is set up with exactly the same values.

#include <webkit2/webkit2.h>

namespace platform::gtk {

struct MemoryPressure {
  unsigned limit_mb;
  double conservative;  // share of the limit where caches are released
  double strict;        // share where everything that can be rebuilt is released
  double poll_seconds;  // how often the process measures itself
};

// Measured on a working day with every page kept mounted: the web process's
// own memory (anonymous, dirty) stays near 110-140 MB; the bare engine's is
// under 10 MB, so the floor is never touched. Above the conservative share the
// process drops caches and trims the allocator each poll; above the strict
// share it also drops compiled script code, which brings the day back to
// about 110 MB. Releasing everything always, or polling every 2 s, saved
// only 20 MB more and slowed the orders page by rebuilding script code; polling
// every 10-30 s let spells of growth through (the web process up to 450-510
// MB). No kill threshold: the page is never killed.
inline constexpr MemoryPressure kWebProcessMemoryPressure{400, 0.2, 0.3, 5.0};
// The network process holds 15-25 MB of its own; releasing its caches and
// trimming its allocator every poll is cheap and keeps it near that.
inline constexpr MemoryPressure kNetworkProcessMemoryPressure{100, 0.1, 0.3, 10.0};

inline WebKitMemoryPressureSettings* new_memory_pressure_settings(const MemoryPressure& p) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, p.limit_mb);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, p.conservative);
  webkit_memory_pressure_settings_set_strict_threshold(settings, p.strict);
  webkit_memory_pressure_settings_set_poll_interval(settings, p.poll_seconds);
  return settings;
}

// A web context whose web and network processes follow the limits above. The
// network process's settings are global and apply to processes started later,
// so they are set before the context can start one.
inline WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data) {
  WebKitMemoryPressureSettings* network =
      new_memory_pressure_settings(kNetworkProcessMemoryPressure);
  webkit_website_data_manager_set_memory_pressure_settings(network);
  webkit_memory_pressure_settings_free(network);
  WebKitMemoryPressureSettings* web = new_memory_pressure_settings(kWebProcessMemoryPressure);
  auto* context =
      static_cast<WebKitWebContext*>(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                  data, "memory-pressure-settings", web, nullptr));
  webkit_memory_pressure_settings_free(web);
  return context;
}

}  // namespace platform::gtk
