#pragma once
#include <string>

namespace pk {

// The user's data folder: $XDG_DATA_HOME/pixelkeep, else ~/.local/share/pixelkeep. Created on
// first use. PIXELKEEP_DATA_DIR overrides it (tests and portable installs).
std::string DataFolder();
// A path inside the data folder.
std::string DataPath(const std::string& fileName);

}  // namespace pk
