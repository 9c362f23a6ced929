#pragma once
// Templates loaded by name at run time, like files in a resource folder: a scene builder or a
// program registers them, code that makes objects on first use (the loading screen) asks for
// them. Main thread only.
#include <string>

#include "engine/core/template.h"

namespace pk::game::Resources {

void Register(const std::string& name, Template t);
// The template registered under this name, or nullptr.
const Template* Load(const std::string& name);
void Clear();

}  // namespace pk::game::Resources
