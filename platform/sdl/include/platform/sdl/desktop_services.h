#pragma once
// The platform services of a desktop run: the data folder, the browser, the
// machine's identifier, the system clock, a seeded random source, analytics
// written under the data folder, HTTP through libcurl and the desktop push
// token. Ads are not offered yet.
#include <cstdint>
#include <string>

#include "engine/services/services.h"

namespace sdl {

// The persistent data folder: `requested` when given, else SDL's per-user
// folder for the game; created when missing. Ends with '/'; empty when no
// folder can be had (logged).
std::string ResolveDataFolder(const std::string& requested);

engine::Services MakeDesktopServices(const std::string& dataFolder, std::uint32_t seed);

}  // namespace sdl
