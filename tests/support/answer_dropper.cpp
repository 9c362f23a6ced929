#include "tests/support/answer_dropper.h"

#include <httplib.h>

#include <chrono>
#include <random>

namespace pk::test {

AnswerDropper::AnswerDropper(int upstreamPort)
    : upstreamPort_(upstreamPort), server_(std::make_unique<httplib::Server>()) {
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // A connection that breaks: the status line goes out, then it closes before the body.
        auto breakOff = [&response](size_t length) {
            response.status = 200;
            response.set_content_provider(length, "application/json",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
        };
        {
            std::lock_guard lock(mutex_);
            if (requestShare_ > 0 &&
                std::uniform_real_distribution<>(0, 1)(random_) < requestShare_) {
                ++lostAtRandom_;
                breakOff(1);  // the server never sees this request
                return;
            }
        }
        httplib::Client upstream("127.0.0.1", upstreamPort_);
        upstream.set_read_timeout(30, 0);
        httplib::Headers headers;
        for (const char* name : {"X-Session-Token", "X-Operator-Key"}) {
            if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
        }
        auto answer = upstream.Post(request.path, headers, request.body,
                                    request.get_header_value("Content-Type"));
        if (!answer) {
            breakOff(1);  // no server there: as a network would fail
            return;
        }
        bool drop = false;
        {
            std::unique_lock lock(mutex_);
            if (auto hold = toHold_.find(request.path); hold != toHold_.end() && hold->second > 0) {
                --hold->second;
                ++held_;
                int release = releases_;
                released_.wait_for(lock, std::chrono::seconds(60),
                                   [&] { return releases_ != release; });
                --held_;
            }
            auto it = toDrop_.find(request.path);
            if (it != toDrop_.end() && it->second > 0) {
                --it->second;
                ++dropped_[request.path];
                drop = true;
            } else if (answerShare_ > 0 &&
                       std::uniform_real_distribution<>(0, 1)(random_) < answerShare_) {
                ++lostAtRandom_;
                drop = true;
            } else {
                ++passed_[request.path];
            }
        }
        response.status = answer->status;
        if (!drop) {
            response.set_content(answer->body, "application/json");
            return;
        }
        breakOff(answer->body.size());
    });
    // One request a connection: an idle kept connection would hold the stop for the keep-alive
    // time-out.
    server_->set_keep_alive_max_count(1);
    // Bound and listening from here on: connections wait until the loop takes them.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

AnswerDropper::~AnswerDropper() {
    ReleaseAnswers();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void AnswerDropper::DropAnswers(const std::string& path, int count) {
    std::lock_guard lock(mutex_);
    // Calls add up: two calls with 1 lose the next two answers.
    toDrop_[path] += count;
}

void AnswerDropper::LoseAtRandom(double requestShare, double answerShare, uint64_t seed) {
    std::lock_guard lock(mutex_);
    requestShare_ = requestShare;
    answerShare_ = answerShare;
    random_.seed(seed);
}

int AnswerDropper::LostAtRandom() const {
    std::lock_guard lock(mutex_);
    return lostAtRandom_;
}

void AnswerDropper::HoldAnswers(const std::string& path, int count) {
    std::lock_guard lock(mutex_);
    toHold_[path] += count;
}

void AnswerDropper::ReleaseAnswers() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    released_.notify_all();
}

int AnswerDropper::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

int AnswerDropper::Passed(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = passed_.find(path);
    return it == passed_.end() ? 0 : it->second;
}

int AnswerDropper::Dropped(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = dropped_.find(path);
    return it == dropped_.end() ? 0 : it->second;
}

}  // namespace pk::test
