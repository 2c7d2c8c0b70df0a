#include "platform/physics/PhysicsSettings.h"

#include <cmath>
#include <system_error>

#include "platform/io/JsonFile.h"

namespace platform {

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

class SettingsReader {
public:
    SettingsReader(const std::string& file, LoadErrors& errors) : _file(file), _errors(errors) {}

    void Read(const Json& document, PhysicsSettings& settings) {
        if (!document.is_object()) {
            Error("", "the physics settings are an object, found " + DescribeJsonType(document));
            return;
        }
        for (const auto& [key, value] : document.items()) {
            const std::string place = "/" + key;
            if (key == "gravity") {
                ReadGravity(value, place, settings.gravity);
            } else if (key == "fixedDeltaTime") {
                ReadStep(value, place, settings.fixedDeltaTime);
            } else if (key == "queriesHitTriggers") {
                if (value.is_boolean()) {
                    settings.queriesHitTriggers = value.get<bool>();
                } else {
                    Error(place, "expected true or false, found " + DescribeJsonType(value));
                }
            } else if (key == "ignoredLayerPairs") {
                ReadPairs(value, place, settings);
            } else {
                Error(place,
                      "unknown setting; expected gravity, fixedDeltaTime, queriesHitTriggers, "
                      "ignoredLayerPairs");
            }
        }
    }

private:
    void Error(const std::string& place, std::string reason) { _errors.Add(_file, place, std::move(reason)); }

    static bool IsFinite(const Json& value) {
        return value.is_number() && std::isfinite(value.get<double>());
    }

    void ReadGravity(const Json& value, const std::string& place, Vec3& out) {
        if (!value.is_array() || value.size() != 3 || !IsFinite(value[0]) || !IsFinite(value[1]) ||
            !IsFinite(value[2])) {
            Error(place, "expected three numbers [x, y, z] in units per second squared");
            return;
        }
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    }

    void ReadStep(const Json& value, const std::string& place, float& out) {
        if (!IsFinite(value) || value.get<double>() <= 0.0) {
            Error(place, "expected a step length in seconds above 0, found " +
                             (value.is_number() ? value.dump() : DescribeJsonType(value)));
            return;
        }
        out = value.get<float>();
    }

    void ReadPairs(const Json& value, const std::string& place, PhysicsSettings& settings) {
        if (!value.is_array()) {
            Error(place, "expected a list of layer pairs like [8, 10], found " + DescribeJsonType(value));
            return;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& pair = value[i];
            auto isLayer = [](const Json& layer) {
                return layer.is_number_integer() && layer.get<long long>() >= 0 &&
                       layer.get<long long>() <= 31;
            };
            if (!pair.is_array() || pair.size() != 2 || !isLayer(pair[0]) || !isLayer(pair[1])) {
                Error(place + "/" + std::to_string(i), "expected a pair of layer numbers from 0 to 31");
                continue;
            }
            settings.SetLayersCollide(pair[0].get<int>(), pair[1].get<int>(), false);
        }
    }

    const std::string& _file;
    LoadErrors& _errors;
};

}  // namespace

PhysicsSettings LoadPhysicsSettings(const std::filesystem::path& file, const std::string& displayName,
                                    LoadErrors& errors) {
    std::error_code code;
    if (!std::filesystem::exists(file, code)) {
        return {};
    }
    LoadErrors found;
    PhysicsSettings settings;
    if (const auto document = ReadJsonFile(file, displayName, found)) {
        SettingsReader(displayName, found).Read(*document, settings);
    }
    if (!found.Empty()) {
        errors.Append(found);
        return {};
    }
    return settings;
}

}  // namespace platform
