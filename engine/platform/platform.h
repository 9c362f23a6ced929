#pragma once
// The platform the game believes it runs on. It is a setting (the command line's --platform),
// not a fact of the build, so a desktop run and the tests can walk a phone's paths with the
// stand-in services of this folder.
#include <optional>
#include <string_view>

namespace pk::platform {

enum class Platform { Desktop, Android, Ios };

// "desktop", "android", "ios"; nullopt for anything else.
std::optional<Platform> ParsePlatform(std::string_view name);
const char* PlatformName(Platform platform);

}  // namespace pk::platform
