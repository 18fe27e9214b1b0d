/*
 * Turns a world into JSON: dumpWorld walks its objects, lets each component write its fields
 * through reflect, then adds the log, the counters and last the registered sections. Those sit in
 * a list shared with addDumpSection, so a section must be added before the dump that should show
 * it. dumpText gives the same JSON as text, while dumpProfile works on frame totals alone.
 */
#include "engine/Dump.h"

#include "engine/Application.h"
#include "engine/Debug.h"

namespace eng {

namespace {
// Built on first use, since static registrars in other source files may run before this file's own
// statics.
std::vector<std::pair<std::string, std::function<json(World&)>>>& sections() {
    static std::vector<std::pair<std::string, std::function<json(World&)>>> s;
    return s;
}
}  // namespace

void addDumpSection(const std::string& name, std::function<json(World&)> section) {
    for (auto& [n, f] : sections())
        if (n == name) {
            f = std::move(section);
            return;
        }
    sections().emplace_back(name, std::move(section));
}

json dumpWorld(World& world) {
    json out;
    out["scene"] = world.sceneName;
    out["frame"] = world.frameCount();
    out["time"] = dumpFloat(world.time());
    out["timeScale"] = dumpFloat(world.timeScale());
    json objects = json::array();
    FieldContext ctx;
    for (Object* o : world.allObjects()) {
        json jo;
        jo["path"] = o->path();
        jo["active"] = o->activeInHierarchy();
        jo["position"] = FieldCodec<Vec3>::write(o->position(), &ctx);
        jo["rotation"] = FieldCodec<Quat>::write(o->rotation(), &ctx);
        // Tag, layer and enabled are written only when they differ from empty, 0 and true, so a
        // missing key means that default.
        if (!o->tag.empty()) jo["tag"] = o->tag;
        if (o->layer) jo["layer"] = o->layer;
        json comps = json::array();
        for (auto& c : o->components()) {
            json fields = json::object();
            FieldIO io(FieldIO::Mode::Write, fields, &ctx);
            c->reflect(io);
            json jc;
            jc["type"] = c->typeName();
            if (!c->enabled()) jc["enabled"] = false;
            jc["fields"] = std::move(fields);
            comps.push_back(std::move(jc));
        }
        jo["components"] = std::move(comps);
        objects.push_back(std::move(jo));
    }
    out["objects"] = std::move(objects);
    out["log"] = Debug::lines();
    out["logDropped"] = Debug::dropped();
    out["haptics"] = Haptics::pulses();
    out["saves"] = Application::filesWritten();
    out["hookExceptions"] = world.hookExceptions();
    for (auto& [name, section] : sections()) {
        json j = section(world);
        // Sections come last, so one named like a key above, such as "log", would replace it.
        if (!j.is_null()) out[name] = std::move(j);
    }
    return out;
}

json dumpProfile(const ProfileTotals& t) {
    auto fields = [](const FrameProfile& p, double per) {
        return json{{"input", 1e3 * p.input / per},          {"start", 1e3 * p.start / per},
                    {"triggers", 1e3 * p.triggers / per},    {"updates", 1e3 * p.updates / per},
                    {"routines", 1e3 * p.routines / per},    {"destroy", 1e3 * p.destroy / per},
                    {"drawList", 1e3 * p.drawList / per},    {"drawCalls", double(p.drawCalls) / per},
                    {"triangles", double(p.triangles) / per}};
    };
    // With no frames the divisor is 1, which avoids dividing by zero. Updates summing to 0.5 s
    // over 100 frames give a mean of 1e3 * 0.5 / 100 = 5 ms.
    double n = t.frames ? double(t.frames) : 1.0;
    return json{{"frames", t.frames}, {"mean", fields(t.sum, n)}, {"max", fields(t.max, 1)}};
}

std::string dumpText(World& world) { return dumpWorld(world).dump(1) + "\n"; }

}  // namespace eng
