#include "render/Mesh.h"

#include <cmath>
#include <cstdio>

namespace mc::render {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {
Vec3 rgb(unsigned c) { return Vec3(float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)) / 255.0f; }
Vec3 turnY(const Vec3& v, float deg) {
    float a = deg * eng::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
}  // namespace

MeshBuilder& MeshBuilder::color(unsigned c) { return color(rgb(c)); }

void MeshBuilder::push(const Vec3& p, const Vec3& n) {
    m_.vertices.push_back(Vertex{p, glm::normalize(n), Vec4(color_, tint_), float(bone_)});
}

void MeshBuilder::tri(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-12f) n = Vec3(0, 1, 0);
    push(a, n), push(b, n), push(c, n);
}

void MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    tri(a, b, c);
    tri(a, c, d);
}

void MeshBuilder::box(const Vec3& c, const Vec3& s, float yaw) {
    Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return c + turnY(Vec3(x * h.x, y * h.y, z * h.z), yaw); };
    // Counter-clockwise seen from outside, so the cross product points out.
    quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));      // top
    quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));  // bottom
    quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));      // +z
    quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));  // -z
    quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));      // +x
    quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));  // -x
}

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
    if (rt < 0) rt = r;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * eng::kPi * float(i) / float(seg), a1 = 2 * eng::kPi * float(i + 1) / float(seg);
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        Vec3 p0 = b + d0 * r, p1 = b + d1 * r, q0 = b + d0 * rt + Vec3(0, h, 0),
             q1 = b + d1 * rt + Vec3(0, h, 0);
        quad(p0, p1, q1, q0);
        if (caps) {
            if (rt > 0) tri(b + Vec3(0, h, 0), q0, q1);
            tri(b, p1, p0);
        }
    }
}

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

void MeshBuilder::sphere(const Vec3& c, const Vec3& rad, int rings, int seg) {
    auto P = [&](int ri, int si, Vec3& n) {
        float th = eng::kPi * float(ri) / float(rings), ph = 2 * eng::kPi * float(si) / float(seg);
        Vec3 u(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph));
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

// ------------------------------------------------------------------------------------------ models

namespace {

constexpr unsigned kSkinTones[] = {0xf2c6a0, 0xd9a47a, 0xa8734f, 0xf5d2b8};
constexpr unsigned kHairColors[] = {0x3b2a20, 0x7a4a26, 0xe0b55a, 0x1e1e24, 0xa33a2a};

struct HumanStyle {
    unsigned skin = 0xf2c6a0;
    unsigned hair = 0x3b2a20;
    unsigned pants = 0x2f3b57;
    unsigned shoes = 0x2a2a2a;
    bool crown = false;
    bool cap = false;  // the player's cap
    float scale = 1;
};

void human(MeshData& m, const HumanStyle& st) {
    MeshBuilder b(m);
    float k = st.scale;
    m.rig = RigKind::Human;
    m.pivots[kBody] = Vec3(0, 0.62f, 0) * k;
    m.pivots[kHead] = Vec3(0, 1.22f, 0) * k;
    m.pivots[kArmL] = Vec3(-0.36f, 1.14f, 0) * k;
    m.pivots[kArmR] = Vec3(0.36f, 1.14f, 0) * k;
    m.pivots[kLegL] = Vec3(-0.13f, 0.62f, 0) * k;
    m.pivots[kLegR] = Vec3(0.13f, 0.62f, 0) * k;
    m.pivots[kShinL] = Vec3(-0.13f, 0.36f, 0) * k;
    m.pivots[kShinR] = Vec3(0.13f, 0.36f, 0) * k;
    // Thighs, shins and shoes
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.13f * float(side);
        b.bone(side < 0 ? kLegL : kLegR).tint(0).color(st.pants);
        b.box(Vec3(x, 0.5f, 0) * k, Vec3(0.22f, 0.28f, 0.24f) * k);
        b.bone(side < 0 ? kShinL : kShinR);
        b.box(Vec3(x, 0.24f, 0) * k, Vec3(0.2f, 0.26f, 0.22f) * k);
        b.color(st.shoes);
        b.box(Vec3(x, 0.07f, 0.04f) * k, Vec3(0.24f, 0.14f, 0.34f) * k);
    }
    // Torso: shirt takes the tint, a belt line of trousers below
    b.bone(kBody).tint(0).color(st.pants);
    b.box(Vec3(0, 0.66f, 0) * k, Vec3(0.5f, 0.14f, 0.3f) * k);
    b.tint(1).color(0xffffff);
    b.taperedBox(Vec3(0, 0.7f, 0) * k, Vec2(0.5f, 0.3f) * k, Vec2(0.6f, 0.34f) * k, 0.5f * k);
    b.color(0xe8e8e8);
    b.box(Vec3(0, 1.19f, 0) * k, Vec3(0.36f, 0.06f, 0.26f) * k);  // collar
    // Head
    b.bone(kHead).tint(0).color(st.skin);
    b.sphere(Vec3(0, 1.5f, 0) * k, Vec3(0.27f, 0.28f, 0.27f) * k, 7, 12);
    b.box(Vec3(0, 1.26f, 0) * k, Vec3(0.14f, 0.1f, 0.14f) * k);  // neck
    b.color(0x1b1b22);
    for (int side = -1; side <= 1; side += 2)
        b.box(Vec3(0.095f * float(side), 1.53f, 0.255f) * k, Vec3(0.06f, 0.09f, 0.03f) * k);
    b.color(0xc45a5a);
    b.box(Vec3(0, 1.41f, 0.255f) * k, Vec3(0.1f, 0.025f, 0.02f) * k);  // mouth
    if (st.cap) {
        b.tint(1).color(0xffffff);
        b.sphere(Vec3(0, 1.6f, -0.01f) * k, Vec3(0.29f, 0.2f, 0.29f) * k, 6, 12);
        b.box(Vec3(0, 1.66f, 0.25f) * k, Vec3(0.34f, 0.04f, 0.24f) * k);  // visor
        b.tint(0);
    } else {
        b.color(st.hair);
        b.sphere(Vec3(0, 1.6f, -0.03f) * k, Vec3(0.29f, 0.2f, 0.29f) * k, 6, 12);
        b.box(Vec3(0, 1.5f, -0.2f) * k, Vec3(0.44f, 0.24f, 0.14f) * k);
    }
    if (st.crown) {
        b.color(0xffc928);
        b.cylinder(Vec3(0, 1.76f, -0.02f) * k, 0.17f * k, 0.1f * k, 10, -1, false);
        for (int i = 0; i < 5; ++i) {
            float a = 2 * eng::kPi * float(i) / 5;
            Vec3 c = Vec3(std::sin(a) * 0.16f, 1.86f, std::cos(a) * 0.16f - 0.02f) * k;
            b.cylinder(c, 0.045f * k, 0.1f * k, 4, 0);
        }
        b.color(0xe8394a);
        b.sphere(Vec3(0, 1.8f, 0.155f) * k, Vec3(0.035f) * k, 3, 6);
    }
    // Arms: sleeve with the tint, hand in skin colour
    for (int side = -1; side <= 1; side += 2) {
        b.bone(side < 0 ? kArmL : kArmR).tint(1).color(0xffffff);
        b.box(Vec3(0.36f * float(side), 0.98f, 0) * k, Vec3(0.15f, 0.34f, 0.17f) * k);
        b.tint(0).color(st.skin);
        b.box(Vec3(0.36f * float(side), 0.74f, 0) * k, Vec3(0.12f, 0.16f, 0.13f) * k);
        b.sphere(Vec3(0.36f * float(side), 0.64f, 0) * k, Vec3(0.075f) * k, 4, 6);
    }
    m.footprint = 0.5f * k;
}

void bot(MeshData& m) {
    MeshBuilder b(m);
    m.rig = RigKind::Bot;
    m.pivots[kBody] = Vec3(0, 0.55f, 0);
    m.pivots[kHead] = Vec3(0, 1.2f, 0);
    m.pivots[kArmL] = Vec3(-0.4f, 1.05f, 0);
    m.pivots[kArmR] = Vec3(0.4f, 1.05f, 0);
    m.pivots[kLegL] = Vec3(-0.15f, 0.5f, 0);
    m.pivots[kLegR] = Vec3(0.15f, 0.5f, 0);
    m.pivots[kShinL] = Vec3(-0.15f, 0.3f, 0);
    m.pivots[kShinR] = Vec3(0.15f, 0.3f, 0);
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.15f * float(side);
        b.bone(side < 0 ? kLegL : kLegR).tint(0).color(0x5b6375);
        b.box(Vec3(x, 0.42f, 0), Vec3(0.16f, 0.22f, 0.18f));
        b.bone(side < 0 ? kShinL : kShinR);
        b.box(Vec3(x, 0.2f, 0), Vec3(0.15f, 0.2f, 0.17f));
        b.color(0x3a4050);
        b.box(Vec3(x, 0.07f, 0.03f), Vec3(0.24f, 0.14f, 0.32f));
    }
    b.bone(kBody).tint(1).color(0xffffff);
    b.sphere(Vec3(0, 0.86f, 0), Vec3(0.36f, 0.38f, 0.3f), 6, 12);
    b.tint(0).color(0xf4f4f4);
    b.box(Vec3(0, 0.8f, 0.24f), Vec3(0.34f, 0.3f, 0.08f));  // apron
    b.color(0xffd24a);
    b.sphere(Vec3(0, 0.98f, 0.29f), Vec3(0.05f), 3, 6);
    b.bone(kHead).tint(0).color(0xeef1f6);
    b.box(Vec3(0, 1.42f, 0), Vec3(0.5f, 0.38f, 0.4f));
    b.color(0x1e2433);
    b.box(Vec3(0, 1.43f, 0.19f), Vec3(0.42f, 0.24f, 0.04f));  // visor
    b.color(0x4de3ff);
    for (int side = -1; side <= 1; side += 2)
        b.box(Vec3(0.1f * float(side), 1.45f, 0.215f), Vec3(0.08f, 0.08f, 0.02f));
    b.color(0x8a93a6);
    b.cylinder(Vec3(0, 1.61f, 0), 0.02f, 0.16f, 5);
    b.tint(1).color(0xffffff);
    b.sphere(Vec3(0, 1.8f, 0), Vec3(0.06f), 3, 6);
    b.box(Vec3(0, 1.22f, 0), Vec3(0.2f, 0.1f, 0.2f));
    for (int side = -1; side <= 1; side += 2) {
        b.bone(side < 0 ? kArmL : kArmR).tint(0).color(0x8a93a6);
        b.box(Vec3(0.42f * float(side), 0.85f, 0), Vec3(0.11f, 0.42f, 0.12f));
        b.color(0xeef1f6);
        b.sphere(Vec3(0.42f * float(side), 0.62f, 0), Vec3(0.08f), 3, 6);
    }
    m.footprint = 0.45f;
}

// Counter shared by the stations: body takes the tint, a light worktop, a white stripe.
void counter(MeshBuilder& b, float w, float d) {
    b.tint(1).color(0xffffff);
    b.box(Vec3(0, 0.42f, 0), Vec3(w, 0.84f, d));
    b.tint(0).color(0xf2f2ee);
    b.box(Vec3(0, 0.88f, 0), Vec3(w + 0.1f, 0.08f, d + 0.1f));
    b.color(0xffffff);
    b.box(Vec3(0, 0.66f, d * 0.5f + 0.005f), Vec3(w, 0.08f, 0.02f));
    b.color(0x555b66);
    b.box(Vec3(0, 0.04f, 0), Vec3(w - 0.06f, 0.08f, d - 0.06f));
}

void sausage(MeshBuilder& b, const Vec3& c, float len) {
    b.tint(0).color(0xb8452f);
    b.cylinderX(c, 0.055f, len, 8);
    b.sphere(c + Vec3(len * 0.5f, 0, 0), Vec3(0.055f), 3, 8);
    b.sphere(c - Vec3(len * 0.5f, 0, 0), Vec3(0.055f), 3, 8);
}

void station(MeshData& m, const std::string& kind) {
    MeshBuilder b(m);
    counter(b, 1.9f, 1.1f);
    const float top = 0.92f;
    // Each kind has its colour on the front panel and a board at the back, so stations tell apart
    // even when the scene leaves them white.
    unsigned theme = kind == "hotdog"    ? 0xe8394a
                     : kind == "pizza"   ? 0x3aa55b
                     : kind == "burger"  ? 0xf0a030
                     : kind == "chicken" ? 0xc62f6a
                                         : 0x4f7fe0;
    b.tint(0).color(theme);
    b.box(Vec3(0, 0.42f, 0.56f), Vec3(1.82f, 0.42f, 0.02f));
    b.color(0xffffff);
    b.box(Vec3(0, 0.42f, 0.575f), Vec3(0.5f, 0.1f, 0.01f));
    b.color(0x555b66);
    b.box(Vec3(-0.75f, 1.3f, -0.5f), Vec3(0.06f, 0.8f, 0.06f));
    b.box(Vec3(0.75f, 1.3f, -0.5f), Vec3(0.06f, 0.8f, 0.06f));
    b.color(theme);
    b.box(Vec3(0, 1.75f, -0.5f), Vec3(1.7f, 0.42f, 0.08f));
    b.color(0xffffff);
    b.box(Vec3(0, 1.75f, -0.455f), Vec3(1.5f, 0.06f, 0.01f));
    if (kind == "hotdog") {
        b.color(0x3a3d44);
        b.box(Vec3(0, top + 0.06f, 0), Vec3(1.3f, 0.12f, 0.8f));
        b.color(0x6d717a);
        for (int i = 0; i < 6; ++i)
            b.box(Vec3(0, top + 0.125f, -0.3f + 0.12f * float(i)), Vec3(1.2f, 0.02f, 0.03f));
        for (int i = 0; i < 3; ++i)
            sausage(b, Vec3(-0.15f + 0.3f * float(i) - 0.15f, top + 0.18f, -0.05f), 0.32f);
        b.color(0xffc43d);
        b.cylinder(Vec3(0.7f, top, 0.3f), 0.07f, 0.26f, 8);
        b.color(0xe23b2e);
        b.cylinder(Vec3(0.7f, top, 0.12f), 0.07f, 0.26f, 8);
    } else if (kind == "pizza") {
        // A brick oven: a block with a dome, a glowing mouth and a chimney.
        b.color(0xc2603e);
        b.box(Vec3(0, top + 0.3f, -0.05f), Vec3(1.3f, 0.6f, 0.85f));
        b.color(0xd2734e);
        b.sphere(Vec3(0, top + 0.6f, -0.05f), Vec3(0.6f, 0.32f, 0.4f), 4, 12);
        b.color(0x2a1b16);
        b.box(Vec3(0, top + 0.28f, 0.37f), Vec3(0.56f, 0.32f, 0.02f));
        b.color(0xffa43a);
        b.box(Vec3(0, top + 0.18f, 0.375f), Vec3(0.44f, 0.1f, 0.02f));
        b.color(0x8c4a36);
        b.cylinder(Vec3(0.35f, top + 0.7f, -0.2f), 0.09f, 0.5f, 8);
    } else if (kind == "burger") {
        b.color(0x3a3d44);
        b.box(Vec3(0, top + 0.04f, 0), Vec3(1.4f, 0.08f, 0.8f));
        b.color(0xb9c0cc);
        b.box(Vec3(0, top + 0.45f, -0.42f), Vec3(1.4f, 0.8f, 0.06f));
        b.box(Vec3(0, top + 0.86f, -0.25f), Vec3(1.45f, 0.06f, 0.42f));
        b.color(0x6b3a22);
        for (int i = 0; i < 3; ++i)
            b.cylinder(Vec3(-0.4f + 0.4f * float(i), top + 0.08f, 0.05f), 0.14f, 0.05f, 10);
    } else if (kind == "chicken") {
        b.color(0xb9c0cc);
        b.box(Vec3(-0.3f, top + 0.22f, 0), Vec3(0.8f, 0.44f, 0.7f));
        b.color(0xe0a526);
        b.box(Vec3(-0.3f, top + 0.445f, 0), Vec3(0.66f, 0.02f, 0.56f));
        b.color(0x8a93a6);
        b.box(Vec3(-0.3f, top + 0.5f, 0), Vec3(0.5f, 0.1f, 0.4f));
        b.cylinder(Vec3(-0.3f, top + 0.55f, 0.2f), 0.02f, 0.3f, 5);
        b.color(0xc8742c);
        for (int i = 0; i < 3; ++i)
            b.sphere(Vec3(0.45f, top + 0.09f, -0.25f + 0.25f * float(i)), Vec3(0.12f, 0.09f, 0.1f), 4, 8);
    } else {  // supply
        b.color(0xc99a5b);
        b.box(Vec3(-0.45f, top + 0.22f, 0), Vec3(0.5f, 0.44f, 0.5f));
        b.box(Vec3(0.2f, top + 0.22f, 0.05f), Vec3(0.5f, 0.44f, 0.5f), 12);
        b.box(Vec3(-0.2f, top + 0.66f, 0), Vec3(0.5f, 0.44f, 0.5f), -8);
        b.color(0xe6cf9c);
        b.box(Vec3(-0.45f, top + 0.441f, 0), Vec3(0.1f, 0.01f, 0.52f));
        b.box(Vec3(-0.2f, top + 0.881f, 0), Vec3(0.1f, 0.01f, 0.52f), -8);
    }
    // Built with its front at +z; scenes face the serving side towards the camera and the player, at -z.
    for (auto& v : m.vertices) {
        v.pos = Vec3(-v.pos.x, v.pos.y, -v.pos.z);
        v.normal = Vec3(-v.normal.x, v.normal.y, -v.normal.z);
    }
    m.footprint = 1.1f;
}

void mealItem(MeshData& m, const std::string& kind) {
    MeshBuilder b(m);
    b.tint(0);
    if (kind == "hotdog") {
        b.color(0xe8b070);
        b.cylinderX(Vec3(0, 0.08f, -0.055f), 0.08f, 0.46f, 8);
        b.cylinderX(Vec3(0, 0.08f, 0.055f), 0.08f, 0.46f, 8);
        sausage(b, Vec3(0, 0.14f, 0), 0.5f);
        b.color(0xffd21f);
        for (int i = 0; i < 4; ++i)
            b.box(Vec3(-0.16f + 0.107f * float(i), 0.197f, 0), Vec3(0.07f, 0.015f, 0.04f), 35);
    } else if (kind == "pizza") {
        b.color(0xe3a55c);
        b.cylinder(Vec3(0, 0, 0), 0.27f, 0.05f, 14);
        b.color(0xffc93f);
        b.cylinder(Vec3(0, 0.05f, 0), 0.23f, 0.02f, 14);
        b.color(0xd4372b);
        const Vec2 spots[] = {{0.1f, 0.05f}, {-0.09f, 0.1f}, {-0.05f, -0.12f}, {0.12f, -0.1f}, {0, 0}};
        for (auto s : spots) b.cylinder(Vec3(s.x, 0.07f, s.y), 0.045f, 0.012f, 8);
        b.color(0x4f9d3a);
        b.box(Vec3(0.02f, 0.076f, 0.15f), Vec3(0.05f, 0.01f, 0.03f), 30);
        b.box(Vec3(-0.14f, 0.076f, -0.03f), Vec3(0.05f, 0.01f, 0.03f), -20);
    } else if (kind == "burger") {
        b.color(0xe09a4c);
        b.cylinder(Vec3(0, 0, 0), 0.2f, 0.06f, 12);
        b.color(0x6b3a22);
        b.cylinder(Vec3(0, 0.06f, 0), 0.215f, 0.06f, 12);
        b.color(0xffcc2e);
        b.box(Vec3(0, 0.125f, 0), Vec3(0.32f, 0.012f, 0.32f), 45);
        b.color(0x5cb83d);
        b.cylinder(Vec3(0, 0.13f, 0), 0.225f, 0.02f, 12);
        b.color(0xe0963e);
        b.sphere(Vec3(0, 0.15f, 0), Vec3(0.205f, 0.13f, 0.205f), 4, 12);
        b.color(0xfff2d0);
        for (int i = 0; i < 5; ++i) {
            float a = 1.3f * float(i);
            b.box(Vec3(std::sin(a) * 0.1f, 0.275f, std::cos(a) * 0.1f), Vec3(0.025f, 0.012f, 0.014f), a * 50);
        }
    } else if (kind == "chicken") {
        b.color(0xd8322b);
        b.cylinder(Vec3(0, 0, 0), 0.15f, 0.28f, 12, 0.19f);
        b.color(0xffffff);
        b.cylinder(Vec3(0, 0.1f, 0), 0.168f, 0.08f, 12, 0.175f, false);
        b.color(0xc8742c);
        b.sphere(Vec3(0.06f, 0.3f, 0.02f), Vec3(0.1f, 0.08f, 0.08f), 4, 8);
        b.sphere(Vec3(-0.07f, 0.31f, -0.04f), Vec3(0.09f, 0.08f, 0.09f), 4, 8);
        b.sphere(Vec3(0, 0.33f, 0.08f), Vec3(0.08f, 0.07f, 0.07f), 4, 8);
    } else if (kind == "supplybox") {
        b.color(0xc99a5b);
        b.box(Vec3(0, 0.2f, 0), Vec3(0.46f, 0.4f, 0.46f));
        b.color(0xe9d3a0);
        b.box(Vec3(0, 0.401f, 0), Vec3(0.1f, 0.005f, 0.47f));
        b.box(Vec3(0, 0.3f, 0.231f), Vec3(0.1f, 0.2f, 0.005f));
    } else if (kind == "bill") {
        b.color(0x4bb04f);
        b.box(Vec3(0, 0.025f, 0), Vec3(0.46f, 0.05f, 0.24f));
        b.color(0x9be39b);
        b.box(Vec3(0, 0.0505f, 0), Vec3(0.3f, 0.002f, 0.15f));
        b.color(0x2f8a35);
        b.cylinder(Vec3(0, 0.051f, 0), 0.05f, 0.002f, 10);
    } else if (kind == "coin") {
        b.color(0xffc928);
        b.cylinder(Vec3(0, 0, 0), 0.15f, 0.05f, 14);
        b.color(0xffe27a);
        b.cylinder(Vec3(0, 0.05f, 0), 0.1f, 0.005f, 14);
    }
    m.footprint = kind == "bill" ? 0.3f : 0.22f;
}

void fitted(MeshData& m, const std::string& name, const Vec3& s) {
    MeshBuilder b(m);
    b.tint(1);
    if (name == "floor") {
        // Tiles of about one metre in two shades, so motion across the floor reads.
        int nx = std::max(1, int(std::round(s.x))), nz = std::max(1, int(std::round(s.z)));
        float tx = s.x / float(nx), tz = s.z / float(nz), y = s.y * 0.5f;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j) {
                b.color(((i + j) & 1) ? Vec3(0.93f) : Vec3(1.0f));
                float x0 = -s.x * 0.5f + tx * float(i), z0 = -s.z * 0.5f + tz * float(j);
                b.quad(Vec3(x0, y, z0), Vec3(x0, y, z0 + tz), Vec3(x0 + tx, y, z0 + tz),
                       Vec3(x0 + tx, y, z0));
            }
        b.color(Vec3(0.72f));
        Vec3 h = s * 0.5f;
        b.quad(Vec3(-h.x, -h.y, h.z), Vec3(h.x, -h.y, h.z), Vec3(h.x, h.y, h.z), Vec3(-h.x, h.y, h.z));
        b.quad(Vec3(h.x, -h.y, -h.z), Vec3(-h.x, -h.y, -h.z), Vec3(-h.x, h.y, -h.z), Vec3(h.x, h.y, -h.z));
        b.quad(Vec3(h.x, -h.y, h.z), Vec3(h.x, -h.y, -h.z), Vec3(h.x, h.y, -h.z), Vec3(h.x, h.y, h.z));
        b.quad(Vec3(-h.x, -h.y, -h.z), Vec3(-h.x, -h.y, h.z), Vec3(-h.x, h.y, h.z), Vec3(-h.x, h.y, -h.z));
        m.footprint = 0;
    } else if (name == "wall") {
        b.color(Vec3(1));
        b.box(Vec3(0, -0.04f, 0), Vec3(s.x, s.y - 0.08f, s.z));
        b.color(Vec3(1.18f));
        b.box(Vec3(0, s.y * 0.5f - 0.04f, 0), Vec3(s.x + 0.06f, 0.08f, s.z + 0.06f));
        b.color(Vec3(0.8f));
        b.box(Vec3(0, -s.y * 0.5f + 0.06f, 0), Vec3(s.x + 0.04f, 0.12f, s.z + 0.04f));
        m.footprint = 0;
    } else {
        b.color(Vec3(1));
        b.box(Vec3(0), s);
        // A lighter lid edge, so boxes do not read as flat cut-outs.
        b.color(Vec3(1.12f));
        b.box(Vec3(0, s.y * 0.5f, 0), Vec3(s.x * 0.86f, 0.01f, s.z * 0.86f));
        m.footprint = 0.55f * std::max(s.x, s.z);
    }
}

void table(MeshData& m) {
    MeshBuilder b(m);
    b.tint(1).color(0xffffff);
    b.cylinder(Vec3(0, 0.7f, 0), 0.72f, 0.07f, 18);
    b.tint(0).color(0x8b5a3c);
    b.cylinder(Vec3(0, 0.68f, 0), 0.74f, 0.03f, 18);
    b.color(0x4a4f5c);
    b.cylinder(Vec3(0, 0.03f, 0), 0.07f, 0.66f, 8);
    b.cylinder(Vec3(0, 0, 0), 0.34f, 0.04f, 12);
    m.footprint = 0.75f;
}

void chair(MeshData& m) {
    MeshBuilder b(m);
    b.tint(1).color(0xffffff);
    b.box(Vec3(0, 0.46f, 0), Vec3(0.5f, 0.07f, 0.5f));
    b.box(Vec3(0, 0.76f, -0.22f), Vec3(0.5f, 0.5f, 0.07f));
    b.tint(0).color(0x4a4f5c);
    for (int i = 0; i < 4; ++i)
        b.box(Vec3((i & 1) ? 0.2f : -0.2f, 0.21f, (i & 2) ? 0.2f : -0.2f), Vec3(0.05f, 0.43f, 0.05f));
    m.footprint = 0.35f;
}

void truck(MeshData& m) {
    MeshBuilder b(m);
    // Body along x, serving hatch facing +z.
    b.tint(1).color(0xffffff);
    b.box(Vec3(-0.4f, 1.5f, 0), Vec3(3.4f, 2.1f, 2.1f));
    b.box(Vec3(1.75f, 1.1f, 0), Vec3(1.0f, 1.3f, 2.0f));
    b.tint(0).color(0x9fd8f5);
    b.box(Vec3(2.26f, 1.45f, 0), Vec3(0.02f, 0.5f, 1.7f));  // windscreen
    b.box(Vec3(1.8f, 1.45f, 1.005f), Vec3(0.6f, 0.45f, 0.02f));
    b.color(0x2a2d35);
    b.box(Vec3(-0.5f, 1.75f, 1.055f), Vec3(2.2f, 0.9f, 0.02f));  // hatch
    b.color(0xf2f2ee);
    b.box(Vec3(-0.5f, 1.25f, 1.25f), Vec3(2.4f, 0.07f, 0.4f));  // shelf
    for (int i = 0; i < 8; ++i) {                               // awning stripes
        b.color((i & 1) ? 0xffffff : 0xe8394a);
        b.box(Vec3(-1.6f + 0.3f * float(i) + 0.15f, 2.3f, 1.35f), Vec3(0.3f, 0.06f, 0.7f));
    }
    b.color(0xffd24a);
    b.box(Vec3(-0.4f, 2.62f, 0), Vec3(2.0f, 0.4f, 0.15f));  // roof sign
    b.color(0x23252b);
    for (int i = 0; i < 4; ++i) {
        float x = (i & 1) ? 1.6f : -1.4f, z = (i & 2) ? 0.95f : -0.95f;
        Vec3 c(x, 0.36f, z);
        for (int s = 0; s < 12; ++s) {
            float a0 = 2 * eng::kPi * float(s) / 12, a1 = 2 * eng::kPi * float(s + 1) / 12;
            Vec3 d0(std::sin(a0), std::cos(a0), 0), d1(std::sin(a1), std::cos(a1), 0);
            Vec3 f(0, 0, 0.14f);
            b.quad(c + d1 * 0.36f - f, c + d0 * 0.36f - f, c + d0 * 0.36f + f, c + d1 * 0.36f + f);
            b.tri(c + f, c + d1 * 0.36f + f, c + d0 * 0.36f + f);
            b.tri(c - f, c + d0 * 0.36f - f, c + d1 * 0.36f - f);
        }
    }
    m.footprint = 2.0f;
}

void arrow(MeshData& m) {
    MeshBuilder b(m);
    b.tint(1).color(0xffffff);
    // A flat, thick arrow facing -z (towards the usual camera), its point at the origin.
    const float t = 0.16f, hw = 0.46f, hh = 0.5f;
    Vec3 p0(0, 0, 0), l(-hw, hh, 0), r(hw, hh, 0);
    Vec3 zf(0, 0, -t * 0.5f), zb(0, 0, t * 0.5f);
    b.tri(p0 + zf, l + zf, r + zf);
    b.tri(p0 + zb, r + zb, l + zb);
    b.quad(p0 + zf, p0 + zb, l + zb, l + zf);
    b.quad(r + zf, r + zb, p0 + zb, p0 + zf);
    b.quad(l + zf, l + zb, r + zb, r + zf);
    b.box(Vec3(0, hh + 0.3f, 0), Vec3(0.34f, 0.6f, t));
    m.footprint = 0.3f;
}

void pad(MeshData& m, const std::string& name) {
    MeshBuilder b(m);
    if (name == "unlock-spot") {
        b.tint(1).color(Vec3(0.75f));
        b.box(Vec3(0, 0.015f, 0), Vec3(1.7f, 0.03f, 1.7f));
        b.color(Vec3(1.15f));
        // Dashed frame
        for (int i = 0; i < 5; ++i) {
            float t = -0.64f + 0.32f * float(i);
            b.box(Vec3(t, 0.035f, 0.78f), Vec3(0.2f, 0.02f, 0.08f));
            b.box(Vec3(t, 0.035f, -0.78f), Vec3(0.2f, 0.02f, 0.08f));
            b.box(Vec3(0.78f, 0.035f, t), Vec3(0.08f, 0.02f, 0.2f));
            b.box(Vec3(-0.78f, 0.035f, t), Vec3(0.08f, 0.02f, 0.2f));
        }
        m.footprint = 0;
    } else if (name == "upgrade-spot") {
        b.tint(1).color(Vec3(1));
        b.cylinder(Vec3(0), 0.9f, 0.04f, 24);
        b.color(Vec3(0.8f));
        b.disc(Vec3(0, 0.041f, 0), 0.9f, 24, 0.74f);
        b.tint(0).color(0xffffff);
        b.tri(Vec3(0, 0.045f, 0.5f), Vec3(0.36f, 0.045f, 0.08f), Vec3(-0.36f, 0.045f, 0.08f));
        b.quad(Vec3(-0.14f, 0.045f, 0.08f), Vec3(0.14f, 0.045f, 0.08f), Vec3(0.14f, 0.045f, -0.42f),
               Vec3(-0.14f, 0.045f, -0.42f));
        m.footprint = 0;
    } else if (name == "pile") {
        b.tint(1).color(Vec3(1));
        b.box(Vec3(0, 0.015f, 0), Vec3(1.3f, 0.03f, 1.0f));
        b.color(Vec3(0.8f));
        b.box(Vec3(0, 0.032f, 0), Vec3(1.1f, 0.005f, 0.8f));
        m.footprint = 0;
    } else {  // exit
        b.tint(1).color(Vec3(1));
        b.box(Vec3(-1.1f, 1.3f, 0), Vec3(0.3f, 2.6f, 0.3f));
        b.box(Vec3(1.1f, 1.3f, 0), Vec3(0.3f, 2.6f, 0.3f));
        b.box(Vec3(0, 2.7f, 0), Vec3(2.6f, 0.4f, 0.36f));
        b.color(Vec3(0.8f));
        b.box(Vec3(0, 0.02f, 0), Vec3(1.9f, 0.04f, 1.6f));
        b.tint(0).color(0xffffff);
        b.tri(Vec3(0, 0.05f, 0.6f), Vec3(0.45f, 0.05f, 0.1f), Vec3(-0.45f, 0.05f, 0.1f));
        b.quad(Vec3(-0.16f, 0.05f, 0.1f), Vec3(0.16f, 0.05f, 0.1f), Vec3(0.16f, 0.05f, -0.5f),
               Vec3(-0.16f, 0.05f, -0.5f));
        m.footprint = 1.3f;
    }
}

unsigned hashName(const std::string& s) {
    unsigned h = 2166136261u;
    for (char c : s) h = (h ^ unsigned(char(c))) * 16777619u;
    return h;
}

}  // namespace

bool MeshLibrary::fitsCollider(const std::string& name) {
    return name == "floor" || name == "wall" || name == "box" || !known(name);
}

bool MeshLibrary::known(const std::string& name) {
    static const char* kNames[] = {"floor",
                                   "wall",
                                   "box",
                                   "character",
                                   "customer",
                                   "vip",
                                   "bot",
                                   "station-hotdog",
                                   "station-pizza",
                                   "station-burger",
                                   "station-chicken",
                                   "station-supply",
                                   "table",
                                   "chair",
                                   "truck",
                                   "hotdog",
                                   "pizza",
                                   "burger",
                                   "chicken",
                                   "supplybox",
                                   "bill",
                                   "coin",
                                   "arrow",
                                   "pile",
                                   "unlock-spot",
                                   "upgrade-spot",
                                   "exit"};
    std::string base = name.substr(0, name.find('#'));
    for (const char* n : kNames)
        if (base == n) return true;
    return false;
}

std::unique_ptr<MeshData> buildMesh(const std::string& name, const Vec3& size) {
    auto m = std::make_unique<MeshData>();
    std::string base = name.substr(0, name.find('#'));
    unsigned variant = name.find('#') != std::string::npos ? hashName(name.substr(name.find('#') + 1)) : 0;
    if (base == "character") {
        HumanStyle st;
        st.cap = true;
        st.hair = 0x4a2e1f;
        human(*m, st);
    } else if (base == "customer" || base == "vip") {
        HumanStyle st;
        st.skin = kSkinTones[variant % 4];
        st.hair = kHairColors[(variant / 4) % 5];
        st.pants = (variant / 20) % 2 ? 0x3a4660 : 0x54483c;
        st.crown = base == "vip";
        if (base == "vip") st.pants = 0x2a2a36;
        human(*m, st);
    } else if (base == "bot") {
        bot(*m);
    } else if (base.rfind("station-", 0) == 0) {
        station(*m, base.substr(8));
    } else if (base == "hotdog" || base == "pizza" || base == "burger" || base == "chicken" ||
               base == "supplybox" || base == "bill" || base == "coin") {
        mealItem(*m, base);
    } else if (base == "table") {
        table(*m);
    } else if (base == "chair") {
        chair(*m);
    } else if (base == "truck") {
        truck(*m);
    } else if (base == "arrow") {
        arrow(*m);
    } else if (base == "pile" || base == "unlock-spot" || base == "upgrade-spot" || base == "exit") {
        pad(*m, base);
    } else {
        fitted(*m, base, size);
    }
    m->key = name;
    if (!m->vertices.empty()) {
        m->boundsMin = m->boundsMax = m->vertices[0].pos;
        for (auto& v : m->vertices) {
            m->boundsMin = glm::min(m->boundsMin, v.pos);
            m->boundsMax = glm::max(m->boundsMax, v.pos);
        }
    }
    return m;
}

const MeshData& MeshLibrary::get(const std::string& name, const Vec3& size) {
    std::string key = name;
    if (fitsCollider(name)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "@%.3fx%.3fx%.3f", size.x, size.y, size.z);
        key = (known(name) ? name : std::string("box")) + buf;
    }
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    auto m = buildMesh(fitsCollider(name) ? (known(name) ? name : std::string("box")) : name, size);
    m->key = key;
    auto& ref = *m;
    meshes_.emplace(key, std::move(m));
    return ref;
}

}  // namespace mc::render
