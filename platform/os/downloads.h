#pragma once
// Files a page saves with a download link. On this platform they go into the
// user's download folder: $XDG_DOWNLOAD_DIR, else the XDG_DOWNLOAD_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Downloads.
// A page names the file; the name is cut down to a plain file name and a
// taken name gets a number ("menu (1).png"), so nothing is overwritten and
// nothing lands outside the folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform::os {

Result<std::filesystem::path> download_folder();

// The page's suggested name as a plain file name: the last path segment,
// without control, direction or other invisible characters, without leading
// dots and blanks or trailing ones, at most 200 bytes with its extension
// kept; "download" when nothing is left.
std::string download_file_name(std::string_view suggested);

// The name with " (n)" before its extension: "menu.png", 1 -> "menu (1).png".
std::string numbered_file_name(const std::string& name, int n);

// Creates a new empty file for the download in `folder` (created when missing)
// and returns its path. The file is created exclusively, so a name already
// taken, even by another program meanwhile, moves on to the next number.
Result<std::filesystem::path> reserve_download_file(const std::filesystem::path& folder,
                                                    std::string_view suggested);

}  // namespace platform::os
