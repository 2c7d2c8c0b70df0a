/*
 * Holds what all targets share: a death flag that is set once and a random choice among the aim
 * marks.
 */
#include "characters/Target.h"

#include <cstdint>

#include "platform/engine/Engine.h"

namespace game {

void Target::Reflect(platform::TypeBuilder<Target>& type) {
    type.Field("_aimMarks", &Target::_aimMarks);
    type.Property("IsDead", &Target::IsDead);
    type.Property("TargetsGroup", &Target::TargetsGroup);
}

void Target::OnStart() {
    Init();
}

void Target::Die() {
    // A repeated call returns before the trace, so one death writes at most one entry.
    if (_isDead) {
        return;
    }
    _isDead = true;
    platform::Trace& trace = GetEngine().GetTrace();
    if (trace.Wants("death")) {
        trace.Write("death", {{"object", Object().Path()}});
    }
}

platform::SceneObject* Target::RandomMark() const {
    // Returning here guarantees that count is at least 1 for the draw below.
    if (_aimMarks.empty()) {
        return nullptr;
    }
    const auto count = static_cast<std::int32_t>(_aimMarks.size());
    return _aimMarks[static_cast<std::size_t>(GetEngine().GetRandom().Range(0, count))];
}

void Target::Init() {}

}  // namespace game
