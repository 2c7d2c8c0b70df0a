#include "weapons/ShootTest.h"

#include "platform/core/Keyboard.h"
#include "platform/engine/Engine.h"
#include "weapons/BulletFiring.h"

namespace game {

void ShootTest::Reflect(platform::TypeBuilder<ShootTest>& type) {
    type.Field("_fs", &ShootTest::_fs);
}

void ShootTest::OnFrame() {
    if (_fs != nullptr && GetEngine().GetKeyboard().WentDown(platform::Key::D)) {
        _fs->Fire(GetTransform().Forward());
    }
}

}  // namespace game
