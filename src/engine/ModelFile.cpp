/*
 * Turns model JSON into ModelDesc values and reports the first mistake in each file.
 * ModelFiles::get goes through load, which loads the model named by "base" first, passes it with
 * the JSON to parseModel and caches the result by name. parseModel copies the base and changes the
 * copy key by key in a fixed order, because later keys are checked against earlier ones: joints
 * against the rig, fitted sizes against fitsCollider, colours against the palette. Reader converts
 * the single values and throws ContentError with the file, part and field; check collects those
 * messages for a whole folder.
 */
#include "engine/ModelFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/Content.h"
#include "engine/JsonFile.h"
#include "engine/Limits.h"
#include "engine/Model.h"

namespace fs = std::filesystem;

namespace mc::render {

using eng::ContentError;
using eng::json;
using eng::Vec2;
using eng::Vec3;

namespace {

// The order must match enum Bone, since boneIndex returns a position in this table as the bone's
// value.
const char* const kBoneNames[kBoneCount] = {"root", "body", "head",  "armL", "armR",
                                            "legL", "legR", "shinL", "shinR"};
// The position here is the bit number in ModelPart::faces: "+z" is entry 2, so its bit is 1 << 2 =
// 4.
const char* const kFaceNames[6] = {"top", "bottom", "+z", "-z", "+x", "-x"};

// What parsePart may accept for one shape. A key listed in needs must be in keys too, or the
// unknown-key test would reject it before the needs test is reached.
struct ShapeInfo {
    const char* name;
    Shape shape;
    std::set<std::string> keys;      // besides shape, color, tint and bone
    std::vector<std::string> needs;  // keys without a default
};

// Built once, on the first call. Callers combine begin() and end() from separate calls, so the
// function has to return the same vector each time.
const std::vector<ShapeInfo>& shapes() {
    static const std::vector<ShapeInfo> s = {
        {"box", Shape::Box, {"center", "size", "yaw", "faces"}, {"size"}},
        {"taperedBox", Shape::TaperedBox, {"base", "bottom", "top", "height"}, {"bottom", "top", "height"}},
        {"cylinder",
         Shape::Cylinder,
         {"base", "radius", "height", "segments", "radiusTop", "caps"},
         {"radius", "height"}},
        {"cylinderX", Shape::CylinderX, {"center", "radius", "length", "segments"}, {"radius", "length"}},
        {"cylinderZ", Shape::CylinderZ, {"center", "radius", "length", "segments"}, {"radius", "length"}},
        {"sphere", Shape::Sphere, {"center", "radii", "rings", "segments"}, {"radii"}},
        {"disc", Shape::Disc, {"center", "radius", "segments", "inner"}, {"radius"}},
        {"tri", Shape::Tri, {"points"}, {"points"}},
        {"quad", Shape::Quad, {"points"}, {"points"}},
        {"tiles", Shape::Tiles, {"center", "size", "colors"}, {"size", "colors"}},
    };
    return s;
}

std::string shapeList() {
    std::string out;
    for (auto& s : shapes()) out += (out.empty() ? "" : ", ") + std::string(s.name);
    return out;
}

// Reads the values of one file; every failure names the file and the field.
class Reader {
public:
    // Keeps a reference to the description being filled, so its checks see fitsCollider and the
    // palette as they stand at that moment. The description must outlive the Reader.
    Reader(const std::string& file, ModelDesc& d) : file_(file), d_(d) {}

    // Being noreturn lets the value readers below end in a call to it without returning anything.
    // With a scope set, a message reads: file: parts[2] (box): "size": reason.
    [[noreturn]] void fail(const std::string& field, const std::string& why) const {
        throw ContentError(file_ + ": " + (scope_.empty() ? "" : scope_ + ": ") + "\"" + field +
                           "\": " + why);
    }
    void setScope(std::string s) { scope_ = std::move(s); }

    // The shared number reader knows nothing of the field, so its error text is caught and thrown
    // again with the file and field in front.
    float number(const json& j, const std::string& field) const {
        try {
            return float(eng::readContentNumber(j));
        } catch (const std::runtime_error& e) {
            fail(field, e.what());
        }
    }
    // With strict, lo itself is refused: a height of 0 fails, while an inner radius of 0, read
    // without strict, passes.
    float atLeast(const json& j, const std::string& field, float lo, bool strict) const {
        float v = number(j, field);
        if (strict ? v <= lo : v < lo)
            fail(field, std::string("must be ") + (strict ? "above " : "at least ") + fmt(lo));
        return v;
    }
    int count(const json& j, const std::string& field, int lo, int hi) const {
        std::int64_t v = 0;
        try {
            v = eng::readContentWholeNumber(j);
        } catch (const std::runtime_error& e) {
            fail(field, e.what());
        }
        // The range is tested on the 64-bit value before narrowing, so a huge number cannot wrap
        // around into the allowed range.
        if (v < lo || v > hi) fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return int(v);
    }
    bool flag(const json& j, const std::string& field) const {
        if (!j.is_boolean()) fail(field, "expected true or false");
        return j.get<bool>();
    }
    Vec3 vec3(const json& j, const std::string& field) const {
        if (!j.is_array() || j.size() != 3) fail(field, "expected [x, y, z]");
        return {number(j[0], field), number(j[1], field), number(j[2], field)};
    }
    Vec2 vec2(const json& j, const std::string& field) const {
        if (!j.is_array() || j.size() != 2) fail(field, "expected [x, z]");
        return {number(j[0], field), number(j[1], field)};
    }
    // Reads either a plain [x, y, z], which sets add and leaves fit at 0, or an object with fit
    // and add. With fit [1, 0, 1] and add [0, 0.2, 0], a collider of 4 x 3 x 4 gives [4, 0.2, 4].
    // The nonNegative test covers the plain form; in the other a negative add can trim the fitted
    // extent, as 1 * 2 - 0.1 = 1.9.
    Fitted3 fitted(const json& j, const std::string& field, bool nonNegative = false) const {
        Fitted3 f;
        if (!j.is_object()) {
            f.add = vec3(j, field);
            if (nonNegative && glm::any(glm::lessThan(f.add, Vec3(0))))
                fail(field, "sizes cannot be negative");
            return f;
        }
        // Relies on fitsCollider being settled, from this file or its base, before any part is
        // read.
        if (!d_.fitsCollider)
            fail(field, "{\"fit\": ...} follows the collider: the model needs \"fitsCollider\": true");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "fit" && it.key() != "add")
                fail(field, "unknown key \"" + it.key() + "\" (expected fit and add)");
        if (j.contains("fit")) f.fit = vec3(j["fit"], field + ".fit");
        if (j.contains("add")) f.add = vec3(j["add"], field + ".add");
        return f;
    }
    // Hex digits become channels from 0 to 1. The array form is kept as given and has no upper
    // limit, so a channel above 1 passes.
    Vec3 rgb(const json& j, const std::string& field) const {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            bool hex = s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
                           return std::isxdigit((unsigned char)c);
                       });
            // This has to come before std::stoi, which throws its own exception on text without
            // digits and would accept a sign.
            if (!hex) fail(field, "expected a colour \"#rrggbb\", found \"" + s + "\"");
            // For "#ff8000" the pairs start at 1, 3 and 5: ff is 255 and gives 1, 80 is 128 and
            // gives about 0.502, 00 gives 0.
            auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            return {byte(1), byte(3), byte(5)};
        }
        if (!j.is_array() || j.size() != 3) fail(field, "expected a colour \"#rrggbb\" or [r, g, b]");
        Vec3 c = vec3(j, field);
        if (glm::any(glm::lessThan(c, Vec3(0)))) fail(field, "colour channels cannot be negative");
        return c;
    }
    PartColor color(const json& j, const std::string& field) const {
        PartColor c;
        // A non-empty string that does not start with # is a palette name. An empty string falls
        // through to rgb, which refuses it.
        if (j.is_string() && !j.get<std::string>().empty() && j.get<std::string>()[0] != '#') {
            c.slot = j.get<std::string>();
            if (!d_.palette.count(c.slot)) fail(field, "no palette entry \"" + c.slot + "\"");
            // The slot keeps the link to the palette for variants; the copied colour is what
            // colorOf falls back on when no entry is found.
            c.rgb = d_.palette.at(c.slot);
            return c;
        }
        c.rgb = rgb(j, field);
        return c;
    }
    // A stream prints 0 as "0", where std::to_string would put "0.000000" in the message.
    static std::string fmt(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

private:
    std::string file_;
    // Where in the file reading is, such as "parts[2] (box)"; empty for the model's own keys.
    std::string scope_;
    ModelDesc& d_;
};

// Gives -1 for an unknown name and 0 for "root". Parts accept root and so test for below 0; pivots
// refuse it and test for 0 or below.
int boneIndex(const std::string& name) {
    for (int b = 0; b < kBoneCount; ++b)
        if (name == kBoneNames[b]) return b;
    return -1;
}

// Reads one part in two stages: the shape and the set of keys it allows, then the values. Keys
// left out keep ModelPart's defaults. The caller must have read the rig, fitsCollider and palette
// already, because bones, fitted values and colours are checked against them.
ModelPart parsePart(const json& j, Reader& r, const ModelDesc& d) {
    if (!j.is_object()) r.fail("shape", "each part is an object with a \"shape\"");
    if (!j.contains("shape") || !j["shape"].is_string()) r.fail("shape", "expected one of " + shapeList());
    std::string name = j["shape"].get<std::string>();
    auto it =
        std::find_if(shapes().begin(), shapes().end(), [&](const ShapeInfo& s) { return name == s.name; });
    if (it == shapes().end())
        r.fail("shape", "unknown shape \"" + name + "\" (expected " + shapeList() + ")");
    const ShapeInfo& info = *it;
    // Refusing unknown keys catches misspellings and keys meant for another shape, such as
    // "radius" on a box, which would otherwise have no effect.
    for (auto k = j.begin(); k != j.end(); ++k)
        if (k.key() != "shape" && k.key() != "color" && k.key() != "tint" && k.key() != "bone" &&
            !info.keys.count(k.key()))
            r.fail(k.key(), "unknown key for a " + name);
    for (auto& need : info.needs)
        if (!j.contains(need)) r.fail(need, "a " + name + " needs it");

    ModelPart p;
    p.shape = info.shape;
    if (j.contains("color")) p.color = r.color(j["color"], "color");
    if (j.contains("tint")) {
        p.tint = r.number(j["tint"], "tint");
        if (p.tint < 0 || p.tint > 1)
            r.fail("tint", "must be from 0 (own colour) to 1 (the object's colour)");
    }
    if (j.contains("bone")) {
        if (!j["bone"].is_string() || boneIndex(j["bone"].get<std::string>()) < 0)
            r.fail("bone", "expected one of root, body, head, armL, armR, legL, legR, shinL, shinR");
        p.bone = boneIndex(j["bone"].get<std::string>());
        // Root is allowed without a rig; any other bone needs one, set in this file or inherited.
        if (p.bone != kRoot && d.rig == RigKind::None) r.fail("bone", "limbs need a \"rig\"");
    }
    if (j.contains("center")) p.center = r.fitted(j["center"], "center");
    // Shares the center field with "center". No shape in the table allows both keys, so neither
    // can overwrite the other.
    if (j.contains("base")) p.center = r.fitted(j["base"], "base");
    if (j.contains("size")) p.size = r.fitted(j["size"], "size", true);
    if (j.contains("radii")) {
        p.size = r.fitted(j["radii"], "radii", true);
        // A zero radius is refused only when fit is zero on all axes. With a fit the final size
        // depends on the collider, which is not known here.
        if (p.size.fit == Vec3(0) && glm::any(glm::equal(p.size.add, Vec3(0))))
            r.fail("radii", "must be above 0");
    }
    if (j.contains("bottom")) p.bottom = r.vec2(j["bottom"], "bottom");
    if (j.contains("top")) p.top = r.vec2(j["top"], "top");
    // Zero is allowed, so a tapered box can end in a point with top [0, 0]. Shapes without these
    // keys keep the default of 1 and pass.
    if (glm::any(glm::lessThan(glm::min(p.bottom, p.top), Vec2(0))))
        r.fail(j.contains("bottom") ? "bottom" : "top", "sizes cannot be negative");
    if (j.contains("height")) p.height = r.atLeast(j["height"], "height", 0, true);
    if (j.contains("radius")) p.radius = r.atLeast(j["radius"], "radius", 0, true);
    // Zero is allowed and closes the cylinder to a point. Left out, the field stays at -1, a value
    // no file can give, so the two cases remain distinct.
    if (j.contains("radiusTop")) p.radiusTop = r.atLeast(j["radiusTop"], "radiusTop", 0, false);
    if (j.contains("length")) p.length = r.atLeast(j["length"], "length", 0, true);
    if (j.contains("yaw")) p.yaw = r.number(j["yaw"], "yaw");
    if (j.contains("caps")) p.caps = r.flag(j["caps"], "caps");
    // These per-shape defaults must be set before "segments" is read, or they would replace the
    // file's own number. Other shapes keep 12.
    if (p.shape == Shape::Disc) p.segments = 24;
    if (p.shape == Shape::Sphere) p.segments = 10;
    if (j.contains("segments"))
        p.segments = r.count(j["segments"], "segments", 3, eng::limits::kMaxModelSegments);
    if (j.contains("rings")) p.rings = r.count(j["rings"], "rings", 2, eng::limits::kMaxModelRings);
    if (j.contains("inner")) {
        p.inner = r.atLeast(j["inner"], "inner", 0, false);
        // Compared with the radius read above, so the order matters: with radius 0.5, an inner of
        // 0.4 passes and 0.5 fails.
        if (p.inner >= p.radius) r.fail("inner", "must be below the radius");
    }
    if (j.contains("faces")) {
        if (!j["faces"].is_array() || j["faces"].size() > 6)
            r.fail("faces", "expected a list of top, bottom, +z, -z, +x, -x");
        // A list replaces the default of all six faces, so the mask starts from nothing: ["top",
        // "+z"] gives 1 | 4 = 5. A repeated name sets the same bit again, and an empty list leaves
        // no face.
        p.faces = 0;
        for (auto& f : j["faces"]) {
            // An entry that is not a string matches no name and ends at 6, the same as an unknown
            // name.
            int i = 0;
            while (i < 6 && !(f.is_string() && f.get<std::string>() == kFaceNames[i])) ++i;
            if (i == 6) r.fail("faces", "expected a list of top, bottom, +z, -z, +x, -x");
            p.faces |= 1u << i;
        }
    }
    if (j.contains("points")) {
        // Only tri and quad have "points" among their keys, so anything but a tri is a quad here.
        size_t n = p.shape == Shape::Tri ? 3 : 4;
        const json& pts = j["points"];
        if (!pts.is_array() || pts.size() != n)
            r.fail("points", "a " + name + " needs " + std::to_string(n) + " points");
        for (size_t i = 0; i < n; ++i)
            p.points.push_back(r.fitted(pts[i], "points[" + std::to_string(i) + "]"));
    }
    if (j.contains("colors")) {
        const json& c = j["colors"];
        if (!c.is_array() || c.size() != 2) r.fail("colors", "expected the two colours the tiles alternate");
        // Read after "color", so for tiles the first of the two colours replaces a plain "color".
        p.color = r.color(c[0], "colors[0]");
        p.color2 = r.color(c[1], "colors[1]");
    }
    return p;
}

// The keys a model may have at its top level; one handled in parseModel but absent here would be
// refused as unknown. "base" is accepted although parseModel does not read it, because
// ModelFiles::load has resolved it by then.
const std::set<std::string> kModelKeys{"base", "rig",    "pivots",  "fitsCollider", "footprint",
                                       "yaw",  "motion", "palette", "variants",     "parts"};

json readJsonFile(const std::string& file, std::size_t maxBytes, const char* kind) {
    return eng::readContentJson(file, maxBytes, kind);
}

// Dots and slashes are refused, so "../x" is no model name. The cast matters because std::isalnum
// is undefined for negative char values.
bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 128) return false;
    return std::all_of(n.begin(), n.end(),
                       [](char c) { return std::isalnum((unsigned char)c) || c == '-' || c == '_'; });
}

}  // namespace

// Looks in the variant first, then the palette, then takes the colour stored in the part. A
// variant of -1, or one out of range, goes straight to the palette.
Vec3 ModelDesc::colorOf(const PartColor& c, int variant) const {
    if (c.slot.empty()) return c.rgb;
    if (variant >= 0 && variant < int(variants.size())) {
        auto it = variants[size_t(variant)].find(c.slot);
        if (it != variants[size_t(variant)].end()) return it->second;
    }
    // Looked up anew because an inherited part carries the colour of its base's palette. If the
    // base has "wood" brown and this model makes it red, the part comes out red.
    auto it = palette.find(c.slot);
    return it != palette.end() ? it->second : c.rgb;
}

// The serial picks a variant by remainder, then variantMesh maps it to the first identical one.
// With variantMesh {0, 0, 2}, serial 7 gives 7 % 3 = 1 and so 0. The early return also avoids a
// remainder by zero.
int ModelDesc::variantFor(std::uint32_t serial) const {
    if (variants.empty()) return -1;
    return variantMesh[serial % variants.size()];
}

// Starts from a copy of the base, so keys left out keep the base's values. Lists differ in how
// they combine: palette entries are merged by name, parts are added after the base's, and variants
// replace the base's list. The order of the blocks below is part of the checks and should be kept.
ModelDesc parseModel(const json& j, const std::string& name, const std::string& file, const ModelDesc* base) {
    ModelDesc d = base ? *base : ModelDesc{};
    d.name = name;
    d.file = file;
    Reader r(file, d);
    if (!j.is_object()) throw ContentError(file + ": expected a model: {\"parts\": [...], ...}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kModelKeys.count(it.key())) r.fail(it.key(), "unknown key");

    if (j.contains("rig")) {
        const json& v = j["rig"];
        // A value that is not a string becomes "" and ends in the same failure as an unknown name.
        std::string s = v.is_string() ? v.get<std::string>() : "";
        if (s == "none")
            d.rig = RigKind::None;
        else if (s == "human")
            d.rig = RigKind::Human;
        else if (s == "bot")
            d.rig = RigKind::Bot;
        else
            r.fail("rig", "expected \"none\", \"human\" or \"bot\"");
        // Naming a rig requires its joints in the same file, even when the base has some. A file
        // that leaves "rig" out inherits both.
        if (d.rig != RigKind::None && !j.contains("pivots"))
            r.fail("pivots", "a rig needs the joint of every limb");
    }
    if (j.contains("pivots")) {
        const json& p = j["pivots"];
        if (d.rig == RigKind::None) r.fail("pivots", "joints need a \"rig\"");
        if (!p.is_object()) r.fail("pivots", "expected {\"body\": [x, y, z], ...}");
        // Zero is refused along with -1, because the root has no joint of its own to set.
        for (auto it = p.begin(); it != p.end(); ++it)
            if (boneIndex(it.key()) <= 0) r.fail("pivots", "unknown limb \"" + it.key() + "\"");
        // Each of the eight limbs must be given, so joints from this file are never mixed with
        // those of the base.
        for (int b = 1; b < kBoneCount; ++b) {
            if (!p.contains(kBoneNames[b]))
                r.fail("pivots", std::string("no joint for \"") + kBoneNames[b] + "\"");
            d.pivots[b] = r.vec3(p[kBoneNames[b]], std::string("pivots.") + kBoneNames[b]);
        }
    }
    // Must come before the footprint and the parts, which refuse "fit" values unless this is true.
    if (j.contains("fitsCollider")) d.fitsCollider = r.flag(j["fitsCollider"], "fitsCollider");
    if (j.contains("footprint")) {
        const json& f = j["footprint"];
        if (f.is_object()) {
            if (!d.fitsCollider) r.fail("footprint", "{\"fit\": k} needs \"fitsCollider\": true");
            if (f.size() != 1 || !f.contains("fit")) r.fail("footprint", "expected a radius or {\"fit\": k}");
            d.footprint = r.atLeast(f["fit"], "footprint.fit", 0, false);
            d.footprintFits = true;
        } else {
            d.footprint = r.atLeast(f, "footprint", 0, false);
            // Cleared explicitly, since the base may have used the fitted form and a plain radius
            // must not be scaled by the collider.
            d.footprintFits = false;
        }
    }
    if (j.contains("yaw")) d.yaw = r.number(j["yaw"], "yaw");
    // Bob and spin are replaced separately: a file that gives only spin keeps its base's bob.
    // Inside a given motion, keys left out return to the defaults here, not to the base: over a
    // base with amplitude 0.3, {"speed": 2} gives amplitude 0.1.
    if (j.contains("motion")) {
        const json& m = j["motion"];
        if (!m.is_object()) r.fail("motion", "expected {\"bob\": {...}, \"spin\": {...}}");
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.key() != "bob" && it.key() != "spin")
                r.fail("motion", "unknown motion \"" + it.key() + "\" (expected bob or spin)");
        auto keys = [&](const json& o, const std::string& field, std::set<std::string> allowed) {
            if (!o.is_object()) r.fail(field, "expected an object");
            for (auto it = o.begin(); it != o.end(); ++it)
                if (!allowed.count(it.key())) r.fail(field + "." + it.key(), "unknown key");
        };
        if (m.contains("bob")) {
            const json& b = m["bob"];
            keys(b, "motion.bob", {"amplitude", "speed", "base"});
            d.motion.bob = true;
            d.motion.bobAmplitude =
                b.contains("amplitude") ? r.number(b["amplitude"], "motion.bob.amplitude") : 0.1f;
            d.motion.bobSpeed = b.contains("speed") ? r.number(b["speed"], "motion.bob.speed") : 1;
            d.motion.bobBase = b.contains("base") ? r.number(b["base"], "motion.bob.base") : 0;
        }
        if (m.contains("spin")) {
            const json& s = m["spin"];
            keys(s, "motion.spin", {"speed", "axis"});
            d.motion.spin = true;
            d.motion.spinSpeed = s.contains("speed") ? r.number(s["speed"], "motion.spin.speed") : 1;
            d.motion.spinAxis = Vec3(0, 1, 0);
            if (s.contains("axis")) {
                Vec3 a = r.vec3(s["axis"], "motion.spin.axis");
                // Normalizing divides by the length, so a near-zero axis would give useless
                // values. Any other length is fine: [0, 0, 2] becomes [0, 0, 1].
                if (glm::length(a) < 1e-6f) r.fail("motion.spin.axis", "must not be zero");
                d.motion.spinAxis = glm::normalize(a);
            }
        }
    }
    if (j.contains("palette")) {
        const json& p = j["palette"];
        if (!p.is_object()) r.fail("palette", "expected {\"name\": \"#rrggbb\", ...}");
        // The limit counts this file's entries, not those already inherited.
        if (p.size() > eng::limits::kMaxModelPaletteEntries)
            r.fail("palette", std::to_string(p.size()) + " entries (at most " +
                                  std::to_string(eng::limits::kMaxModelPaletteEntries) + ")");
        // Overwrites inherited entries of the same name and keeps the others. It has to run before
        // variants and parts, which look names up in the merged palette.
        for (auto it = p.begin(); it != p.end(); ++it)
            d.palette[it.key()] = r.rgb(it.value(), "palette." + it.key());
    }
    if (j.contains("variants")) {
        const json& v = j["variants"];
        if (!v.is_array() || v.empty()) r.fail("variants", "expected a list of palette changes");
        if (v.size() > eng::limits::kMaxModelVariants)
            r.fail("variants", std::to_string(v.size()) + " variants (at most " +
                                   std::to_string(eng::limits::kMaxModelVariants) + ")");
        d.variants.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            std::string field = "variants[" + std::to_string(i) + "]";
            if (!v[i].is_object()) r.fail(field, "expected {\"name\": \"#rrggbb\", ...}");
            std::map<std::string, Vec3> look;
            for (auto it = v[i].begin(); it != v[i].end(); ++it) {
                // A variant can only change names that the merged palette has, inherited ones
                // included. Names it leaves out fall back to the palette in colorOf.
                if (!d.palette.count(it.key()))
                    r.fail(field + "." + it.key(), "no palette entry by that name");
                look[it.key()] = r.rgb(it.value(), field + "." + it.key());
            }
            d.variants.push_back(std::move(look));
        }
    }
    // Rebuilt for inherited variants too, so it has one entry per variant, as variantFor requires.
    // The search stops at i itself at the latest; looks A, B, A give {0, 1, 0}.
    d.variantMesh.clear();
    for (size_t i = 0; i < d.variants.size(); ++i) {
        size_t first = 0;
        while (d.variants[first] != d.variants[i]) ++first;
        d.variantMesh.push_back(int(first));
    }
    if (j.contains("parts")) {
        const json& parts = j["parts"];
        if (!parts.is_array()) r.fail("parts", "expected a list of parts");
        // Counted before any part is read, with the base's parts included, so a chain of bases
        // cannot pass the limit bit by bit.
        if (d.parts.size() + parts.size() > eng::limits::kMaxModelParts)
            r.fail("parts", std::to_string(d.parts.size() + parts.size()) + " parts (at most " +
                                std::to_string(eng::limits::kMaxModelParts) +
                                ", those of its base included)");
        for (size_t i = 0; i < parts.size(); ++i) {
            // The shape goes into the scope before parsePart has checked the part, so each step is
            // guarded; a malformed part is named by its index alone.
            std::string shape =
                parts[i].is_object() && parts[i].contains("shape") && parts[i]["shape"].is_string()
                    ? " (" + parts[i]["shape"].get<std::string>() + ")"
                    : "";
            r.setScope("parts[" + std::to_string(i) + "]" + shape);
            d.parts.push_back(parsePart(parts[i], r, d));
        }
        // Without this, a later failure would be blamed on the last part.
        r.setScope("");
    }
    // A model on a base may add no parts, for instance when it only changes the palette.
    if (d.parts.empty() && !base) r.fail("parts", "a model needs at least one part");
    return d;
}

// Tells only whether the file is there, not whether it parses. A name that breaks the naming rule
// gives false without a look at the disk, and a file system error does not throw.
bool ModelFiles::exists(const std::string& name) const {
    std::error_code ec;
    return safeName(name) && fs::exists(fileOf(name), ec);
}

// Each request starts with an empty set of names, so the loop and depth tests see only its own
// chain. The reference stays valid while this ModelFiles lives, as nothing here removes cache
// entries.
const ModelDesc& ModelFiles::get(const std::string& name) {
    std::set<std::string> loading;
    return load(name, loading);
}

// Loads the base first, by recursion, and then the model on top of it. The loading set holds the
// models further up the chain that are waiting for this one. Only a successful parse is cached, so
// a faulty file is read again and fails again on the next request.
const ModelDesc& ModelFiles::load(const std::string& name, std::set<std::string>& loading) {
    if (auto it = cache_.find(name); it != cache_.end()) return *it->second;
    // Names come from content files; keep them plain so they cannot point outside the folder.
    if (!safeName(name)) throw ContentError("\"" + name + "\" is not a model name");
    std::string file = fileOf(name);
    // A file that cannot be looked at is not missing: the read below says why.
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) throw ContentError("no model \"" + name + "\" (" + file + ")");
    json j = readJsonFile(file, eng::limits::kMaxModelFileBytes, "a model file");
    const ModelDesc* base = nullptr;
    if (j.is_object() && j.contains("base")) {
        if (!j["base"].is_string()) throw ContentError(file + ": \"base\": expected a model name");
        std::string b = j["base"].get<std::string>();
        // The name itself is compared separately because it joins the set only below. If A is
        // based on B and B on A, loading B finds A in the set and stops the recursion.
        if (b == name || loading.count(b))
            throw ContentError(file + ": \"base\": \"" + b + "\" leads back to itself");
        // The set's size is the number of models waiting above this one, so the test also bounds
        // the depth of the recursion.
        if (loading.size() >= size_t(eng::limits::kMaxModelBaseChain))
            throw ContentError(file + ": \"base\": models on bases nest more than " +
                               std::to_string(eng::limits::kMaxModelBaseChain) + " deep (at most " +
                               std::to_string(eng::limits::kMaxModelBaseChain) + ")");
        loading.insert(name);
        try {
            // The address stays good because the description is held by the cache.
            base = &load(b, loading);
        } catch (const ContentError& e) {
            // Each level puts its own file in front, so the message leads from the requested model
            // down to the file at fault.
            throw ContentError(file + ": \"base\": " + e.what());
        }
    }
    auto d = std::make_shared<const ModelDesc>(parseModel(j, name, file, base));
    return *cache_.emplace(name, std::move(d)).first->second;
}

// Loads each file through get, so a base shared by several models is parsed once if it is valid. A
// faulty file gives one message, its first mistake, and a faulty base is reported again for each
// model built on it. A missing folder gives no problems.
std::vector<std::string> ModelFiles::check() {
    std::vector<std::string> names, problems;
    std::error_code ec;
    if (fs::exists(dir_, ec))
        for (auto& e : fs::directory_iterator(dir_, ec))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Sorted so that the messages come in a stable order, whatever order the directory lists its
    // files in.
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        try {
            get(n);
        } catch (const ContentError& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

}  // namespace mc::render
