#include "backend/server/web_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace pk::backend {
namespace fs = std::filesystem;
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path's segments, decoded; nullopt for anything that is not a plain relative file path.
std::optional<std::vector<std::string>> Segments(std::string_view urlPath) {
    if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
    std::vector<std::string> out;
    std::string segment;
    auto finish = [&]() {
        // Empty (a doubled slash), "." and ".." segments, and hidden files, are never served.
        if (segment.empty() || segment.front() == '.') return false;
        out.push_back(std::move(segment));
        segment.clear();
        return true;
    };
    for (size_t i = 1; i < urlPath.size(); ++i) {
        char c = urlPath[i];
        if (c == '/') {
            if (!finish()) return std::nullopt;
            continue;
        }
        if (c == '%') {
            int high = i + 2 < urlPath.size() ? HexValue(urlPath[i + 1]) : -1;
            int low = high >= 0 ? HexValue(urlPath[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
            // An escaped separator or NUL would change what the path means on disk.
            if (c == '/' || c == '\\' || c == '\0') return std::nullopt;
        } else if (c == '\\') {
            return std::nullopt;
        }
        segment.push_back(c);
    }
    if (segment.empty() && out.empty()) {
        segment = "index.html";
    }
    if (!finish()) return std::nullopt;
    return out;
}

bool Inside(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p) return false;
    }
    return p != path.end();
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

WebFiles::WebFiles(const std::string& root) {
    std::error_code ec;
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec)) {
        throw std::runtime_error("--web " + root + ": not a readable directory");
    }
}

std::string WebFiles::TypeOf(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (auto& [suffix, type] : kTypes) {
        if (EndsWith(name, suffix)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<WebFiles::File> WebFiles::Find(std::string_view urlPath) {
    auto segments = Segments(urlPath);
    if (!segments) return std::nullopt;
    fs::path path = root_;
    for (const std::string& s : *segments)
        path /= s;
    // Links are followed only where they stay inside the folder.
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec || !Inside(root_, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
    uintmax_t size = fs::file_size(real, ec);
    if (ec) return std::nullopt;
    auto time = fs::last_write_time(real, ec);
    if (ec) return std::nullopt;
    std::string key = real.string();
    File file{nullptr, TypeOf(segments->back())};
    {
        std::lock_guard lock(mutex_);
        auto it = kept_.find(key);
        if (it != kept_.end() && it->second.size == size && it->second.time == time) {
            file.bytes = it->second.bytes;
            return file;
        }
    }
    std::ifstream in(real, std::ios::binary);
    if (!in) return std::nullopt;
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    file.bytes = bytes;
    std::lock_guard lock(mutex_);
    kept_[key] = Kept{size, time, bytes};
    return file;
}

}  // namespace pk::backend
