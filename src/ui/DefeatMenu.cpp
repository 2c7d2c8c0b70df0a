/*
 * Picks the emote of the defeat menu. OnStart first subscribes to the hostage's death, then shows
 * a random enemy picture; a death reported later overwrites it through the same ShowPicture.
 */
#include "ui/DefeatMenu.h"

#include <cstdint>

#include "flow/EventsManager.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace game {

void DefeatMenu::Reflect(platform::TypeBuilder<DefeatMenu>& type) {
    type.Field("_emoteImage", &DefeatMenu::_emoteImage)
        .Field("_hostageEmote", &DefeatMenu::_hostageEmote)
        .Field("_enemyEmotes", &DefeatMenu::_enemyEmotes)
        .Rule("_enemyEmotes holds at least one picture",
              [](const DefeatMenu& menu) { return !menu._enemyEmotes.empty(); })
        .Method("SetEnemyEmote", &DefeatMenu::SetEnemyEmote)
        .Method("SetHostageEmote", &DefeatMenu::SetHostageEmote);
}

void DefeatMenu::OnStart() {
    // Without an events manager there is no subscription, and the enemy picture still gets chosen.
    if (EventsManager::Instance != nullptr) {
        _hostageDie = EventsManager::Instance->OnHostageDie.Subscribe(this, &DefeatMenu::SetHostageEmote);
    }
    SetEnemyEmote();
}

void DefeatMenu::SetEnemyEmote() {
    // A menu made in code may have no list; the image then keeps its authored picture.
    if (_enemyEmotes.empty()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(_enemyEmotes.size());
    // The drawn number is used directly as an index, so it must stay below `count`: three pictures
    // give Range(0, 3), for indices 0 to 2.
    ShowPicture(_enemyEmotes[static_cast<std::size_t>(GetEngine().GetRandom().Range(0, count))]);
}

void DefeatMenu::SetHostageEmote() { ShowPicture(_hostageEmote); }

void DefeatMenu::ShowPicture(const std::shared_ptr<const platform::Picture>& picture) {
    // A null picture leaves the present one showing, so a menu with no hostage picture keeps its
    // enemy emote.
    if (_emoteImage != nullptr && picture != nullptr) {
        _emoteImage->SetPicture(picture);
    }
}

}  // namespace game
