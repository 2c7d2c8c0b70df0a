#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A hash for unordered containers keyed by std::string that also looks keys up by view or literal,
// so that a lookup with a key read from a file builds no string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace platform
