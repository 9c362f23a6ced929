#pragma once
// pixelkeep-server as a child process on loopback, for tests that need the real program.
//
//   pk::test::ServerProcess server({.database = "sqlite:" + path});
//   ASSERT_TRUE(server.running()) << server.Log();
//   ... http://127.0.0.1:server.port() ...
//
// It starts with none of the server's settings from the developer's shell, only those given.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace pk::test {

struct ServerLaunch {
    std::string database;  // "sqlite:PATH" or "postgresql://..."
    std::string listen = "127.0.0.1:0";
    std::vector<std::string> env;   // "NAME=value" settings
    std::vector<std::string> args;  // further command-line arguments
    // Where the server's log goes (appended); empty: a temporary file removed with the process.
    std::string logPath;
};

class ServerProcess {
  public:
    // Waits until the server listens (running()) or has given up (it then exits; see Wait).
    explicit ServerProcess(ServerLaunch launch);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0 && !exited_; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Signal(int sig);
    void Pause();   // SIGSTOP: requests reach it and wait unanswered
    void Resume();  // SIGCONT
    void Kill();    // SIGKILL, and reaps it
    // The exit status, or -1 if it did not end within limit.
    int Wait(std::chrono::seconds limit);
    std::string Log() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
    std::string logPath_;
    bool ownLog_ = false;
};

// A loopback port nothing listens on (bound once, then released).
int FreeLoopbackPort();

}  // namespace pk::test
