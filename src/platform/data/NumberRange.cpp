#include "platform/data/NumberRange.h"

#include <sstream>

namespace platform {

namespace {

// A bound as a person writes it: 0, 0.5, 1e+06.
std::string Bound(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::string NumberRange::Describe() const {
    return aboveMin ? "above " + Bound(min) + " up to " + Bound(max)
                    : "from " + Bound(min) + " to " + Bound(max);
}

}  // namespace platform
