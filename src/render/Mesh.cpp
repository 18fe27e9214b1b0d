/*
 * Turns model descriptions into triangle lists and keeps the finished meshes. buildMesh() walks
 * the parts of a ModelDesc, sets tint, bone and colour on a MeshBuilder and calls the primitive
 * for the part's shape; the primitives all end in push(), which stamps that state on the vertex.
 * MeshLibrary first resolves a name to a description, falling back to a box, then looks for a mesh
 * under a key made of the description's name, the collider size and the look, and builds it on a
 * miss. Descriptions stay owned by files_ and meshes by meshes_, so the references handed out
 * outlive the call.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Limits.h"

namespace mc::render {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {
Vec3 rgb(unsigned c) { return Vec3(float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)) / 255.0f; }
// A positive angle turns +z towards +x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
Vec3 turnY(const Vec3& v, float deg) {
    float a = deg * eng::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
}  // namespace

MeshBuilder& MeshBuilder::color(unsigned c) { return color(rgb(c)); }

// The normal may have any length but zero, since normalising zero gives NaN.
void MeshBuilder::push(const Vec3& p, const Vec3& n) {
    m_.vertices.push_back(Vertex{p, glm::normalize(n), Vec4(color_, tint_), float(bone_)});
}

void MeshBuilder::tri(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = glm::cross(b - a, c - a);
    // A triangle with two corners in one place, as at the tip of a cone, has no cross product to
    // normalise, so it gets an upward normal instead of NaN.
    if (glm::length(n) < 1e-12f) n = Vec3(0, 1, 0);
    push(a, n), push(b, n), push(c, n);
}

// The corners go round the edge, counter-clockwise seen from the visible side. The split runs from
// a to c and each half works out its own normal, so four corners out of plane show a crease.
void MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    tri(a, b, c);
    tri(a, c, d);
}

// 0x3f sets all six face bits.
void MeshBuilder::box(const Vec3& c, const Vec3& s, float yaw) { box(c, s, yaw, 0x3f); }

// The yaw turns the corners about the box's own centre, not the model's origin.
void MeshBuilder::box(const Vec3& c, const Vec3& s, float yaw, unsigned faces) {
    Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return c + turnY(Vec3(x * h.x, y * h.y, z * h.z), yaw); };
    // Counter-clockwise seen from outside, so the cross product points out.
    if (faces & 1) quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));       // top
    if (faces & 2) quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));   // bottom
    if (faces & 4) quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));       // +z
    if (faces & 8) quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));   // -z
    if (faces & 16) quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));      // +x
    if (faces & 32) quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));  // -x
}

// The y of the two Vec2 sizes is the extent along z. A top of (0, 0) gives a pyramid, whose
// collapsed triangles are handled by tri().
void MeshBuilder::taperedBox(const Vec3& b, const Vec2& bs, const Vec2& ts, float height) {
    Vec2 hb = bs * 0.5f, ht = ts * 0.5f;
    auto B = [&](float x, float z) { return b + Vec3(x * hb.x, 0, z * hb.y); };
    auto T = [&](float x, float z) { return b + Vec3(x * ht.x, height, z * ht.y); };
    quad(T(-1, -1), T(-1, 1), T(1, 1), T(1, -1));
    quad(B(-1, -1), B(1, -1), B(1, 1), B(-1, 1));
    quad(B(-1, 1), B(1, 1), T(1, 1), T(-1, 1));
    quad(B(1, -1), B(-1, -1), T(-1, -1), T(1, -1));
    quad(B(1, 1), B(1, -1), T(1, -1), T(1, 1));
    quad(B(-1, -1), B(-1, 1), T(-1, 1), T(-1, -1));
}

void MeshBuilder::cylinder(const Vec3& b, float r, float h, int seg, float rt, bool caps) {
    // A negative top radius means a straight cylinder, while 0 is a real value and makes a cone,
    // which needs no top cap.
    if (rt < 0) rt = r;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * float(i) / float(seg), a1 = 2 * eng::kPi * float(i + 1) / float(seg);
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        Vec3 p0 = b + d0 * r, p1 = b + d1 * r, q0 = b + d0 * rt + Vec3(0, h, 0),
             q1 = b + d1 * rt + Vec3(0, h, 0);
        quad(p0, p1, q1, q0);
        if (caps) {
            if (rt > 0) tri(b + Vec3(0, h, 0), q0, q1);
            // The corners run backwards compared with the top cap, so that this one faces down.
            tri(b, p1, p0);
        }
    }
}

// The angle runs from +y towards +z, which is counter-clockwise seen from +x; the cap at that end
// therefore takes r0 before r1 and the other end the reverse.
void MeshBuilder::cylinderX(const Vec3& c, float r, float len, int seg) {
    float hl = len * 0.5f;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * float(i) / float(seg), a1 = 2 * eng::kPi * float(i + 1) / float(seg);
        Vec3 d0(0, std::cos(a0), std::sin(a0)), d1(0, std::cos(a1), std::sin(a1));
        Vec3 l0 = c + Vec3(-hl, 0, 0) + d0 * r, l1 = c + Vec3(-hl, 0, 0) + d1 * r;
        Vec3 r0 = c + Vec3(hl, 0, 0) + d0 * r, r1 = c + Vec3(hl, 0, 0) + d1 * r;
        quad(l0, l1, r1, r0);
        tri(c + Vec3(hl, 0, 0), r0, r1);
        tri(c - Vec3(hl, 0, 0), l1, l0);
    }
}

// Here the angle runs from +y towards +x, clockwise seen from +z, so d1 comes before d0 on the
// side and the +z cap, the opposite of cylinderX().
void MeshBuilder::cylinderZ(const Vec3& c, float r, float len, int seg) {
    Vec3 f(0, 0, len * 0.5f);
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * float(i) / float(seg), a1 = 2 * eng::kPi * float(i + 1) / float(seg);
        Vec3 d0(std::sin(a0), std::cos(a0), 0), d1(std::sin(a1), std::cos(a1), 0);
        quad(c + d1 * r - f, c + d0 * r - f, c + d0 * r + f, c + d1 * r + f);
        tri(c + f, c + d1 * r + f, c + d0 * r + f);
        tri(c - f, c + d0 * r - f, c + d1 * r - f);
    }
}

// Rings run from the top pole to the bottom one. Vertices carry their own normals and skip tri(),
// which gives the smooth shading and also keeps the collapsed triangles at the poles from needing
// a cross product. The cost is 6 vertices per cell: 6 rings of 10 segments make 360.
void MeshBuilder::sphere(const Vec3& c, const Vec3& rad, int rings, int seg) {
    auto P = [&](int ri, int si, Vec3& n) {
        float th = eng::kPi * float(ri) / float(rings), ph = 2 * eng::kPi * float(si) / float(seg);
        Vec3 u(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph));
        // Dividing by the radii tilts the normal towards the short axis: with radii (2, 1, 1) the
        // direction (0.7, 0.7, 0) gives (0.35, 0.7, 0) before normalising.
        n = u / rad;  // ellipsoid normal
        return c + u * rad;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            Vec3 na, nb, nc, nd;
            Vec3 a = P(r, s, na), b = P(r + 1, s, nb), cc = P(r + 1, s + 1, nc), d = P(r, s + 1, nd);
            push(a, na), push(b, nb), push(cc, nc);
            push(a, na), push(cc, nc), push(d, nd);
        }
}

// The winding faces up, and there is no underside.
void MeshBuilder::disc(const Vec3& c, float r, int seg, float inner) {
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * float(i) / float(seg), a1 = 2 * eng::kPi * float(i + 1) / float(seg);
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        if (inner > 0)
            quad(c + d0 * inner, c + d0 * r, c + d1 * r, c + d1 * inner);
        else
            tri(c, c + d0 * r, c + d1 * r);
    }
}

void MeshBuilder::tiles(const Vec3& c, const Vec2& s, const Vec3& a, const Vec3& b) {
    // One-metre tiles, as many as fit up to the limit; larger floors get larger tiles. Clamped as floats:
    // a fitted size can be far beyond an int.
    auto tilesAlong = [](float len) {
        float n = std::round(len);
        // A length of 7.6 gives 8 tiles of 0.95, and 0.3 rounds to 0 but still gets one tile. NaN
        // fails the comparison and also ends as 1.
        return n >= 1 ? int(std::min(n, float(eng::limits::kMaxModelTilesPerSide))) : 1;
    };
    int nx = tilesAlong(s.x), nz = tilesAlong(s.y);
    float tx = s.x / float(nx), tz = s.y / float(nz), y = c.y;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            // Neighbours differ by one in i + j, so they get different colours. The builder is
            // left with the last tile's colour; buildMesh() sets a new one for each part.
            color(((i + j) & 1) ? b : a);
            float x0 = c.x - s.x * 0.5f + tx * float(i), z0 = c.z - s.y * 0.5f + tz * float(j);
            quad(Vec3(x0, y, z0), Vec3(x0, y, z0 + tz), Vec3(x0 + tx, y, z0 + tz), Vec3(x0 + tx, y, z0));
        }
}

// ------------------------------------------------------------------------------------------ models

std::unique_ptr<MeshData> buildMesh(const ModelDesc& d, const Vec3& size, int variant) {
    auto m = std::make_unique<MeshData>();
    MeshBuilder b(*m);
    // A model that does not fit its collider ignores the size asked for and is built at unit size.
    const Vec3 s = d.fitsCollider ? size : Vec3(1);
    for (const ModelPart& p : d.parts) {
        // The builder keeps its state from part to part, so all three are set again each time.
        b.tint(p.tint).bone(p.bone).color(d.colorOf(p.color, variant));
        Vec3 c = p.center.at(s), sz = p.size.at(s);
        switch (p.shape) {
            case Shape::Box:
                b.box(c, sz, p.yaw, p.faces);
                break;
            case Shape::TaperedBox:
                b.taperedBox(c, p.bottom, p.top, p.height);
                break;
            case Shape::Cylinder:
                b.cylinder(c, p.radius, p.height, p.segments, p.radiusTop, p.caps);
                break;
            case Shape::CylinderX:
                b.cylinderX(c, p.radius, p.length, p.segments);
                break;
            case Shape::CylinderZ:
                b.cylinderZ(c, p.radius, p.length, p.segments);
                break;
            case Shape::Sphere:
                b.sphere(c, sz, p.rings, p.segments);
                break;
            case Shape::Disc:
                b.disc(c, p.radius, p.segments, p.inner);
                break;
            case Shape::Tri:
                b.tri(p.points[0].at(s), p.points[1].at(s), p.points[2].at(s));
                break;
            case Shape::Quad:
                b.quad(p.points[0].at(s), p.points[1].at(s), p.points[2].at(s), p.points[3].at(s));
                break;
            case Shape::Tiles:
                b.tiles(c, Vec2(sz.x, sz.z), d.colorOf(p.color, variant), d.colorOf(p.color2, variant));
                break;
        }
    }
    // This turns the whole model about its origin, on top of any yaw a box part had. It has to
    // come before the bounds are measured below.
    if (d.yaw != 0)
        for (auto& v : m->vertices) {
            v.pos = turnY(v.pos, d.yaw);
            v.normal = turnY(v.normal, d.yaw);
        }
    m->rig = d.rig;
    for (int i = 0; i < kBoneCount; ++i) m->pivots[i] = d.pivots[i];
    // The larger horizontal side decides: 0.55 on a 2 by 3 collider gives 1.65. Height plays no
    // part.
    m->footprint = d.footprintFits ? d.footprint * std::max(s.x, s.z) : d.footprint;
    m->key = d.name;
    // The bounds start from a real vertex, because starting from zero would pull the origin into
    // them. An empty mesh keeps zero bounds.
    if (!m->vertices.empty()) {
        m->boundsMin = m->boundsMax = m->vertices[0].pos;
        for (auto& v : m->vertices) {
            m->boundsMin = glm::min(m->boundsMin, v.pos);
            m->boundsMax = glm::max(m->boundsMax, v.pos);
        }
    }
    return m;
}

// Built on the first call and kept until the program ends, so models_ can hold its address.
const ModelDesc& fallbackBox() {
    static const ModelDesc box = [] {
        ModelDesc d;
        d.name = "box";
        d.fitsCollider = true;
        d.footprint = 0.55f;
        d.footprintFits = true;
        ModelPart p;
        p.size.fit = Vec3(1);
        d.parts.push_back(p);
        return d;
    }();
    return box;
}

MeshLibrary::MeshLibrary() : MeshLibrary(eng::Content::shared().dir() + "/models") {}

MeshLibrary::MeshLibrary(std::string modelDir) : files_(std::move(modelDir)) {}

// The outcome is remembered under the name asked for, fallback included, so a broken file is
// neither read nor logged again.
const ModelDesc& MeshLibrary::model(const std::string& name) {
    auto it = models_.find(name);
    if (it != models_.end()) return *it->second;
    const ModelDesc* d = nullptr;
    try {
        if (files_.exists(name)) d = &files_.get(name);
    } catch (const eng::ContentError& e) {
        eng::Debug::Log(std::string("Model drawn as a box: ") + e.what());
    }
    if (!d) {
        try {
            // When the name is "box" itself, its file has just proved missing or broken, so it is
            // not tried a second time.
            d = name != "box" && files_.exists("box") ? &files_.get("box") : &fallbackBox();
        } catch (const eng::ContentError& e) {
            eng::Debug::Log(std::string("Model drawn as a plain box: ") + e.what());
            d = &fallbackBox();
        }
    }
    models_.emplace(name, d);
    return *d;
}

const MeshData& MeshLibrary::get(const std::string& name, const Vec3& size, int variant, Vec3* stretch) {
    const ModelDesc& d = model(name);
    if (stretch) *stretch = Vec3(1);
    // The description's name is used, not the one asked for, so names that fell back to the box
    // share its meshes.
    std::string key = d.name;
    if (d.fitsCollider) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "@%.3fx%.3fx%.3f", size.x, size.y, size.z);
        key += buf;
    }
    int look = -1;
    if (variant >= 0 && variant < int(d.variants.size())) {
        // Looks with equal colours map to the first of them and share one mesh. A value from
        // variantFor() is already such a first and maps to itself. Outside the range no suffix is
        // added and the palette's own colours apply.
        look = d.variantMesh[size_t(variant)];
        key += "#" + std::to_string(look);
    }
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    // Reached on a cache miss, so sizes already built keep their exact mesh. A caller that passes
    // no stretch could not scale the result and gets a real mesh; the inner call passes null, so
    // it cannot come back here.
    if (d.fitsCollider && stretch && size != Vec3(1) && vertices_ >= eng::limits::kMaxCachedMeshVertices) {
        *stretch = size;
        return get(name, Vec3(1), variant, nullptr);
    }
    auto m = buildMesh(d, size, look);
    m->key = key;
    vertices_ += m->vertices.size();
    // Taken before the move empties m. The mesh itself stays where it is on the heap, so the
    // reference holds as the map grows.
    auto& ref = *m;
    meshes_.emplace(key, std::move(m));
    return ref;
}

}  // namespace mc::render
