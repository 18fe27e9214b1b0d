#pragma once
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

// The world as JSON: every object (path, active, world position and rotation), every component's fields,
// the debug log's latest lines and the count of older ones dropped, and the counts of haptic pulses and
// saves.
json dumpWorld(World& world);

}  // namespace eng
