#include "flow/GameTypes.h"

#include "flow/ButtonsActions.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "platform/data/TypeRegistry.h"

namespace game {

void RegisterGameTypes(platform::TypeRegistry& types) {
    types.Register<EventsManager>("EventsManager");
    types.Register<LevelManager>("LevelManager");
    types.Register<ButtonsActions>("ButtonsActions");
}

}  // namespace game
