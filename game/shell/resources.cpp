/*
 * Keeps one process-wide map from name to template; registering a name again replaces its
 * template, and pointers from Load stay valid until Clear.
 */
#include "game/shell/resources.h"

#include <map>

namespace pk::game::Resources {

namespace {
std::map<std::string, Template>& Registry() {
    static std::map<std::string, Template> registry;
    return registry;
}
}  // namespace

void Register(const std::string& name, Template t) {
    Registry()[name] = std::move(t);
}

const Template* Load(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

void Clear() {
    Registry().clear();
}

}  // namespace pk::game::Resources
