/*
 * Turns the JSON settings file into a PhysicsSettings. LoadPhysicsSettings parses the file and
 * ReadSettings fills in the fields, both noting problems in one local error list. That list
 * decides the outcome: if it is empty the settings are returned as read, otherwise they are
 * dropped for the defaults.
 */
#include "platform/physics/PhysicsSettings.h"

#include <system_error>
#include <vector>

#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/io/JsonFile.h"

namespace platform {

// Both rows change together to keep the matrix symmetric: ignoring 8 and 10 clears bit 10 of row 8
// and bit 8 of row 10. Layers are not checked here and must be 0 to 31, as they serve as array
// index and shift count.
void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    if (collide) {
        collisionMatrix[a] |= 1u << b;
        collisionMatrix[b] |= 1u << a;
    } else {
        collisionMatrix[a] &= ~(1u << b);
        collisionMatrix[b] &= ~(1u << a);
    }
}

namespace {

// Gravity beyond a hundred times the earth's flings every body out of the world in a few steps.
constexpr NumberRange GravityRange = NumberRange::Between(-1000.0, 1000.0);  // world units per second squared
// Below the engine's shortest step the run could never catch up; a step longer than a second
// would leave physics standing still through whole frames of play.
constexpr NumberRange StepRange = NumberRange::Between(Time::MinFixedDeltaTime, 1.0);  // seconds
constexpr NumberRange LayerRange = NumberRange::Between(0, 31);

void ReadIgnoredPairs(const Json& document, PhysicsSettings& settings, LoadContext& context) {
    const auto found = document.find("ignoredLayerPairs");
    if (found == document.end()) {
        return;
    }
    auto step = context.Enter("ignoredLayerPairs");
    if (!found->is_array()) {
        context.Error("expected a list of layer pairs like [8, 10], found " + DescribeJsonType(*found));
        return;
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        auto item = context.Enter(i);
        const Json& pair = (*found)[i];
        std::vector<int> layers;
        // Comparing the count before and after tells whether this pair added an error. A bad pair
        // is skipped while later ones are still checked, so one load reports them all.
        const std::size_t before = context.Errors().Count();
        if (!pair.is_array() || pair.size() != 2) {
            context.Error("expected a pair of layer numbers from 0 to 31");
            continue;
        }
        if (CheckNumbers(pair, LayerRange, context)) {
            FieldTraits<std::vector<int>>::Read(pair, layers, context);
        }
        // Only a pair without errors is sure to have filled both elements of layers.
        if (context.Errors().Count() == before) {
            settings.SetLayersCollide(layers[0], layers[1], false);
        }
    }
}

void ReadSettings(const Json& document, PhysicsSettings& settings, LoadContext& context) {
    CheckKeys(document, {}, {"gravity", "fixedDeltaTime", "queriesHitTriggers", "ignoredLayerPairs"}, context,
              "an object of physics settings");
    if (!document.is_object()) {
        return;
    }
    ReadOptional(document, "gravity", settings.gravity, GravityRange, context);
    ReadOptional(document, "fixedDeltaTime", settings.fixedDeltaTime, StepRange, context);
    ReadOptional(document, "queriesHitTriggers", settings.queriesHitTriggers, context);
    ReadIgnoredPairs(document, settings, context);
}

}  // namespace

PhysicsSettings LoadPhysicsSettings(const std::filesystem::path& file, const std::string& displayName,
                                    LoadErrors& errors) {
    std::error_code code;
    // The error_code overload does not throw; a path that cannot be examined counts as missing and
    // gives the defaults.
    if (!std::filesystem::exists(file, code)) {
        return {};
    }
    // A list of its own, since errors may already hold the caller's entries and the check below
    // must concern this file alone.
    LoadErrors found;
    PhysicsSettings settings;
    if (const auto document = ReadJsonFile(file, displayName, found)) {
        LoadContext context(displayName, found);
        ReadSettings(*document, settings, context);
    }
    if (!found.Empty()) {
        errors.Append(found);
        return {};
    }
    return settings;
}

}  // namespace platform
