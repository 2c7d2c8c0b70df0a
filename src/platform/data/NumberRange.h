#pragma once

#include <string>

namespace platform {

// The closed range every number of an authored value must lie in: each component of a vector, both
// ends of a [min, max] pair, each element of a list. Given beside the field's registration with the
// field's unit, so that a file `validate` passes cannot make the run exhaust memory or lose meaning.
struct NumberRange {
    double min = 0.0;
    double max = 0.0;
    bool aboveMin = false;  // the value must exceed `min` (a size or a step length of 0 means nothing)

    static constexpr NumberRange Between(double low, double high) { return {low, high, false}; }
    static constexpr NumberRange Above(double low, double high) { return {low, high, true}; }

    bool Contains(double value) const { return (aboveMin ? value > min : value >= min) && value <= max; }
    // "from 0 to 10000", "above 0 up to 10"
    std::string Describe() const;
};

// A number as a person writes it in a message: 0, 0.5, 0.001, 1e+06.
std::string ReadableNumber(double value);

// Authored positions and scales, in scenes, templates and animation keys, stay where single-precision
// physics and rendering keep their meaning: at 1e6 world units a float still resolves a tenth of a unit.
inline constexpr NumberRange PlacementRange = NumberRange::Between(-1e6, 1e6);  // world units

}  // namespace platform
