/*
 * Turns numbers and ranges into message text through a default stream, whose six significant
 * digits print 1234567 as 1.23457e+06.
 */
#include "platform/data/NumberRange.h"

#include <sstream>

namespace platform {

std::string ReadableNumber(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string NumberRange::Describe() const {
    return aboveMin ? "above " + ReadableNumber(min) + " up to " + ReadableNumber(max)
                    : "from " + ReadableNumber(min) + " to " + ReadableNumber(max);
}

}  // namespace platform
