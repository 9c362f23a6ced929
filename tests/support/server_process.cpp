/*
 * Runs the real server binary as a child process and lets a test pause, resume, kill or await it.
 * The constructor forks, then blocks until the server prints its first line, from which it takes
 * the port. The other methods act on pid_, and exited_ records that the child has been reaped,
 * after which it is neither signalled nor awaited again.
 */
#include "tests/support/server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace pk::test {

namespace fs = std::filesystem;

ServerProcess::ServerProcess(ServerLaunch launch) {
    ownLog_ = launch.logPath.empty();
    if (ownLog_) {
        std::random_device random;
        launch.logPath =
            (fs::temp_directory_path() / ("pk-server-" + std::to_string(random()) + ".log"))
                .string();
    }
    logPath_ = launch.logPath;
    std::vector<std::string> args = {PK_SERVER_BINARY, "--listen", launch.listen, "--db",
                                     launch.database};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (FILE* log = std::fopen(logPath_.c_str(), "a")) dup2(fileno(log), STDERR_FILENO);
        close(out[0]);
        // Names are gathered first and removed afterwards, because unsetenv shifts the array that
        // environ points to. Settings of the test's own environment thus never reach the server.
        std::vector<std::string> settings;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("PIXELKEEP_", 0) == 0)
                settings.emplace_back(*e, std::string_view(*e).find('='));
        for (const std::string& name : settings)
            unsetenv(name.c_str());
        // putenv keeps the pointer instead of copying, so the strings must live until execv;
        // launch does.
        for (std::string& e : launch.env)
            putenv(e.data());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(PK_SERVER_BINARY, argv.data());
        _exit(127);
    }
    // With the parent's write end open, a server that dies early would never give end of file, and
    // the read below would hang.
    close(out[1]);
    // "pixelkeep-server: listening on http://127.0.0.1:PORT"
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(out[0]);
    size_t colon = line.rfind(':');
    if (line.find("listening") != std::string::npos && colon != std::string::npos) {
        port_ = std::stoi(line.substr(colon + 1));
    }
}

ServerProcess::~ServerProcess() {
    Kill();
    if (ownLog_) {
        std::error_code ec;
        fs::remove(logPath_, ec);
    }
}

void ServerProcess::Signal(int sig) {
    // A reaped pid may be reused by the system, so it must not be signalled.
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

void ServerProcess::Pause() {
    Signal(SIGSTOP);
}

void ServerProcess::Resume() {
    Signal(SIGCONT);
}

void ServerProcess::Kill() {
    if (pid_ <= 0 || exited_) return;
    // SIGKILL also ends a paused process, so no Resume is needed first.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
}

// Gives the raw wait status, to be read with WIFEXITED and its kin, or -1 on timeout or when there
// is no child left to await.
int ServerProcess::Wait(std::chrono::seconds limit) {
    if (pid_ <= 0 || exited_) return -1;
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string ServerProcess::Log() const {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binding to port 0 lets the system choose. The port is released before returning, so it is not
// reserved; 0 means failure.
int FreeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

}  // namespace pk::test
