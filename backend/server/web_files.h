#pragma once
// The built page folder served beside the API (pixelkeep-server --web DIR), so the browser
// build plays on the page's own origin. Only regular files inside the folder are served: a path
// that names a directory, a hidden file or anything outside the folder (through "..", an
// escaped slash or a link that leads out) is not found. Files are read once and kept while
// their size and time stay the same; answers share the kept bytes. Thread-safe.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pk::backend {

class WebFiles {
  public:
    // Throws std::runtime_error when root is not a readable directory.
    explicit WebFiles(const std::string& root);

    struct File {
        std::shared_ptr<const std::string> bytes;
        std::string type;  // Content-Type
    };
    // urlPath: the request target's path, still percent-encoded; "/" is index.html.
    std::optional<File> Find(std::string_view urlPath);

    // The Content-Type a file name is served with.
    static std::string TypeOf(std::string_view name);

  private:
    struct Kept {
        uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::shared_ptr<const std::string> bytes;
    };
    std::filesystem::path root_;
    std::mutex mutex_;
    std::unordered_map<std::string, Kept> kept_;
};

}  // namespace pk::backend
