#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"

namespace platform {

// The world's settings, authored in assets/settings/physics.json:
//   {"gravity": [0, -9.81, 0], "fixedDeltaTime": 0.02, "queriesHitTriggers": true,
//    "ignoredLayerPairs": [[8, 10], [10, 10]]}
// Every key is optional; an absent key keeps its default. Layer pairs that are not listed collide.
struct PhysicsSettings {
    static constexpr const char* FileName = "settings/physics.json";

    Vec3 gravity{0.0f, -9.81f, 0.0f};  // world units per second squared, each axis -1000..1000
    float fixedDeltaTime = 0.02f;      // seconds per physics step, 1e-5..1; the run may change it later
    bool queriesHitTriggers = true;    // whether ray casts and overlaps report trigger colliders
    // Row i: the bit mask of the layers that layer i collides with. Kept symmetric.
    std::array<std::uint32_t, 32> collisionMatrix = AllLayersCollide();

    static constexpr std::array<std::uint32_t, 32> AllLayersCollide() {
        std::array<std::uint32_t, 32> rows{};
        rows.fill(0xFFFFFFFFu);
        return rows;
    }

    bool LayersCollide(int a, int b) const { return (collisionMatrix[a] & (1u << b)) != 0; }
    void SetLayersCollide(int a, int b, bool collide);
};

// Reads the settings file. A missing file gives the defaults with no error. A malformed file adds an
// error for each problem (file and JSON place) and gives the defaults whole: a half-read file would
// run a world nobody authored.
PhysicsSettings LoadPhysicsSettings(const std::filesystem::path& file, const std::string& displayName,
                                    LoadErrors& errors);

}  // namespace platform
