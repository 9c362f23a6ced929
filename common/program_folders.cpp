#include "common/program_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace pk {

std::string ProgramFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : here.string();
}

std::vector<std::string> SharedFileFolders() {
    namespace fs = std::filesystem;
    fs::path program(ProgramFolder());
    std::vector<fs::path> folders = {program, program.parent_path() / "share" / "pixelkeep"};
    // A program inside its own build folder but not beside the copies: a test.
    fs::path build(PK_BUILD_DIR);
    auto [end, ignored] = std::mismatch(build.begin(), build.end(), program.begin(), program.end());
    if (end == build.end()) folders.push_back(PK_SOURCE_DIR);

    std::vector<std::string> out;
    for (const fs::path& folder : folders) {
        std::string text = folder.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
    return out;
}

}  // namespace pk
