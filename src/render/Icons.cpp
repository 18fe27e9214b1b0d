/*
 * Paints a small set of flat icons into one RGBA atlas on the CPU, with no image files involved.
 * The helpers each turn a few numbers into a signed distance function with a colour; icons()
 * stacks these into named lists, and buildIconAtlas() samples every list at the pixel centres of
 * its own cell. Shapes are described in cell units with y up, while atlas rows run down, so the
 * flip happens once, at sampling. List order is paint order: a later shape covers an earlier one.
 * Callers find an icon by name in the returned uv map, since its cell depends on which other names
 * exist.
 */
#include "render/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace mc::render {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {

// A shape as a signed distance (in icon units, 0..1 across the cell) with its colour.
struct IconShape {
    // Negative inside, zero on the edge, positive outside. Dividing by the size of one pixel turns
    // it into pixels, which is how the edges get smoothed.
    std::function<float(Vec2)> sdf;
    Vec4 color;
};

// Takes 0xRRGGBB with the opacity apart: 0xffd23a gives about (1, 0.82, 0.23) at alpha 1.
Vec4 hex(unsigned c, float a = 1) {
    return Vec4(float((c >> 16) & 255) / 255.f, float((c >> 8) & 255) / 255.f, float(c & 255) / 255.f, a);
}

IconShape circle(Vec2 c, float r, unsigned col) {
    return {[=](Vec2 p) { return glm::length(p - c) - r; }, hex(col)};
}
// Exact only on the edge; elsewhere it is an estimate scaled by the smaller radius. With radii
// 0.34 and 0.2, a point 0.034 past the right end reads as 0.02, so the dark rim comes out wider at
// the long ends. Both radii must be non-zero.
IconShape ellipse(Vec2 c, Vec2 r, unsigned col) {
    return {[=](Vec2 p) {
                Vec2 q = (p - c) / r;
                return (glm::length(q) - 1) * std::min(r.x, r.y);
            },
            hex(col)};
}
// `half` is the full half extent, rounding included, so keep the radius within its smaller side.
// The sample point is turned by -angleDeg into the box's own frame, which makes a positive angle
// tilt the box counter-clockwise.
IconShape box(Vec2 c, Vec2 half, float radius, float angleDeg, unsigned col) {
    return {[=](Vec2 p) {
                float a = -angleDeg * eng::kDeg2Rad;
                Vec2 d = p - c;
                d = Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
                Vec2 q = glm::abs(d) - half + Vec2(radius);
                return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            },
            hex(col)};
}
// Distance to the nearest point of the segment a-b, less the radius; the clamp gives the round
// ends. The two points must differ, or the division by the squared length is 0/0: use circle() for
// a dot.
IconShape capsule(Vec2 a, Vec2 b, float r, unsigned col) {
    return {[=](Vec2 p) {
                Vec2 pa = p - a, ba = b - a;
                float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
                return glm::length(pa - ba * h) - r;
            },
            hex(col)};
}
// Convex polygon, either winding.
IconShape poly(std::vector<Vec2> pts, unsigned col) {
    // Twice the signed area (shoelace sum); only its sign matters, negative meaning clockwise.
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The edge normals below point outward only for counter-clockwise order; unreversed, a
    // clockwise polygon would be inside out.
    if (area < 0) std::reverse(pts.begin(), pts.end());
    // The largest distance to any edge line. Past a corner this is less than the true distance, so
    // the rim ends in a point there instead of a curve. A repeated neighbouring point would give a
    // zero-length edge that cannot be normalized.
    return {[=](Vec2 p) {
                float d = -1e9f;
                for (size_t i = 0; i < pts.size(); ++i) {
                    Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
                    Vec2 e = glm::normalize(b - a);
                    Vec2 n(e.y, -e.x);  // outward for counter-clockwise order
                    d = std::max(d, glm::dot(p - a, n));
                }
                return d;
            },
            hex(col)};
}

using Icon = std::vector<IconShape>;

std::map<std::string, Icon> icons() {
    std::map<std::string, Icon> m;
    m["hotdog"] = {capsule({0.2f, 0.42f}, {0.8f, 0.42f}, 0.14f, 0xe8b070),
                   capsule({0.14f, 0.52f}, {0.86f, 0.52f}, 0.09f, 0xc2452f),
                   capsule({0.2f, 0.5f}, {0.8f, 0.5f}, 0.11f, 0xe8b070),
                   capsule({0.12f, 0.58f}, {0.88f, 0.58f}, 0.085f, 0xc8482f),
                   capsule({0.25f, 0.62f}, {0.35f, 0.66f}, 0.025f, 0xffd21f),
                   capsule({0.35f, 0.66f}, {0.45f, 0.6f}, 0.025f, 0xffd21f),
                   capsule({0.45f, 0.6f}, {0.55f, 0.66f}, 0.025f, 0xffd21f),
                   capsule({0.55f, 0.66f}, {0.65f, 0.6f}, 0.025f, 0xffd21f),
                   capsule({0.65f, 0.6f}, {0.75f, 0.65f}, 0.025f, 0xffd21f)};
    m["pizza"] = {poly({{0.5f, 0.12f}, {0.86f, 0.78f}, {0.14f, 0.78f}}, 0xffc93f),
                  capsule({0.16f, 0.8f}, {0.84f, 0.8f}, 0.07f, 0xd9913f),
                  circle({0.5f, 0.6f}, 0.07f, 0xd4372b),
                  circle({0.38f, 0.45f}, 0.055f, 0xd4372b),
                  circle({0.6f, 0.42f}, 0.05f, 0xd4372b),
                  circle({0.5f, 0.27f}, 0.04f, 0xd4372b)};
    // The triangle comes after the second box and before the third, so its tip hangs over the one
    // while its top edge is hidden by the other.
    m["burger"] = {box({0.5f, 0.28f}, {0.32f, 0.07f}, 0.06f, 0, 0xe09a4c),
                   box({0.5f, 0.4f}, {0.35f, 0.06f}, 0.05f, 0, 0x6b3a22),
                   poly({{0.16f, 0.48f}, {0.84f, 0.48f}, {0.5f, 0.4f}}, 0xffcc2e),
                   box({0.5f, 0.49f}, {0.36f, 0.035f}, 0.03f, 0, 0x5cb83d),
                   ellipse({0.5f, 0.58f}, {0.34f, 0.2f}, 0xe9a04c),
                   circle({0.4f, 0.68f}, 0.02f, 0xfff2d0),
                   circle({0.55f, 0.72f}, 0.02f, 0xfff2d0),
                   circle({0.63f, 0.64f}, 0.02f, 0xfff2d0)};
    m["chicken"] = {circle({0.38f, 0.7f}, 0.13f, 0xc8742c),
                    circle({0.6f, 0.72f}, 0.13f, 0xb8652a),
                    circle({0.5f, 0.78f}, 0.11f, 0xd8843a),
                    poly({{0.26f, 0.12f}, {0.74f, 0.12f}, {0.82f, 0.66f}, {0.18f, 0.66f}}, 0xd8322b),
                    poly({{0.36f, 0.12f}, {0.44f, 0.12f}, {0.44f, 0.66f}, {0.33f, 0.66f}}, 0xffffff),
                    poly({{0.56f, 0.12f}, {0.64f, 0.12f}, {0.67f, 0.66f}, {0.56f, 0.66f}}, 0xffffff)};
    m["supplybox"] = {box({0.5f, 0.45f}, {0.32f, 0.28f}, 0.03f, 0, 0xc99a5b),
                      box({0.5f, 0.71f}, {0.36f, 0.05f}, 0.02f, 0, 0xb3874c),
                      box({0.5f, 0.45f}, {0.06f, 0.28f}, 0.0f, 0, 0xe9d3a0)};
    m["money"] = {box({0.5f, 0.5f}, {0.4f, 0.24f}, 0.05f, -12, 0x4bb04f),
                  box({0.5f, 0.5f}, {0.32f, 0.17f}, 0.03f, -12, 0x7fd27f),
                  circle({0.5f, 0.5f}, 0.11f, 0x2f8a35), circle({0.5f, 0.5f}, 0.06f, 0x7fd27f)};
    m["coin"] = {circle({0.5f, 0.5f}, 0.36f, 0xf0a818), circle({0.5f, 0.5f}, 0.29f, 0xffd23a),
                 box({0.5f, 0.5f}, {0.05f, 0.16f}, 0.02f, 0, 0xf0a818)};
    m["lock"] = {box({0.5f, 0.38f}, {0.28f, 0.22f}, 0.05f, 0, 0xffc928),
                 capsule({0.33f, 0.6f}, {0.33f, 0.7f}, 0.06f, 0x9aa3b5),
                 capsule({0.67f, 0.6f}, {0.67f, 0.7f}, 0.06f, 0x9aa3b5),
                 ellipse({0.5f, 0.72f}, {0.2f, 0.14f}, 0x9aa3b5), circle({0.5f, 0.4f}, 0.06f, 0x7a5a10)};
    // Shapes of one colour that overlap read as a single silhouette, because the rim follows the
    // union of the list and not each shape.
    m["crown"] = {poly({{0.14f, 0.3f}, {0.42f, 0.3f}, {0.12f, 0.74f}}, 0xffc928),
                  poly({{0.58f, 0.3f}, {0.86f, 0.3f}, {0.88f, 0.74f}}, 0xffc928),
                  poly({{0.28f, 0.3f}, {0.72f, 0.3f}, {0.5f, 0.8f}}, 0xffc928),
                  box({0.5f, 0.36f}, {0.36f, 0.1f}, 0.02f, 0, 0xffc928),
                  circle({0.12f, 0.74f}, 0.055f, 0xffc928),
                  circle({0.88f, 0.74f}, 0.055f, 0xffc928),
                  circle({0.5f, 0.8f}, 0.055f, 0xffc928),
                  box({0.5f, 0.24f}, {0.36f, 0.05f}, 0.02f, 0, 0xf0a818),
                  circle({0.5f, 0.38f}, 0.055f, 0xe8394a),
                  circle({0.3f, 0.37f}, 0.035f, 0x4de3ff),
                  circle({0.7f, 0.37f}, 0.035f, 0x4de3ff)};
    m["up"] = {poly({{0.5f, 0.86f}, {0.16f, 0.48f}, {0.84f, 0.48f}}, 0x5fd35f),
               box({0.5f, 0.33f}, {0.13f, 0.2f}, 0.03f, 0, 0x5fd35f)};
    m["bolt"] = {poly({{0.58f, 0.9f}, {0.24f, 0.46f}, {0.48f, 0.46f}}, 0xffd23a),
                 poly({{0.52f, 0.54f}, {0.76f, 0.54f}, {0.42f, 0.1f}}, 0xffd23a),
                 box({0.5f, 0.5f}, {0.12f, 0.06f}, 0, -30, 0xffd23a)};
    m["person"] = {circle({0.5f, 0.68f}, 0.16f, 0x4d8ff0), ellipse({0.5f, 0.24f}, {0.3f, 0.22f}, 0x4d8ff0),
                   box({0.5f, 0.14f}, {0.34f, 0.12f}, 0, 0, 0x4d8ff0)};
    m["star"] = {};
    {
        std::vector<Vec2> outer;
        for (int i = 0; i < 5; ++i) {
            float a = eng::kPi / 2 + 2 * eng::kPi * float(i) / 5;
            outer.push_back(Vec2(0.5f + 0.4f * std::cos(a), 0.48f + 0.4f * std::sin(a)));
        }
        // Five kites from the centre, one per point.
        Vec2 c(0.5f, 0.48f);
        // The side corners lie 0.17 from the centre, halfway in angle to the neighbouring tips;
        // adding two unit vectors gives that direction. For i = 0 the tip is (0.5, 0.88) and the
        // sides are near (0.6, 0.62) and (0.4, 0.62). That order is clockwise, which poly() turns
        // round.
        for (int i = 0; i < 5; ++i) {
            Vec2 tip = outer[size_t(i)];
            Vec2 t = glm::normalize(tip - c);
            Vec2 lm = c + glm::normalize(glm::normalize(outer[size_t((i + 4) % 5)] - c) + t) * 0.17f;
            Vec2 rm = c + glm::normalize(glm::normalize(outer[size_t((i + 1) % 5)] - c) + t) * 0.17f;
            m["star"].push_back(poly({tip, lm, c, rm}, 0xffd23a));
        }
        // Covers the seams between the kites, which run from the centre out to exactly this
        // radius. On a seam each kite covers about half a pixel, so a quarter of the rim colour
        // would show through. It must stay last.
        m["star"].push_back(circle(c, 0.17f, 0xffd23a));
    }
    m["bot"] = {box({0.5f, 0.62f}, {0.27f, 0.2f}, 0.06f, 0, 0xeef1f6),
                box({0.5f, 0.62f}, {0.21f, 0.12f}, 0.04f, 0, 0x1e2433),
                circle({0.41f, 0.63f}, 0.04f, 0x4de3ff),
                circle({0.59f, 0.63f}, 0.04f, 0x4de3ff),
                capsule({0.5f, 0.82f}, {0.5f, 0.9f}, 0.02f, 0x8a93a6),
                circle({0.5f, 0.92f}, 0.04f, 0xff7a3a),
                box({0.5f, 0.24f}, {0.24f, 0.16f}, 0.08f, 0, 0xff7a3a)};
    m["clock"] = {circle({0.5f, 0.5f}, 0.38f, 0xffffff),
                  capsule({0.5f, 0.5f}, {0.5f, 0.74f}, 0.035f, 0x2a2d35),
                  capsule({0.5f, 0.5f}, {0.66f, 0.44f}, 0.035f, 0x2a2d35)};
    return m;
}
}  // namespace

// Tests every shape of an icon at each pixel of its cell, so the cost grows with the square of
// `cell`, which must be positive.
IconAtlas buildIconAtlas(int cell) {
    auto all = icons();
    IconAtlas a;
    // Rounds up to whole rows: 15 icons give (15 + 3) / 4 = 4 rows, with the last cell left
    // transparent. The 3 and 4 here go with `cols` and must change with it.
    int cols = 4, rows = int((all.size() + 3) / 4);
    a.width = cols * cell;
    a.height = rows * cell;
    a.rgba.assign(size_t(a.width) * size_t(a.height) * 4, 0);
    const float outline = 0.045f;  // dark rim around every icon, as mobile games draw them
    const Vec4 rim = hex(0x2b2233, 0.9f);
    int index = 0;
    // The map iterates in name order, so a new name shifts the cells of those sorted after it.
    for (auto& [name, shapes] : all) {
        int cx = (index % cols) * cell, cy = (index / cols) * cell;
        ++index;
        float px = 1.0f / float(cell);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // y up inside the icon; atlas rows run down.
                Vec2 p((float(x) + 0.5f) * px, 1.0f - (float(y) + 0.5f) * px);
                // The smallest distance is that of the union of the shapes.
                float dmin = 1e9f;
                for (auto& s : shapes) dmin = std::min(dmin, s.sdf(p));
                size_t o = (size_t(cy + y) * size_t(a.width) + size_t(cx + x)) * 4;
                if (dmin - outline > px) continue;  // clear: the atlas starts transparent
                Vec4 c = rim;
                // Opacity falls from full to none over one pixel centred on the rim's outer edge;
                // exactly on that edge it is 0.5 * 0.9 = 0.45.
                c.w *= std::clamp(0.5f - (dmin - outline) / px, 0.0f, 1.0f);
                for (auto& s : shapes) {
                    if (dmin > px) break;  // only the rim covers this pixel
                    float cov = std::clamp(0.5f - s.sdf(p) / px, 0.0f, 1.0f) * s.color.w;
                    // Paints over what is there: half coverage on the rim's 0.9 gives 0.9 + 0.5 *
                    // 0.1 = 0.95. The colour is not multiplied by alpha.
                    c = Vec4(glm::mix(eng::Vec3(c), eng::Vec3(s.color), cov), c.w + cov * (1 - c.w));
                }
                // A soft highlight on the upper half gives the flat shapes some volume.
                float hl = std::clamp((p.y - 0.5f) * 0.25f, 0.0f, 0.12f) * (dmin < 0 ? 1.0f : 0.0f);
                // The highlight can push a channel past 1 (white would reach 1.12), and a value
                // above 255 does not fit the byte conversion below.
                eng::Vec3 rgb = glm::min(Vec3(c) + Vec3(hl), Vec3(1));
                a.rgba[o + 0] = std::uint8_t(rgb.x * 255 + 0.5f);
                a.rgba[o + 1] = std::uint8_t(rgb.y * 255 + 0.5f);
                a.rgba[o + 2] = std::uint8_t(rgb.z * 255 + 0.5f);
                a.rgba[o + 3] = std::uint8_t(std::clamp(c.w, 0.0f, 1.0f) * 255 + 0.5f);
            }
        // Half a texel, so that u runs between the centres of the outermost columns and linear
        // filtering does not pull in the icon beside it.
        float inset = 0.5f / float(a.width);
        // Stored as left, bottom, right, top of the upright icon, so the second value is larger
        // than the fourth. With 64-pixel cells in a 256 by 256 atlas, index 1 gets u from about
        // 0.252 to 0.498 and v from 0.25 to 0.
        a.uv[name] = Vec4(float(cx) / float(a.width) + inset, float(cy + cell) / float(a.height),
                          float(cx + cell) / float(a.width) - inset, float(cy) / float(a.height));
    }
    return a;
}

}  // namespace mc::render
