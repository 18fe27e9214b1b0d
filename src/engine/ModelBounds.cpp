// A model's extent, and the engine's bounds of a drawn mesh answered from the content folder's model files.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/Content.h"
#include "engine/Model.h"
#include "engine/ModelFile.h"

namespace mc::render {

using eng::ContentError;
using eng::Vec2;
using eng::Vec3;

namespace {
// Rotates about the vertical axis through the origin, with positive degrees turning +z towards +x:
// at 90, (0, 0, 1) becomes (1, 0, 0). Height is unchanged.
Vec3 turnedY(const Vec3& v, float degrees) {
    if (degrees == 0) return v;
    float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    return Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// A growing axis-aligned box. It starts inside out, so the first point added sets both corners,
// and a box still inside out afterwards has received no point.
struct Extent {
    Vec3 mn{1e30f}, mx{-1e30f};
    void add(const Vec3& p) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    // The corners of an axis box turned about y.
    void box(const Vec3& lo, const Vec3& hi, float yaw, const Vec3& pivot) {
        // Each bit of i picks the low or high side on one axis, so i = 5 is high x, low y, high z.
        // A box 4 wide and 2 deep turned by 90 degrees comes out 2 wide and 4 deep.
        for (int i = 0; i < 8; ++i) {
            Vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            add(pivot + turnedY(p - pivot, yaw));
        }
    }
};

// Measures the model at size 1 on each axis: sizes, centres and points are evaluated there, each
// part widens one shared box, and the model's own yaw is applied last.
Extent extentOf(const ModelDesc& d) {
    Extent e;
    const Vec3 s(1);
    for (const ModelPart& p : d.parts) {
        Vec3 c = p.center.at(s), sz = p.size.at(s);
        float r = std::max(p.radius, p.radiusTop);
        switch (p.shape) {
            case Shape::Box:
                // A box is centred on c in height as well, while tapered boxes and upright
                // cylinders stand on c and rise by their height.
                e.box(c - 0.5f * sz, c + 0.5f * sz, p.yaw, c);
                break;
            case Shape::TaperedBox: {
                // The wider end counts on each axis separately; the y of these pairs is depth
                // along z.
                Vec2 w = glm::max(p.bottom, p.top);
                e.add(c - Vec3(0.5f * w.x, 0, 0.5f * w.y));
                e.add(c + Vec3(0.5f * w.x, p.height, 0.5f * w.y));
                break;
            }
            case Shape::Cylinder:
                e.add(c - Vec3(r, 0, r));
                e.add(c + Vec3(r, p.height, r));
                break;
            case Shape::CylinderX:
                e.add(c - Vec3(0.5f * p.length, p.radius, p.radius));
                e.add(c + Vec3(0.5f * p.length, p.radius, p.radius));
                break;
            case Shape::CylinderZ:
                e.add(c - Vec3(p.radius, p.radius, 0.5f * p.length));
                e.add(c + Vec3(p.radius, p.radius, 0.5f * p.length));
                break;
            case Shape::Sphere:
                // Size acts as the radius per axis here, not the full width as for a box: a size
                // of 1 spans 2.
                e.add(c - sz);
                e.add(c + sz);
                break;
            case Shape::Disc:
                e.add(c - Vec3(p.radius, 0, p.radius));
                e.add(c + Vec3(p.radius, 0, p.radius));
                break;
            case Shape::Tri:
            case Shape::Quad:
                // Corner points are taken as they stand, without adding the part's centre.
                for (const auto& q : p.points) e.add(q.at(s));
                break;
            case Shape::Tiles:
                e.add(c - Vec3(0.5f * sz.x, 0, 0.5f * sz.z));
                e.add(c + Vec3(0.5f * sz.x, 0, 0.5f * sz.z));
                break;
        }
    }
    // No part added a point, so a unit box around the origin stands in, rather than the inverted
    // start values.
    if (e.mn.x > e.mx.x) return Extent{Vec3(-0.5f), Vec3(0.5f)};
    if (d.yaw != 0) {
        Extent turned;
        // Turns the finished box, not the parts, so the result can be looser than the model: a 1
        // by 1 footprint at 45 degrees measures about 1.41 a side.
        turned.box(e.mn, e.mx, d.yaw, Vec3(0));
        return turned;
    }
    return e;
}

// The game sizes things by what is drawn (a money pile spaces its slots by its marker's model): the
// content folder's model files answer for the engine.
const bool kBoundsProvided = [] {
    // Registered while this constant is initialised, so no other code has to call it. An empty
    // answer makes the engine fall back to its unit box.
    eng::Model::setBoundsProvider([](const std::string& mesh) -> std::optional<eng::Aabb> {
        static std::unique_ptr<ModelFiles> files;
        try {
            std::string dir = eng::Content::shared().dir() + "/models";
            // The loaded files are kept between calls and replaced when the content folder
            // changes, so bounds do not come from the previous folder.
            if (!files || files->dir() != dir) files = std::make_unique<ModelFiles>(dir);
            if (!files->exists(mesh)) return std::nullopt;
            const ModelDesc& d = files->get(mesh);
            return eng::Aabb{d.boundsMin(), d.boundsMax()};
        } catch (const ContentError&) {
            // A model file that is refused is treated like an unknown mesh, so asking for a size
            // does not throw ContentError.
            return std::nullopt;
        }
    });
    return true;
}();
}  // namespace

// Nothing is cached: each call walks the parts again, so keep the result when it is needed
// repeatedly.
Vec3 ModelDesc::boundsMin() const { return extentOf(*this).mn; }
Vec3 ModelDesc::boundsMax() const { return extentOf(*this).mx; }

}  // namespace mc::render
