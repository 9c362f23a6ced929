#include "engine/core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pk {
namespace {

constexpr const char* kNotAFile = "is not a file";

std::string Reason(const char* what, int error) {
    return std::string(what) + " (" + std::strerror(error) + ")";
}

// The descriptor of path opened with flags when it is a regular file; -1 with problem set
// otherwise (missing set too when there is nothing at path).
int OpenRegular(const std::string& path, int flags, std::string& problem, bool* missing) {
    // O_NONBLOCK: opening a pipe returns at once instead of waiting for its other end.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0640);
    if (fd < 0) {
        int error = errno;
        // Nothing there: no file, or a path through something that is not a folder.
        bool absent = error == ENOENT || error == ENOTDIR;
        if (missing) *missing = absent;
        // A folder, a pipe that nobody reads (opened for writing), or anything else that is
        // there but not a file, even one we may not open.
        struct stat st {};
        bool other = !absent && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        problem = other || error == EISDIR || error == ENXIO ? kNotAFile
                                                             : Reason("cannot be opened", error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = kNotAFile;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, size_t maxBytes) {
    SmallFile out;
    bool missing = false;
    int fd = OpenRegular(path, O_RDONLY, out.problem, &missing);
    if (fd < 0) {
        out.status = missing ? SmallFile::Status::Missing : SmallFile::Status::Unreadable;
        if (missing) out.problem.clear();
        return out;
    }
    out.status = SmallFile::Status::Unreadable;
    struct stat st {};
    std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || size_t(st.st_size) > maxBytes) {
        out.problem = tooLarge;
        ::close(fd);
        return out;
    }
    // Read to the end, up to one byte past the cap: the file may have grown since fstat.
    std::string body(size_t(st.st_size) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == body.size()) {
            if (body.size() > maxBytes) break;
            body.resize(maxBytes + 1);
        }
        ssize_t n = ::read(fd, body.data() + filled, body.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.problem = Reason("cannot be read", errno);
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        filled += size_t(n);
    }
    ::close(fd);
    if (filled > maxBytes) {
        out.problem = tooLarge;
        return out;
    }
    body.resize(filled);
    out.body = std::move(body);
    out.status = SmallFile::Status::Read;
    return out;
}

AppendFile OpenRegularForAppend(const std::string& path) {
    AppendFile out;
    out.fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, out.problem, nullptr);
    out.notAFile = out.fd < 0 && out.problem == kNotAFile;
    // Regular files never block; the flag only served the opening.
    if (out.fd >= 0) ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
    return out;
}

bool WriteSmallFile(const std::string& path, const std::string& body, std::string& problem,
                    int mode) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    // A temporary left by an earlier run keeps its own mode unless it is set again.
    if (fd >= 0 && ::fchmod(fd, mode_t(mode)) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        problem = Reason("cannot be written", error);
        return false;
    }
    if (fd < 0) {
        problem = Reason("cannot be written", errno);
        return false;
    }
    size_t done = 0;
    while (done < body.size()) {
        ssize_t n = ::write(fd, body.data() + done, body.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == body.size() && ::fsync(fd) == 0;
    int error = errno;
    ::close(fd);
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    if (ok) error = errno;
    problem = Reason("cannot be written", error);
    ::unlink(temp.c_str());
    return false;
}

}  // namespace pk
