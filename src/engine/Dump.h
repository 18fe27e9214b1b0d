#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Hash.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

// The world as JSON: every object (path, active, world position and rotation), every component's fields,
// the debug log's latest lines and the count of older ones dropped, and the counts of haptic pulses and
// saves.
json dumpWorld(World& world);
// A summary a game system adds to the dump under `name` (after the counts); a section whose function
// returns null is left out, so scenes without that system dump as before.
void addDumpSection(const std::string& name, std::function<json(World&)> section);
struct DumpSectionRegistrar {
    DumpSectionRegistrar(const char* name, std::function<json(World&)> section) {
        addDumpSection(name, std::move(section));
    }
};
#define ENG_REGISTER_DUMP_SECTION(Name, ...) \
    static ::eng::DumpSectionRegistrar eng_dump_section_##Name(#Name, __VA_ARGS__)
// Profile totals as JSON: frames, then "mean" and "max" per frame of each phase in milliseconds and of
// the draw calls and triangles.
json dumpProfile(const ProfileTotals& totals);
// The dump as the runner writes it to a file, byte for byte.
std::string dumpText(World& world);

}  // namespace eng
