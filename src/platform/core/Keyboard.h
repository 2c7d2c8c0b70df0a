#pragma once

#include <bitset>
#include <optional>
#include <string_view>

namespace platform {

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Return, Escape, Tab, Backspace, Left, Right, Up, Down,
    Count
};

// Parses the key names of input scripts and the window ("D", "7", "Space", "Escape", "Left").
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

// Which keys went down in the current frame. The window or the input script presses keys before the
// frame; the engine forgets them when the frame ends.
class Keyboard {
public:
    void Press(Key key) { _downThisFrame.set(static_cast<std::size_t>(key)); }
    bool WentDown(Key key) const { return _downThisFrame.test(static_cast<std::size_t>(key)); }
    void EndFrame() { _downThisFrame.reset(); }

private:
    std::bitset<static_cast<std::size_t>(Key::Count)> _downThisFrame;
};

}  // namespace platform
