#pragma once
// Whom a client call's answer belongs to. Every call names its owner, and its handler runs
// only while the owner lives: an answer that comes after its owner is gone (a destroyed
// component, a function that returned, a launch that gave up) is dropped instead of reaching
// into it. An owner is an engine object (a component: until it is destroyed) or a CallOwner
// (until it ends). Liveness is read on the main thread, where owners end and answers run.
//
//   void Shop::Buy() { backend->GetInventory(*this, {}, onResult, onError); }  // a component
//   pk::backend::CallOwner calls;  // an owner of its own: ended by End() or when it goes
//   backend->GetTitleData(calls, {}, onResult, onError);
#include <memory>

#include "engine/core/handle.h"

namespace pk::backend {

class CallOwner {
  public:
    CallOwner() = default;
    ~CallOwner() { *alive_ = false; }
    CallOwner(const CallOwner&) = delete;
    CallOwner& operator=(const CallOwner&) = delete;

    // Drops the answers of every call made for it so far; calls made later are answered.
    void End() {
        *alive_ = false;
        alive_ = std::make_shared<bool>(true);
    }

  private:
    friend class Owner;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The owner named by one call.
class Owner {
  public:
    Owner(const Object& object) : alive_(object.AliveFlag()) {}
    Owner(const CallOwner& owner) : alive_(owner.alive_) {}
    bool alive() const { return *alive_; }

  private:
    std::shared_ptr<const bool> alive_;
};

}  // namespace pk::backend
