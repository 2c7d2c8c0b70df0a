#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// Anything the hero can shoot at, the hero included. A target dies once and never comes back, carries
// the points it may be aimed at, and belongs to the group of one waypoint: the one list that the
// waypoint, each of its targets and the attack controller share, so that a target leaving it is gone
// for all of them at once.
class Target : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<Target>& type);

    void OnStart() override;

    // Callers test IsDead first and call Die only for a living target.
    virtual void Die();

    // The group is owned by the waypoint, which outlives the target (both end with the scene).
    void SetGroupList(std::vector<Target*>& group) { _targetsGroup = &group; }

    std::vector<Target*>& TargetsGroup() const { return *_targetsGroup; }
    const std::vector<platform::SceneObject*>& AimMarks() const { return _aimMarks; }
    // One aim mark drawn uniformly; none when no mark is authored.
    platform::SceneObject* RandomMark() const;
    bool IsDead() const { return _isDead; }

protected:
    // Runs once at start, so that each kind of target prepares itself.
    virtual void Init();

private:
    std::vector<platform::SceneObject*> _aimMarks;
    // The group until a waypoint hands over its own: empty, and shared with no one.
    std::vector<Target*> _ownGroup;
    std::vector<Target*>* _targetsGroup = &_ownGroup;
    bool _isDead = false;
};

}  // namespace game
