/*
 * Gives a test its own place on disk for as long as the object lives: the constructor makes the
 * folder under a random name, Path builds full paths for Read and Write, and the destructor clears
 * it away.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/secure_random.h"

namespace pk::game::testing {

class TempFolder {
  public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() / ("pk-login-" + SecureRandomHex(6))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder while the other still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    static std::string Read(const std::string& file) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& file, const std::string& content) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace pk::game::testing
