/*
 * Holds the state shared by every recorder in function-local statics, built on first use, and
 * names the fields a scene file can set.
 */
#include "engine/Recorder.h"

#include "engine/Reflect.h"

namespace enginetest {

ENG_REGISTER_COMPONENT(Recorder);

std::vector<std::string>& Recorder::log() {
    static std::vector<std::string> lines;
    return lines;
}

std::function<void(Recorder&)>& Recorder::awakeProbe() {
    static std::function<void(Recorder&)> probe;
    return probe;
}

void Recorder::reflect(eng::FieldIO& io) { io("label", label)("other", other)("spawn", spawn); }

}  // namespace enginetest
