/*
 * Turns keys into names and back through one table indexed by the value of `Key`, so the two must
 * keep the same order: "7" stands at 26 + 7 = 33, the value of `Digit7`.
 */
#include "platform/core/Keyboard.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> KeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Left", "Right", "Up", "Down"};

}  // namespace

// The match is exact and case-sensitive: "d" gives no key.
std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < KeyNames.size(); ++i) {
        if (KeyNames[i] == name) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) { return KeyNames[static_cast<std::size_t>(key)]; }

}  // namespace platform
