#pragma once

#include <memory>
#include <vector>

#include "platform/core/EventConnection.h"
#include "ui/Menu.h"

namespace platform {
class Image;
class Picture;
}  // namespace platform

namespace game {

// The menu of a lost level. Its emote is one of the enemies' pictures, drawn at start, or the
// hostage's once a hostage has died; it hears that death only if it had started before it.
class DefeatMenu : public Menu {
public:
    static void Reflect(platform::TypeBuilder<DefeatMenu>& type);

    void OnStart() override;

    void SetEnemyEmote();
    void SetHostageEmote();

private:
    void ShowPicture(const std::shared_ptr<const platform::Picture>& picture);

    platform::Image* _emoteImage = nullptr;
    std::shared_ptr<const platform::Picture> _hostageEmote;
    std::vector<std::shared_ptr<const platform::Picture>> _enemyEmotes;

    platform::EventConnection _hostageDie;
};

}  // namespace game
