#pragma once
// A template is a factory for an object tree: Build makes a fresh root named after the
// template, with its children, components and internal references wired. Engine::Instantiate
// runs it and names the copy "<name>(Clone)". A template is cheap to copy and may be held by
// value in a component's fields (the scene sets them).
#include <functional>
#include <string>

namespace pk {

class Engine;
class GameObject;

struct Template {
    std::string name;
    // Makes the root with engine.CreateObject(name) and everything under it; returns the root.
    std::function<GameObject*(Engine&)> build;

    explicit operator bool() const { return bool(build); }
};

}  // namespace pk
