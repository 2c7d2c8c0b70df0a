#pragma once

#include <string>
#include <vector>

#include "platform/io/JsonFile.h"

namespace testing_support {

std::vector<std::string> Lines(const std::string& text);
// One JSON value a line, as the trace writes them.
std::vector<platform::Json> JsonLines(const std::string& text);

}  // namespace testing_support
