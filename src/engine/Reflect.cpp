#include "engine/Reflect.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace eng {

std::string FieldContext::pathOf(const Object* o) const { return o ? o->path() : std::string(); }

std::vector<std::string> FieldIO::unknownFields() const {
    std::vector<std::string> out;
    if (!data_.is_object()) return out;
    for (auto it = data_.begin(); it != data_.end(); ++it)
        if (it.key() != "type" && !seen_.count(it.key())) out.push_back(it.key());
    return out;
}

json dumpFloat(double v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    double r = std::strtod(buf, nullptr);
    if (r == 0) r = 0;  // no negative zero in dumps
    if (std::fabs(r - std::round(r)) < 1e-12 && std::fabs(r) < 1e15) return std::int64_t(std::llround(r));
    return r;
}

static float readNumber(const json& j) {
    if (!j.is_number()) throw std::runtime_error("expected a number, found " + std::string(j.type_name()));
    return j.get<float>();
}

static std::vector<float> readFloats(const json& j, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
        throw std::runtime_error(std::string("expected ") + what);
    std::vector<float> v;
    for (auto& x : j) v.push_back(readNumber(x));
    return v;
}

void FieldCodec<bool>::read(const json& j, bool& v, FieldContext*) {
    if (!j.is_boolean())
        throw std::runtime_error("expected true or false, found " + std::string(j.type_name()));
    v = j.get<bool>();
}
json FieldCodec<bool>::write(const bool& v, FieldContext*) { return v; }

void FieldCodec<int>::read(const json& j, int& v, FieldContext*) {
    if (!j.is_number_integer())
        throw std::runtime_error("expected a whole number, found " + std::string(j.type_name()));
    auto x = j.get<std::int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) throw std::runtime_error("number out of range");
    v = int(x);
}
json FieldCodec<int>::write(const int& v, FieldContext*) { return v; }

void FieldCodec<float>::read(const json& j, float& v, FieldContext*) { v = readNumber(j); }
json FieldCodec<float>::write(const float& v, FieldContext*) { return dumpFloat(v); }

void FieldCodec<std::string>::read(const json& j, std::string& v, FieldContext*) {
    if (!j.is_string()) throw std::runtime_error("expected a text, found " + std::string(j.type_name()));
    v = j.get<std::string>();
}
json FieldCodec<std::string>::write(const std::string& v, FieldContext*) { return v; }

void FieldCodec<Vec2>::read(const json& j, Vec2& v, FieldContext*) {
    auto f = readFloats(j, 2, 2, "[x, y]");
    v = {f[0], f[1]};
}
json FieldCodec<Vec2>::write(const Vec2& v, FieldContext*) {
    return json::array({dumpFloat(v.x), dumpFloat(v.y)});
}

void FieldCodec<Vec3>::read(const json& j, Vec3& v, FieldContext*) {
    auto f = readFloats(j, 3, 3, "[x, y, z]");
    v = {f[0], f[1], f[2]};
}
json FieldCodec<Vec3>::write(const Vec3& v, FieldContext*) {
    return json::array({dumpFloat(v.x), dumpFloat(v.y), dumpFloat(v.z)});
}

void FieldCodec<Vec4>::read(const json& j, Vec4& v, FieldContext*) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            throw std::runtime_error("expected a colour #rrggbb");
        auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    auto f = readFloats(j, 3, 4, "[r, g, b] or [r, g, b, a]");
    v = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}
json FieldCodec<Vec4>::write(const Vec4& v, FieldContext*) {
    return json::array({dumpFloat(v.x), dumpFloat(v.y), dumpFloat(v.z), dumpFloat(v.w)});
}

void FieldCodec<Quat>::read(const json& j, Quat& v, FieldContext*) {
    auto f = readFloats(j, 3, 3, "Euler angles [x, y, z] in degrees");
    v = eulerToQuat({f[0], f[1], f[2]});
}
json FieldCodec<Quat>::write(const Quat& v, FieldContext* ctx) {
    return FieldCodec<Vec3>::write(quatToEuler(v), ctx);
}

Object* readObjectPath(const json& j, FieldContext* ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw std::runtime_error("expected an object path");
    Object* o = ctx ? ctx->resolve(j.get<std::string>()) : nullptr;
    if (!o) throw std::runtime_error("missing reference: no object at \"" + j.get<std::string>() + "\"");
    return o;
}

void FieldCodec<ObjRef>::read(const json& j, ObjRef& v, FieldContext* ctx) { v.reset(readObjectPath(j, ctx)); }
json FieldCodec<ObjRef>::write(const ObjRef& v, FieldContext* ctx) {
    Object* o = v.get();
    if (!o) return nullptr;
    return ctx ? ctx->pathOf(o) : o->path();
}

void FieldCodec<Prefab>::read(const json& j, Prefab& v, FieldContext* ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) throw std::runtime_error("expected a template name");
    if (!ctx) throw std::runtime_error("templates cannot be loaded here");
    try {
        v = ctx->loadTemplate(j.get<std::string>());
    } catch (const ContentError& e) {
        // A plain error, so that the field's name is put in front of it.
        throw std::runtime_error(e.what());
    }
}
json FieldCodec<Prefab>::write(const Prefab& v, FieldContext*) {
    if (!v) return nullptr;
    return v.name;
}

void FieldCodec<AnimationCurve>::read(const json& j, AnimationCurve& v, FieldContext*) {
    // [[time, value], [time, value, inTangent, outTangent], ...]
    if (!j.is_array() || j.empty()) throw std::runtime_error("expected a list of [time, value] keys");
    AnimationCurve c;
    std::vector<bool> given;
    for (auto& k : j) {
        auto f = readFloats(k, 2, 4, "a key [time, value] or [time, value, inTangent, outTangent]");
        if (f.size() == 3) throw std::runtime_error("a key needs both tangents or none");
        CurveKey key{f[0], f[1], f.size() == 4 ? f[2] : 0, f.size() == 4 ? f[3] : 0};
        if (!c.keys.empty() && key.time < c.keys.back().time)
            throw std::runtime_error("keys must be in time order");
        c.keys.push_back(key);
        given.push_back(f.size() == 4);
    }
    c.autoTangents(given);
    v = std::move(c);
}
json FieldCodec<AnimationCurve>::write(const AnimationCurve& v, FieldContext*) {
    json a = json::array();
    for (auto& k : v.keys)
        a.push_back({dumpFloat(k.time), dumpFloat(k.value), dumpFloat(k.inTangent), dumpFloat(k.outTangent)});
    return a;
}

void FieldCodec<LayerMask>::read(const json& j, LayerMask& v, FieldContext*) {
    // A list of layer numbers, or the raw bit mask.
    if (j.is_number_integer()) {
        v.value = j.get<std::uint32_t>();
        return;
    }
    if (!j.is_array()) throw std::runtime_error("expected a list of layer numbers");
    v.value = 0;
    for (auto& x : j) {
        if (!x.is_number_integer() || x.get<int>() < 0 || x.get<int>() > 31)
            throw std::runtime_error("layers are numbers from 0 to 31");
        v.value |= 1u << x.get<int>();
    }
}
json FieldCodec<LayerMask>::write(const LayerMask& v, FieldContext*) {
    json a = json::array();
    for (int i = 0; i < 32; ++i)
        if (v.contains(i)) a.push_back(i);
    return a;
}

// ---------------------------------------------------------------- registry

static std::map<std::string, ComponentRegistry::Factory>& factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
void ComponentRegistry::add(const std::string& name, Factory f) { factories()[name] = std::move(f); }
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}
bool ComponentRegistry::has(const std::string& name) { return factories().count(name) != 0; }
std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> n;
    for (auto& [k, v] : factories()) n.push_back(k);
    return n;
}

}  // namespace eng
