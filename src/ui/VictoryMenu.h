#pragma once

#include <cstdint>

#include "ui/Menu.h"

namespace platform {
class TextLabel;
}

namespace game {

// The menu of a won level: it shows the hero's kill count beside its emote.
class VictoryMenu : public Menu {
public:
    static void Reflect(platform::TypeBuilder<VictoryMenu>& type);

    // "x7" for seven kills.
    void SetKillCount(std::int32_t count);

private:
    platform::TextLabel* _killCount = nullptr;
};

}  // namespace game
