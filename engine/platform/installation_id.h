#pragma once
// A desktop has no device identifier, so each installation makes its own once: 16 bytes from
// the secure random generator as 32 lower-case hex characters, kept in a file of the data
// folder. Whoever reads it decides what a missing or damaged file means; nothing here ever
// replaces a file silently.
#include <string>

namespace pk::platform {

struct InstallationIdFile {
    enum class State { Found, Missing, Damaged };
    State state = State::Missing;
    std::string id;      // when Found
    std::string reason;  // when Damaged: what is wrong with it
};

// Reads the identifier kept at path.
InstallationIdFile ReadInstallationId(const std::string& path);

// Makes a new identifier and writes it to path (temporary file, then rename), readable by the
// owner only: it is as good as a password to the account. A file already at path is first
// moved aside to "<path>.damaged" (KeepAside: an older one kept there stays). False with error
// when the file cannot be written or the random generator fails.
bool CreateInstallationId(const std::string& path, std::string& id, std::string& error);

}  // namespace pk::platform
