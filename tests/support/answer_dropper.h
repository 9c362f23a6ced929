#pragma once
// A relay on loopback in front of a backend server: every POST is passed on with its headers,
// and the server's answer passed back, except for the requests asked for, whose answers the
// server gives but the caller never gets in full (the connection drops mid-answer), as when a
// phone loses its network after the server has done the work. It can also lose a random share
// of requests and answers, and a server that is not there breaks the connection as a network
// would.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace pk::test {

class AnswerDropper {
  public:
    explicit AnswerDropper(int upstreamPort);
    ~AnswerDropper();
    AnswerDropper(const AnswerDropper&) = delete;
    AnswerDropper& operator=(const AnswerDropper&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The next `count` requests to path reach the server; their answers are lost.
    void DropAnswers(const std::string& path, int count = 1);
    // From now on this share of requests (0 to 1) is lost before the server sees it, and this
    // share of answers after the server has done the work, drawn from seed; 0 and 0 stop it.
    void LoseAtRandom(double requestShare, double answerShare, uint64_t seed);
    // Requests and answers lost that way so far.
    int LostAtRandom() const;
    // Answers lost so far to path, and answers passed on whole.
    int Dropped(const std::string& path) const;
    int Passed(const std::string& path) const;
    // The answers to the next `count` requests to path are held back (the server has
    // answered; the caller waits) until ReleaseAnswers lets every one held go on; Held counts
    // those waiting.
    void HoldAnswers(const std::string& path, int count = 1);
    void ReleaseAnswers();
    int Held() const;

  private:
    int upstreamPort_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, int> toDrop_;
    std::map<std::string, int> dropped_;
    std::map<std::string, int> passed_;
    double requestShare_ = 0, answerShare_ = 0;
    std::mt19937_64 random_;
    int lostAtRandom_ = 0;
    std::map<std::string, int> toHold_;
    int held_ = 0;
    int releases_ = 0;  // ReleaseAnswers calls so far
    std::condition_variable released_;
};

}  // namespace pk::test
