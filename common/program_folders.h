#pragma once
// Where the programs find the files they share (content/, fonts/), first to last:
//   - beside the program: a build copies them there;
//   - <the program's folder>/../share/pixelkeep: an installed copy, wherever its prefix is
//     (bin/ and games/ both sit beside share/);
//   - the source tree, only for a program run from inside the build folder it was built in
//     (the tests, which are not beside the programs).
#include <string>
#include <vector>

namespace pk {

// The running program's folder; the working folder where it cannot be told (the browser).
std::string ProgramFolder();

// The folders above, in order, without repeats.
std::vector<std::string> SharedFileFolders();

}  // namespace pk
