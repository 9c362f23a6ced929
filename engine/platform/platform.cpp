/*
 * Maps platforms to their setting names and back; parsing compares against PlatformName, so the
 * spellings live in one place, but a new platform must also join ParsePlatform's list.
 */
#include "engine/platform/platform.h"

namespace pk::platform {

std::optional<Platform> ParsePlatform(std::string_view name) {
    for (Platform p : {Platform::Desktop, Platform::Android, Platform::Ios})
        if (name == PlatformName(p)) return p;
    return std::nullopt;
}

const char* PlatformName(Platform platform) {
    switch (platform) {
        case Platform::Android:
            return "android";
        case Platform::Ios:
            return "ios";
        case Platform::Desktop:
            break;
    }
    return "desktop";
}

}  // namespace pk::platform
