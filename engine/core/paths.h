#pragma once
#include <string>
#include <system_error>

namespace pk {

// The user's data folder: $XDG_DATA_HOME/pixelkeep, else ~/.local/share/pixelkeep. Created on
// first use. PIXELKEEP_DATA_DIR overrides it (tests and portable installs).
std::string DataFolder();
// A path inside the data folder.
std::string DataPath(const std::string& fileName);

// Moves a damaged file out of the way without replacing one kept there before (it may hold
// what the player still needs): to "<path>.damaged", else "<path>.damaged.2" up to ".10". The
// name it was moved to, or "" with error set when it could not be moved.
std::string KeepAside(const std::string& path, std::error_code& error);

}  // namespace pk
