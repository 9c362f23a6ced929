#pragma once
// Handles to objects and components that may be destroyed. A handle never dangles: once its
// target is gone, get() returns nullptr and the handle tests false. Targets are freed only at
// the end of a frame (or a scene change), so a raw pointer taken from a live handle stays
// valid until then.
#include <cassert>
#include <memory>
#include <type_traits>

namespace pk {

class Engine;

// Base of everything a handle can point at. Holds the shared liveness flag.
class Object {
  public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *alive_ = false; }

    const std::shared_ptr<bool>& AliveFlag() const { return alive_; }

  private:
    friend class Engine;
    // Its handles test false from now on, though the engine frees it later.
    void EndHandles() { *alive_ = false; }
    std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) alive_ = static_cast<const Object*>(target)->AliveFlag();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : alive_(other.alive_), ptr_(other.ptr_) {}

    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref used after its target was destroyed: test the handle first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    // Identity, whether or not the target still lives.
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { alive_.reset(), ptr_ = nullptr; }

  private:
    template <class U>
    friend class Ref;
    std::shared_ptr<const bool> alive_;
    T* ptr_ = nullptr;
};

}  // namespace pk
