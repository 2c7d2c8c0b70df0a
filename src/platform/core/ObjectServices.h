#pragma once

#include "platform/core/ComponentNaming.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/PlacementClock.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"
#include "platform/io/Log.h"
#include "platform/io/Trace.h"

namespace platform {

// The parts of the engine that scene objects and their components reach from the core layer: the
// clocks, the keyboard, the log and trace, the routines and the lifecycle. The engine owns every
// part and lends this bundle to each scene it makes, so the core never needs the engine itself.
struct ObjectServices {
    Time& time;
    Keyboard& keyboard;
    Log& log;
    Trace& trace;
    RoutineScheduler& routines;
    Lifecycle& lifecycle;
    PlacementClock& placements;
    const ComponentNaming& naming;
};

}  // namespace platform
