/*
 * Splits captured text into lines and parses each one as a JSON value of its own, keeping their
 * order.
 */
#include "support/JsonLines.h"

#include <sstream>

namespace testing_support {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, but blank lines between others are kept.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<platform::Json> JsonLines(const std::string& text) {
    std::vector<platform::Json> values;
    for (const std::string& line : Lines(text)) {
        values.push_back(platform::Json::parse(line));
    }
    return values;
}

}  // namespace testing_support
