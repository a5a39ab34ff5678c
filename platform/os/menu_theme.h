#pragma once
// The native menu theme of the process. Windows offers it through two
// undocumented uxtheme.dll exports (ordinal 135: preferred menu mode, ordinal
// 136: flush menu themes), looked up at each use and skipped when missing.
//
// Linux has no process-wide switch for native menus: they follow the toolkit
// theme, which the application theme already sets. Both facilities are
// therefore missing here and each call reports so; callers skip them.

#include "platform/core/result.h"

namespace platform::os {

// Menu modes the Windows export takes.
inline constexpr int kMenuModeForceDark = 2;
inline constexpr int kMenuModeForceLight = 3;

inline constexpr const char* kMissingFacility = "missing facility, skipped";

Result<void> set_preferred_menu_mode(int mode);
Result<void> flush_menu_themes();

}  // namespace platform::os
