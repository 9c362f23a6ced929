#pragma once
// The one careful reader for the small files of the data folder (preferences, the test store's
// pending purchases, the account file) and the one way the log file is opened. Whatever a
// player, a crash or another program leaves at such a path, the game neither stalls nor
// throws: only a regular file is taken, it is opened without blocking (a pipe never waits for
// a writer, a device is refused before it is read), it is read only up to a size cap (a file
// far larger is not ours, and reading it whole would take the memory and the start-up), and
// every failure is a value. What the caller cannot use it keeps aside (KeepAside in
// engine/core/paths.h) and never writes over.
#include <cstddef>
#include <string>

namespace pk {

struct SmallFile {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string body;     // when Read
    std::string problem;  // when Unreadable: "is not a file", "is larger than 256 bytes", ...
};

// The whole file at path when it is a regular file of at most maxBytes.
SmallFile ReadSmallFile(const std::string& path, size_t maxBytes);

// Replaces the file at path with body as one step: written beside it, flushed to the disk,
// then renamed over it, so a crash leaves the old file or the new one, never half of one.
// False (problem says why) when it could not be written; the old file is then as it was. The
// new file has mode (readable by its owner and group unless asked otherwise).
bool WriteSmallFile(const std::string& path, const std::string& body, std::string& problem,
                    int mode = 0640);

struct AppendFile {
    int fd = -1;            // open for appending; -1 when it could not be opened
    bool notAFile = false;  // something other than a regular file is at the path
    std::string problem;
};

// The regular file at path (made when missing, readable by its owner and group) opened for
// appending.
AppendFile OpenRegularForAppend(const std::string& path);

}  // namespace pk
