#pragma once
// Runs a piece of a test in a child process: as a player who is not root (so files without
// read permission are unreadable to it, as they are to a player) and within a limit of
// address space, so that a test can show that a huge file is never read into memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

#include "engine/core/log.h"

namespace pk::test {

// Address sanitizers reserve far more address space than any limit would leave.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr size_t kChildMemoryLimit = 0;
#else
inline constexpr size_t kChildMemoryLimit = size_t(512) << 20;
#endif

// True when body returned true in the child; memoryBytes 0: no limit. The child's log is
// silent.
inline bool InChild(const std::function<bool()>& body, size_t memoryBytes = 0) {
    pid_t pid = fork();
    if (pid == 0) {
        if (memoryBytes) {
            rlimit limit{memoryBytes, memoryBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        log::SetCapture([](log::Level, std::string_view) {});
        // Whatever happens, the child never returns into the test program.
        try {
            _exit(body() ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pk::test
