/*
 * Writes the kill count into its label as an "x" and the number, and does nothing when no label is
 * set.
 */
#include "ui/VictoryMenu.h"

#include <string>

#include "platform/ui/TextLabel.h"

namespace game {

void VictoryMenu::Reflect(platform::TypeBuilder<VictoryMenu>& type) {
    type.Field("_killCount", &VictoryMenu::_killCount).Method("SetKillCount", &VictoryMenu::SetKillCount);
}

void VictoryMenu::SetKillCount(std::int32_t count) {
    if (_killCount != nullptr) {
        _killCount->SetText("x" + std::to_string(count));
    }
}

}  // namespace game
