/*
 * Converts component fields between JSON content and engine values. FieldIO in the header picks a
 * FieldCodec by the field's type; read checks the JSON's shape and limits and throws
 * std::runtime_error with a short message, which FieldIO turns into a ContentError with the
 * field's name in front. Numbers come in through readContentNumber or readContentWholeNumber, and
 * floats go out through dumpFloat. Object paths and templates are looked up through the
 * FieldContext, which may be null.
 */
#include "engine/Reflect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace eng {

std::string FieldContext::pathOf(const Object* o) const { return o ? o->path() : std::string(); }

// Compares the data's keys with the names that see() gathered, so it only means something after a
// tracked read has visited all the component's fields; before that, each key but "type" would
// count as unknown.
std::vector<std::string> FieldIO::unknownFields() const {
    std::vector<std::string> out;
    if (!data_.is_object()) return out;
    for (auto it = data_.begin(); it != data_.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        bool seen = false;
        for (const char* n : seen_)
            if (key == n) {
                seen = true;
                break;
            }
        if (!seen) out.push_back(key);
    }
    return out;
}

// Rounds by printing to text and parsing it back: the float 0.1, as a double 0.100000001490116, is
// dumped as 0.1, and 1234567 as 1234570. NaN and infinity become null, since JSON has no number
// for them.
json dumpFloat(double v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    double r = std::strtod(buf, nullptr);
    if (r == 0) r = 0;  // no negative zero in dumps
    // Whole values leave as integers, so 2.0 is written 2. The 1e15 bound keeps llround within 64
    // bits.
    if (std::fabs(r - std::round(r)) < 1e-12 && std::fabs(r) < 1e15) return std::int64_t(std::llround(r));
    return r;
}

std::string formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    // Plain %g would turn 1000000 into 1e+06. The magnitude test comes first so that the cast
    // cannot overflow; infinity fails it and is printed by %g.
    if (std::fabs(v) < 1e15 && v == std::floor(v)) return std::to_string(std::int64_t(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

double readContentNumber(const json& j) {
    if (!j.is_number()) throw std::runtime_error("expected a number, found " + std::string(j.type_name()));
    double d = j.get<double>();
    // Written as a negated <= so that NaN, for which the comparison is false, is refused too.
    if (!(std::fabs(d) <= limits::kMaxMagnitude))
        throw std::runtime_error(formatNumber(d) + " is outside the numbers content may hold (" +
                                 formatNumber(-limits::kMaxMagnitude) + " to " +
                                 formatNumber(limits::kMaxMagnitude) + ")");
    return d;
}

std::int64_t readContentWholeNumber(const json& j) {
    // The JSON type decides, not the value: 3.0 is stored as a float and is refused, while 3 is
    // accepted.
    if (!j.is_number_integer())
        throw std::runtime_error("expected a whole number, found " +
                                 std::string(j.is_number() ? formatNumber(j.get<double>()) : j.type_name()));
    // The parser stores non-negative integers as unsigned. They are compared in that type, because
    // one of 2^63 or more would wrap to a negative number if read as signed.
    bool tooLarge = j.is_number_unsigned() ? j.get<std::uint64_t>() > std::uint64_t(limits::kMaxWholeNumber)
                                           : j.get<std::int64_t>() < -limits::kMaxWholeNumber ||
                                                 j.get<std::int64_t>() > limits::kMaxWholeNumber;
    if (tooLarge)
        throw std::runtime_error((j.is_number_unsigned() ? std::to_string(j.get<std::uint64_t>())
                                                         : std::to_string(j.get<std::int64_t>())) +
                                 " is outside the whole numbers content may hold (" +
                                 formatNumber(double(-limits::kMaxWholeNumber)) + " to " +
                                 formatNumber(double(limits::kMaxWholeNumber)) + ")");
    return j.get<std::int64_t>();
}

[[noreturn]] static void outOfRange(double v, Range r) {
    throw std::runtime_error(formatNumber(v) + " is outside the allowed range " + formatNumber(r.lo) +
                             " to " + formatNumber(r.hi));
}

void checkRange(double v, Range r) {
    // Both ends are in; NaN fails the test and is refused.
    if (!(v >= r.lo && v <= r.hi)) outOfRange(v, r);
}

void checkRange(int v, Range r) { checkRange(double(v), r); }
void checkRange(float v, Range r) {
    // As a float 0.2 is about 0.200000003, which would be above an upper end of 0.2 held as a
    // double.
    if (!(v >= float(r.lo) && v <= float(r.hi))) outOfRange(double(v), r);
}

// The limit is checked on the double, before narrowing can round the number.
static float readNumber(const json& j) { return float(readContentNumber(j)); }

// At most four numbers (a vector, a colour, a curve key): read in place, no list made per field.
struct ReadFloats {
    float v[4] = {0, 0, 0, 0};
    // How many numbers were given, so that callers can tell a missing optional entry from a zero.
    size_t n = 0;
    float operator[](size_t i) const { return v[i]; }
    size_t size() const { return n; }
};

// maxN must not exceed 4, the capacity of ReadFloats: the size check here is the only thing that
// keeps the loop below inside the array.
static ReadFloats readFloats(const json& j, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
        throw std::runtime_error(
            std::string("expected ") + what + ", found " +
            (j.is_array() ? "a list of " + std::to_string(j.size()) : std::string(j.type_name())));
    ReadFloats f;
    for (auto& x : j) f.v[f.n++] = readNumber(x);
    return f;
}

void FieldCodec<bool>::read(const json& j, bool& v, FieldContext*) {
    if (!j.is_boolean())
        throw std::runtime_error("expected true or false, found " + std::string(j.type_name()));
    v = j.get<bool>();
}
json FieldCodec<bool>::write(const bool& v, FieldContext*) { return v; }

// The cast relies on kMaxWholeNumber fitting in an int; raising that limit further would cut off
// large values here.
void FieldCodec<int>::read(const json& j, int& v, FieldContext*) { v = int(readContentWholeNumber(j)); }
json FieldCodec<int>::write(const int& v, FieldContext*) { return v; }

void FieldCodec<float>::read(const json& j, float& v, FieldContext*) { v = readNumber(j); }
json FieldCodec<float>::write(const float& v, FieldContext*) { return dumpFloat(v); }

void FieldCodec<std::string>::read(const json& j, std::string& v, FieldContext*) {
    if (!j.is_string()) throw std::runtime_error("expected a text, found " + std::string(j.type_name()));
    const auto& s = j.get_ref<const std::string&>();
    // The limit counts UTF-8 bytes, so accented letters use up more than one each.
    if (s.size() > limits::kMaxTextBytes)
        throw std::runtime_error("a text of " + std::to_string(s.size()) + " bytes (at most " +
                                 std::to_string(limits::kMaxTextBytes) + ")");
    v = s;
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

// Takes a text or a list. "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1; list entries
// are taken as they are, not divided by 255. Alpha is 1 when left out of either form.
void FieldCodec<Vec4>::read(const json& j, Vec4& v, FieldContext*) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string& s = j.get_ref<const std::string&>();
        // The length is tested first, so s[0] and the pairs read below exist. The cast matters
        // because isxdigit is undefined for negative char values.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            !std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit((unsigned char)c); }))
            throw std::runtime_error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Digits sort before letters in ASCII, and | 0x20 makes a letter lower case, so 'F' and
        // 'f' both give 15.
        auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        auto hex = [&](size_t i) { return float(digit(s[i]) * 16 + digit(s[i + 1])) / 255.0f; };
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    auto f = readFloats(j, 3, 4, "[r, g, b] or [r, g, b, a]");
    v = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}
// Writes four numbers whichever form was read, so a colour given as text comes back as a list.
json FieldCodec<Vec4>::write(const Vec4& v, FieldContext*) {
    return json::array({dumpFloat(v.x), dumpFloat(v.y), dumpFloat(v.z), dumpFloat(v.w)});
}

void FieldCodec<Quat>::read(const json& j, Quat& v, FieldContext*) {
    auto f = readFloats(j, 3, 3, "Euler angles [x, y, z] in degrees");
    v = eulerToQuat({f[0], f[1], f[2]});
}
// The quaternion does not remember the angles it was made from, so a dump may show different
// angles for the same rotation.
json FieldCodec<Quat>::write(const Quat& v, FieldContext* ctx) {
    return FieldCodec<Vec3>::write(quatToEuler(v), ctx);
}

// A null return means the field was null: a path that finds nothing throws instead, so callers can
// treat nullptr as a cleared reference.
Object* readObjectPath(const json& j, FieldContext* ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string())
        throw std::runtime_error("expected an object path, found " + std::string(j.type_name()));
    if (j.get_ref<const std::string&>().size() > limits::kMaxTextBytes)
        throw std::runtime_error("an object path of more than " + std::to_string(limits::kMaxTextBytes) +
                                 " bytes");
    // Without a context no path can be resolved, and the field fails with the same missing
    // reference error.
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
    if (!j.is_string())
        throw std::runtime_error("expected a template name, found " + std::string(j.type_name()));
    if (!ctx) throw std::runtime_error("templates cannot be loaded here");
    // FieldIO passes a ContentError on unchanged and adds the field's name only to other
    // exceptions.
    try {
        v = ctx->loadTemplate(j.get<std::string>());
    } catch (const ContentError& e) {
        // A plain error, so that the field's name is put in front of it.
        throw std::runtime_error(e.what());
    }
}
// Writes the name alone, not the description; a Prefab without a description is written as null,
// which reads back as an empty one.
json FieldCodec<Prefab>::write(const Prefab& v, FieldContext*) {
    if (!v) return nullptr;
    return v.name;
}

// Builds the curve in a local and moves it into v at the end, so a bad key leaves the field's old
// curve in place.
void FieldCodec<AnimationCurve>::read(const json& j, AnimationCurve& v, FieldContext*) {
    // [[time, value], [time, value, inTangent, outTangent], ...]
    if (!j.is_array() || j.empty()) throw std::runtime_error("expected a list of [time, value] keys");
    if (j.size() > limits::kMaxCurveKeys)
        throw std::runtime_error("a curve of " + std::to_string(j.size()) + " keys (at most " +
                                 std::to_string(limits::kMaxCurveKeys) + ")");
    AnimationCurve c;
    std::vector<bool> given;
    for (auto& k : j) {
        auto f = readFloats(k, 2, 4, "a key [time, value] or [time, value, inTangent, outTangent]");
        // The 2 to 4 range above lets three numbers through, so an in-tangent without its
        // out-tangent is refused here.
        if (f.size() == 3) throw std::runtime_error("a key needs both tangents or none");
        CurveKey key{f[0], f[1], f.size() == 4 ? f[2] : 0, f.size() == 4 ? f[3] : 0};
        // Only a step back in time is refused; two keys may share the same time.
        if (!c.keys.empty() && key.time < c.keys.back().time)
            throw std::runtime_error("keys must be in time order");
        c.keys.push_back(key);
        // Runs parallel to c.keys, one flag per key, and tells autoTangents which keys brought
        // their own tangents; the others hold 0 until then.
        given.push_back(f.size() == 4);
    }
    c.autoTangents(given);
    v = std::move(c);
}
// Writes all four numbers per key, so when a dump is read back each tangent counts as given.
json FieldCodec<AnimationCurve>::write(const AnimationCurve& v, FieldContext*) {
    json a = json::array();
    for (auto& k : v.keys)
        a.push_back({dumpFloat(k.time), dumpFloat(k.value), dumpFloat(k.inTangent), dumpFloat(k.outTangent)});
    return a;
}

void FieldCodec<LayerMask>::read(const json& j, LayerMask& v, FieldContext*) {
    // A list of layer numbers, or the raw bit mask.
    if (j.is_number_integer()) {
        // Negative numbers are stored as signed and fail the first test, before any conversion to
        // unsigned could wrap them.
        if (!j.is_number_unsigned() || j.get<std::uint64_t>() > 0xffffffffull)
            throw std::runtime_error("a raw layer mask is a number from 0 to 4294967295");
        v.value = std::uint32_t(j.get<std::uint64_t>());
        return;
    }
    if (!j.is_array()) throw std::runtime_error("expected a list of layer numbers");
    if (j.size() > 32) throw std::runtime_error("a list of more than 32 layers");
    // The list replaces the old mask instead of adding to it. [0, 3] gives 1 | 8 = 9, the same as
    // the raw mask 9, and a repeated layer changes nothing.
    v.value = 0;
    for (auto& x : j) {
        if (!x.is_number_integer() || (!x.is_number_unsigned() && x.get<std::int64_t>() < 0) ||
            x.get<std::uint64_t>() > 31)
            throw std::runtime_error("layers are numbers from 0 to 31");
        v.value |= 1u << x.get<std::uint64_t>();
    }
}
// Writes the list form even if a raw mask was read: 5 is dumped as [0, 2], and an empty mask as an
// empty list.
json FieldCodec<LayerMask>::write(const LayerMask& v, FieldContext*) {
    json a = json::array();
    for (int i = 0; i < 32; ++i)
        if (v.contains(i)) a.push_back(i);
    return a;
}

}  // namespace eng
