/*
 * Turns the state of a game world into flat vertex and draw lists for one frame.
 * FrameBuilder::build empties the Frame, fills in the camera, then walks models, particles and
 * canvases, and each helper appends to the Frame's lists. Mesh draws are grouped into batches once
 * the models are in. Shapes, icons, glyphs and shadows end up as quads from emit, whose params
 * tell them apart. The builder keeps walk phases between frames, so build has to run once per
 * frame on a steadily advancing world clock for gaits to look smooth.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <unordered_map>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "game/player/CharacterStackManager.h"
#include "game/player/HandFullImageMove.h"
#include "render/Pose.h"

namespace mc::render {

using eng::Mat4;
using eng::Object;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
using mc::CharacterStackManager;

// Clearing vectors keeps their capacity, so a reused Frame soon stops allocating. Size, camera
// fields and matrices are left alone here; build sets them.
void Frame::clearLists() {
    background.clear();
    opaque.clear();
    transparent.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    bones.clear();
    decals.clear();
    worldUI.clear();
    screenUI.clear();
    texts.clear();
}

// Each non-empty 2D list counts as one call and each batch with vertices as one, however many
// instances it holds. Without a camera just the background and the screen UI count.
std::uint64_t Frame::drawCalls() const {
    std::uint64_t n = !background.empty() + !screenUI.empty();
    if (!hasCamera) return n;
    for (auto* list : {&opaqueBatches, &transparentBatches})
        for (const MeshBatch& b : *list) n += !b.mesh->vertices.empty();
    return n + !decals.empty() + !worldUI.empty();
}

// Vertices are unindexed, three to a triangle, so a quad's six give two. A batch multiplies its
// mesh's triangles by its instance count: 5 instances of a 300-vertex mesh add 500.
std::uint64_t Frame::triangles() const {
    std::uint64_t n = (background.size() + screenUI.size()) / 3;
    if (!hasCamera) return n;
    for (auto* list : {&opaqueBatches, &transparentBatches})
        for (const MeshBatch& b : *list) n += std::uint64_t(b.count) * (b.mesh->vertices.size() / 3);
    return n + (decals.size() + worldUI.size()) / 3;
}

namespace {

constexpr std::uint32_t kGroundMask = 1u << 6;  // the walkable ground layer

// Packs two small integers into one float: kind value 2 with fill 1 gives 9. Fill has to stay
// within 0 to 3, or it would run into the next kind.
float encodeKind(UIKind k, int fill) { return float(int(k) * 4 + fill); }

// Corners go round the quad starting at the minimum one, and uv holds minimum in x, y and maximum
// in z, w. The two triangles share corners 0 and 2, so corners in any other order would fold the
// quad or misplace its texture.
void emit(std::vector<UIVertex>& out, const Vec3 c[4], Vec4 uv, Vec2 size, const Vec4& color,
          const Vec4& params) {
    const Vec2 loc[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec2 tex[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i : idx) out.push_back(UIVertex{c[i], tex[i], loc[i], size, color, params});
}

// Gives the corners in the order emit expects. With a matrix the rectangle is taken as lying in
// that matrix's z = 0 plane; without one the points stay flat at z = 0.
void corners2D(Vec2 mn, Vec2 mx, const Mat4* world, Vec3 c[4]) {
    const Vec2 p[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    for (int i = 0; i < 4; ++i) c[i] = world ? Vec3(*world * Vec4(p[i], 0, 1)) : Vec3(p[i], 0);
}

// An unknown name returns false and leaves shape as it was. addImage relies on that: it presets
// Rounded and ignores the result.
bool spriteShape(const std::string& sprite, ShapeId& shape) {
    if (sprite == "rect" || sprite.empty())
        shape = ShapeId::Rect;
    else if (sprite == "circle")
        shape = ShapeId::Circle;
    else if (sprite == "ring")
        shape = ShapeId::Ring;
    else if (sprite == "arrow")
        shape = ShapeId::Arrow;
    else if (sprite == "rounded")
        shape = ShapeId::Rounded;
    else
        return false;
    return true;
}

// Searches from the object itself upwards, so the nearest stack wins and a mesh nested under a
// character still finds it. Null when no ancestor has one.
CharacterStackManager* stackOf(Object* o) {
    for (Object* p = o; p; p = p->parent())
        if (auto* s = p->GetComponent<CharacterStackManager>()) return s;
    return nullptr;
}

eng::Animator* animatorFor(Object* o) {
    for (Object* p = o; p; p = p->parent())
        if (auto* a = p->GetComponent<eng::Animator>()) return a;
    return nullptr;
}

}  // namespace

void FrameBuilder::quad(std::vector<UIVertex>& out, Vec2 mn, Vec2 mx, const Vec4& color, ShapeId shape,
                        float radius, int fill, float amount) {
    Vec3 c[4];
    corners2D(mn, mx, nullptr, c);
    emit(out, c, Vec4(0, 0, 1, 1), mx - mn, color,
         Vec4(encodeKind(UIKind::Shape, fill), float(int(shape)), amount, radius));
}

// The discs are appended from back to front: base, rim, knob shadow, knob, coloured centre. Their
// order is what layers them, since nothing here carries a depth.
void FrameBuilder::addJoystick(Frame& f, Vec2 base, Vec2 knob, float radius, float alpha) {
    auto disc = [&](Vec2 c, float r, Vec4 col, ShapeId s) {
        quad(f.screenUI, c - Vec2(r), c + Vec2(r), col, s);
    };
    // See-through, so the cook under the thumb stays visible.
    disc(base, radius, Vec4(0.1f, 0.1f, 0.15f, 0.12f * alpha), ShapeId::Circle);
    disc(base, radius, Vec4(1, 1, 1, 0.35f * alpha), ShapeId::Ring);
    float kr = radius * 0.46f;
    // Screen y grows upwards, so the negative offset drops the shadow below the knob. With radius
    // 100 the knob is 46 and its shadow sits about 5.5 lower.
    disc(knob + Vec2(0, -kr * 0.12f), kr, Vec4(0, 0, 0, 0.12f * alpha), ShapeId::Circle);
    disc(knob, kr, Vec4(1, 1, 1, 0.6f * alpha), ShapeId::Circle);
    disc(knob, kr * 0.55f, Vec4(0.32f, 0.6f, 1.0f, 0.6f * alpha), ShapeId::Circle);
}

// Returns the height to pass as top for the banner below. When nothing is drawn it hands back top
// unchanged, so a chain of calls leaves no gap for an empty notice. A negative top means the upper
// screen edge.
float FrameBuilder::addBanner(Frame& f, const std::string& text, float alpha, int row, float top) {
    if (text.empty() || alpha <= 0 || f.width <= 0 || f.height <= 0) return top;
    // Small enough to leave the game playable, large enough to read on a phone.
    float px = std::clamp(0.032f * float(std::min(f.width, f.height)), 13.0f, 26.0f);
    const float maxW = float(f.width) * 0.92f;
    // A long notice shrinks a little to stay on one line, then takes a second line rather than spill.
    const float fits = (maxW - 2.2f * px) / std::max(1.0f, measureText(text, px));
    // The shrink stops at 80 percent: fits of 0.9 gives 0.9 of the size, while 0.5 gives 0.8 and
    // leaves the text too wide for one line.
    if (fits < 1) px = std::max(px * 0.8f, px * fits);
    const float textWidth = measureText(text, px);
    // Measured again at the final size, because the shrink may have been enough. The 2.2 sizes of
    // padding have to match the ones used for the width below.
    const int lines = textWidth + 2.2f * px > maxW ? 2 : 1;
    const float w = std::min(maxW, textWidth + 2.2f * px);
    const float h = px * (lines == 1 ? 1.9f : 3.1f);
    // Row spacing assumes one-line banners, 1.9 sizes high with a 0.4 gap. Two-line banners are
    // placed properly by chaining top instead of counting rows.
    const float rowH = px * 1.9f + 0.4f * px;
    const float from = top < 0 ? float(f.height) : std::min(top, float(f.height));
    const Vec2 mn(0.5f * (float(f.width) - w), from - 0.7f * px - h - float(row) * rowH);
    const Vec2 mx = mn + Vec2(w, h);
    // Opaque and dark under bright text: readable over any part of the court.
    quad(f.screenUI, mn, mx, Vec4(0.1f, 0.06f, 0.05f, alpha), ShapeId::Rounded,
         std::min(0.5f * h, 0.95f * px));
    addText(f.screenUI, text, px, mn + Vec2(0.5f * px, 0), mx - Vec2(0.5f * px, 0), 1,
            Vec4(1, 0.96f, 0.9f, alpha), false, nullptr, Affine{}, f);
    // The next one's gap above it (0.7 of its size) less 0.4 of this one's: the rows' spacing.
    return mn.y + 0.3f * px;
}

void FrameBuilder::addScreenText(Frame& f, const std::string& text, float px, Vec2 mn, Vec2 mx, int align,
                                 const Vec4& color, bool outline) {
    addText(f.screenUI, text, px, mn, mx, align, color, outline, nullptr, Affine{}, f);
}

// Without a loaded font the width is estimated from the byte count, so layout still works: 10
// bytes at size 20 give 110. Multi-byte characters count once per byte in that estimate.
float FrameBuilder::measureText(const std::string& text, float px) const {
    return font_ && font_->loaded() ? font_->measure(text, px) : 0.55f * px * float(text.size());
}

void FrameBuilder::build(eng::World& w, Frame& f) {
    auto started = std::chrono::steady_clock::now();
    f.clearLists();
    f.width = w.screenWidth();
    f.height = w.screenHeight();
    // Walk phases are keyed by object id, which means something just within one world. A new
    // serial drops them, so no character inherits another's gait.
    if (lastWorld_ != w.serial()) {
        phases_.clear();
        lastWorld_ = w.serial();
    }
    juice_.takeCues(w);
    juice_.expire();
    // One step is shared by sway, pads, label fading and the move hint, so they advance together.
    const float dt = juice_.frameDelta();
    eng::Camera* cam = w.mainCamera();
    f.hasCamera = cam != nullptr;
    if (cam) {
        f.clear = cam->background;
        f.view = cam->viewMatrix();
        // The clamps keep the aspect ratio finite while the window has no size yet.
        f.proj = cam->projectionMatrix(float(std::max(1, f.width)) / float(std::max(1, f.height)));
        f.viewProj = f.proj * f.view;
        f.cameraPos = cam->gameObject()->position();
        // The sky: the camera's colour, deeper at the top and paler towards the horizon.
        Vec4 top(Vec3(f.clear) * 0.9f, 1), low(glm::mix(Vec3(f.clear), Vec3(1), 0.4f), 1);
        float W = float(f.width), H = float(f.height);
        const Vec3 p[4] = {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}};
        // Colours follow the corners in p: the first two lie at y = 0, the bottom of the screen,
        // so they get the pale horizon tone.
        const Vec4 c[4] = {low, low, top, top};
        for (int i : {0, 1, 2, 0, 2, 3})
            f.background.push_back(
                UIVertex{p[i], Vec2(0), Vec2(0.5f), Vec2(W, H), c[i],
                         Vec4(encodeKind(UIKind::Shape, 0), float(int(ShapeId::Rect)), 1, 0)});
    }

    // The lists are members, so their storage is reused from frame to frame. They hold raw object
    // pointers and are refilled on each build.
    std::vector<Object*>& screenCanvases = screenCanvases_;
    std::vector<Object*>& worldCanvases = worldCanvases_;
    screenCanvases.clear();
    worldCanvases.clear();
    Object* player = findPlayer(w);
    if (cam) {
        prepareSway(w, dt);
        addPads(w, f, player, dt);
        w.each<eng::Model>([&](eng::Model& m) {
            if (m.enabled() && m.gameObject()->activeInHierarchy()) addModel(w, m, f);
        });
        w.each<eng::ParticleSystem>([&](eng::ParticleSystem& ps) {
            if (ps.enabled() && ps.gameObject()->activeInHierarchy()) addParticles(ps, f);
        });
    }
    // Runs without a camera too, since screen canvases need none. Nested canvases are skipped
    // because the recursive walk of the outer one reaches them as children; listing them here
    // would draw them twice.
    w.each<eng::Canvas>([&](eng::Canvas& c) {
        Object* o = c.gameObject();
        if (!c.enabled() || !o->activeInHierarchy()) return;
        for (Object* p = o->parent(); p; p = p->parent())
            if (p->GetComponent<eng::Canvas>()) return;  // drawn with its outer canvas
        (c.renderMode == eng::RenderMode::WorldSpace ? worldCanvases : screenCanvases).push_back(o);
    });
    // Has to follow the model pass: batches store positions within the sorted lists, so a mesh
    // draw added later would belong to no batch.
    batch(f);

    if (cam) {
        Vec3 fwd = cam->gameObject()->forward();
        std::vector<std::pair<float, Object*>>& byDepth = byDepth_;
        byDepth.clear();
        // Depth is measured along the view direction, not as straight distance, so labels side by
        // side on screen compare by how deep they lie. The farthest come first and nearer ones
        // paint over them.
        for (Object* o : worldCanvases) byDepth.push_back({glm::dot(o->position() - f.cameraPos, fwd), o});
        std::stable_sort(byDepth.begin(), byDepth.end(), [](auto& a, auto& b) { return a.first > b.first; });
        locatePlayer(f, player);
        for (auto& [d, o] : byDepth) addWorldElement(o, f, f.worldUI, labelAlpha(o, f, player, dt));
        addBursts(f);
        addPopups(f);
    }
    // Higher sortOrder is added later and so lies on top; equal orders keep the order in which the
    // world visited them. Each entry was pushed from a Canvas, so the lookups find one.
    std::stable_sort(screenCanvases.begin(), screenCanvases.end(), [](Object* a, Object* b) {
        return a->GetComponent<eng::Canvas>()->sortOrder < b->GetComponent<eng::Canvas>()->sortOrder;
    });
    for (Object* o : screenCanvases) addScreenElement(o, Affine{}, f);
    addMoveHint(w, f, player, dt);

    eng::FrameProfile& prof = w.profile();
    // Covers the time spent building the lists, in seconds, not drawing them. The two counters
    // below need the finished batches.
    prof.drawList = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    prof.drawCalls = f.drawCalls();
    prof.triangles = f.triangles();
}

// Opaque draws grouped by mesh, in the order meshes first appear so that frames stay alike; see-through
// ones keep their back-to-front order and share a call only with neighbours of the same mesh.
void FrameBuilder::batch(Frame& f) {
    // A counting sort in two passes. Draws with meshes A, B, A give batches A with count 2 and B
    // with count 1, then starts 0 and 2, and the reordered list reads A, A, B.
    std::unordered_map<const MeshData*, std::uint32_t> slot;
    for (const MeshDraw& d : f.opaque) {
        auto [it, added] = slot.try_emplace(d.mesh, std::uint32_t(f.opaqueBatches.size()));
        if (added) f.opaqueBatches.push_back(MeshBatch{d.mesh, 0, 0});
        ++f.opaqueBatches[it->second].count;
    }
    std::uint32_t at = 0;
    for (MeshBatch& b : f.opaqueBatches) {
        b.first = at;
        at += b.count;
        // The count is reset to serve as the write cursor of the second pass, which brings it back
        // to the full number.
        b.count = 0;
    }
    scratch_.resize(f.opaque.size());
    for (const MeshDraw& d : f.opaque) {
        MeshBatch& b = f.opaqueBatches[slot[d.mesh]];
        scratch_[b.first + b.count++] = d;
    }
    // Swapping avoids a copy and leaves the old storage in scratch_ for the next frame.
    f.opaque.swap(scratch_);

    // Blending needs the farthest first. Draws at equal depth may land in either order.
    std::sort(f.transparent.begin(), f.transparent.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    for (std::uint32_t i = 0; i < f.transparent.size(); ++i) {
        // Merging just neighbours keeps the depth order: A, A, B, A becomes three batches, not
        // two.
        if (f.transparentBatches.empty() || f.transparentBatches.back().mesh != f.transparent[i].mesh)
            f.transparentBatches.push_back(MeshBatch{f.transparent[i].mesh, i, 0});
        ++f.transparentBatches.back().count;
    }
}

// Builds one MeshDraw: picks the mesh, composes its matrix, poses it if rigged, files it as opaque
// or see-through, and lays a soft shadow on the ground.
void FrameBuilder::addModel(eng::World& w, eng::Model& model, Frame& f) {
    Object* o = model.gameObject();
    eng::Model* m = &model;
    const ModelDesc& desc = meshes_.model(m->mesh);
    Vec3 size(1), center(0);
    if (desc.fitsCollider)
        if (auto* bc = o->GetComponent<eng::BoxCollider>()) {
            size = bc->size;
            center = bc->center;
        }
    Vec3 stretch(1);
    // The variant comes from the object's serial, so an object keeps the same look each frame. The
    // mesh's address is the key that batch groups by, so equal meshes have to share one MeshData
    // to share a call.
    const MeshData& md = meshes_.get(m->mesh, size, desc.variantFor(o->id().serial), &stretch);

    MeshDraw d;
    d.mesh = &md;
    d.object = o->id();
    d.tint = m->color;
    Mat4 local = glm::translate(Mat4(1), m->offset + center);
    if (stretch != Vec3(1)) local = local * glm::scale(Mat4(1), stretch);
    const ModelMotion& mo = desc.motion;
    // Multiplied on the left, so the bob moves the already offset model along the object's own y
    // axis.
    if (mo.bob)
        local = glm::translate(Mat4(1),
                               Vec3(0, mo.bobBase + mo.bobAmplitude * std::sin(w.time() * mo.bobSpeed), 0)) *
                local;
    // Multiplied on the right, so the spin is applied first, about the mesh's own origin; on the
    // left it would swing an offset model in a circle.
    if (mo.spin) local = local * glm::rotate(Mat4(1), w.time() * mo.spinSpeed, mo.spinAxis);
    d.model = o->localToWorld() * local;
    // Depth and shadow below are read from d.model after this step, so it has to come before them.
    leanCarried(o, d.model);

    if (md.rig != RigKind::None) {
        PoseInput in;
        if (auto* a = animatorFor(o)) {
            in.state = a->state();
            in.stateTime = a->stateTime();
            in.moveSpeed = a->GetFloat("MoveSpeed");
            in.carry = a->GetLayerWeight(1);
        }
        // The animator's carry layer is set only when the walk changes, so a cook who picks up while
        // standing still would keep empty arms: the stack itself says whether the hands are full.
        float carry = in.carry;
        if (CharacterStackManager* stack = stackOf(o)) {
            if (stack->currentStack > 0) carry = 1;
            // The first stack place tells which side the load is on: a negative z in the object's
            // own space means behind the character.
            if (!stack->StackPlaces.empty())
                if (Object* slot = stack->StackPlaces[0].get())
                    in.stackBehind = o->inverseTransformPoint(slot->position()).z < 0;
        }
        Phase& ph = phases_[o->id()];
        // The speed floor of 0.35 keeps the legs moving at a visible pace when a walk is very
        // slow.
        float now = w.time(), rate = kWalkRate * std::max(in.moveSpeed, 0.35f);
        // A character seen for the first time, or a clock that went back, starts afresh from the
        // animator's state time and takes the carry value at once, without easing.
        if (ph.lastTime < 0 || now < ph.lastTime) {
            ph.phase = in.stateTime * rate;
            ph.carry = carry;
        } else {
            // Phase is accumulated instead of computed as time times rate, so a change of speed
            // alters the pace without making the legs jump. Outside the walk state it holds still.
            if (in.state == "walk") ph.phase += (now - ph.lastTime) * rate;
            // Eases the arms towards their target: a step of 1/60 s closes a fifth of the gap. The
            // cap at 1 stops a long frame from overshooting.
            ph.carry += (carry - ph.carry) * std::min(1.0f, (now - ph.lastTime) * 12);
        }
        ph.lastTime = now;
        in.carry = ph.carry;
        in.walkPhase = ph.phase;
        // The draw keeps an index, not a pointer, because later resizes may move the bone array.
        // Each rigged model takes kBoneCount entries in a row.
        d.bones = int(f.bones.size());
        f.bones.resize(f.bones.size() + kBoneCount);
        computePose(md, in, &f.bones[size_t(d.bones)]);
    }
    Vec3 pos = Vec3(d.model[3]);
    // Distance from the camera to the model's origin, used for sorting the see-through draws. A
    // tint alpha of 0.99 or more counts as opaque.
    d.depth = glm::length(pos - f.cameraPos);
    (d.tint.w < 0.99f ? f.transparent : f.opaque).push_back(d);

    if (m->shadow && md.footprint > 0) {
        Vec3 base = Vec3(d.model * Vec4(0, md.boundsMin.y, 0, 1));
        float ground = 0;
        eng::RaycastHit hit;
        // The ray starts slightly above the base, so a model standing exactly on the ground still
        // hits it. If nothing is hit within 30 units, the ground is taken to be at height 0.
        if (w.Raycast(base + Vec3(0, 0.05f, 0), Vec3(0, -1, 0), hit, 30, kGroundMask)) ground = hit.point.y;
        float h = std::max(0.0f, base.y - ground);
        // Things resting on counters or carried on a back cast none; flying things a fading one.
        float alpha = 0.45f * std::clamp(1 - h / 0.8f, 0.0f, 1.0f) * std::min(1.0f, d.tint.w * 1.5f);
        // An opaque model 0.4 above the ground gets alpha 0.225, and from 0.8 upwards none.
        // See-through models fade their shadow once their tint alpha falls below two thirds.
        if (alpha > 0.01f) {
            Vec3 ls = o->lossyScale();
            // The larger horizontal scale is used, so the round shadow covers an unevenly scaled
            // model. It widens by a fifth per unit of height.
            float r = md.footprint * std::max(std::abs(ls.x), std::abs(ls.z)) * (1 + h * 0.2f);
            // Lifted a little so that the shadow does not flicker against the ground surface.
            float y = ground + 0.012f;
            Vec3 c[4] = {{base.x - r, y, base.z - r},
                         {base.x + r, y, base.z - r},
                         {base.x + r, y, base.z + r},
                         {base.x - r, y, base.z + r}};
            emit(f.decals, c, Vec4(0, 0, 1, 1), Vec2(2 * r), Vec4(0.08f, 0.06f, 0.12f, alpha),
                 Vec4(encodeKind(UIKind::Shape, 0), float(int(ShapeId::Blob)), 1, 0));
        }
    }
}

// Keeps no particle state: the twelve puffs are computed afresh from the play time, so the same
// time gives the same picture.
void FrameBuilder::addParticles(eng::ParticleSystem& particles, Frame& f) {
    eng::ParticleSystem* ps = &particles;
    Object* o = ps->gameObject();
    // Also guards the division by duration below.
    if (!ps->isPlaying() || ps->duration <= 0) return;
    float t = std::clamp(ps->playTime() / ps->duration, 0.0f, 1.0f);
    // The rows of the view rotation are the camera's right and up axes in world space; building
    // quads from them turns each puff to face the camera.
    Vec3 right(f.view[0][0], f.view[1][0], f.view[2][0]), up(f.view[0][1], f.view[1][1], f.view[2][1]);
    Vec3 origin = o->position();
    // Fast at first, then slowing: halfway through, the puffs have covered 0.75 of their way.
    float ease = 1 - (1 - t) * (1 - t);
    for (int i = 0; i < 12; ++i) {
        // Each puff turns about 137.5 degrees from the previous one, which spreads them round the
        // circle without lining up.
        float a = float(i) * 2.39996f;
        Vec3 dir(std::cos(a), 0.6f + 0.4f * std::sin(float(i) * 1.7f), std::sin(a));
        Vec3 p = origin + dir * (0.15f + 1.1f * ease) + Vec3(0, 0.5f * t, 0);
        float r = 0.08f + 0.16f * (1 - t);
        Vec4 col = ps->color;
        col.w *= (1 - t);
        Vec3 c[4] = {p - right * r - up * r, p + right * r - up * r, p + right * r + up * r,
                     p - right * r + up * r};
        emit(f.worldUI, c, Vec4(0, 0, 1, 1), Vec2(2 * r), col,
             Vec4(encodeKind(UIKind::Shape, 0), float(int(ShapeId::Circle)), 1, 0));
    }
}

// Draws a sprite name as an icon or a shape. Invisible colours, empty rectangles and fills at zero
// add no vertices. With fill 0 the amount is ignored and the whole image shows.
void FrameBuilder::addImage(std::vector<UIVertex>& out, const std::string& sprite, Vec2 mn, Vec2 mx,
                            Vec4 color, int fill, float amount, const Mat4* world, float pxScale,
                            bool shadow) {
    if (color.w <= 0.001f) return;
    Vec2 sz = mx - mn;
    if (sz.x <= 0 || sz.y <= 0) return;
    amount = fill ? std::clamp(amount, 0.0f, 1.0f) : 1.0f;
    if (fill && amount <= 0) return;
    Vec3 c[4];
    if (sprite.rfind("icon:", 0) == 0 && icons_) {
        static const std::map<std::string, std::string> aliases = {
            {"hamburger", "burger"}, {"kfc", "chicken"}, {"friedchicken", "chicken"},
            {"supply", "supplybox"}, {"cash", "money"},  {"bill", "money"},
            {"vip", "crown"},        {"staff", "bot"},   {"speed", "bolt"},
            {"capacity", "up"},      {"time", "clock"}};
        std::string name = sprite.substr(5);
        if (auto it = aliases.find(name); it != aliases.end()) name = it->second;
        // A name the atlas lacks falls through to the shape code, where it becomes a rounded box
        // instead of vanishing.
        if (icons_->has(name)) {
            // Icons keep their square shape inside the rectangle.
            float s = std::min(sz.x, sz.y);
            Vec2 mid = (mn + mx) * 0.5f;
            corners2D(mid - Vec2(s * 0.5f), mid + Vec2(s * 0.5f), world, c);
            emit(out, c, icons_->uv.at(name), Vec2(s), color,
                 Vec4(encodeKind(UIKind::Icon, fill), 0, amount, 0));
            return;
        }
    }
    ShapeId shape = ShapeId::Rounded;
    spriteShape(sprite, shape);
    float radius = shape == ShapeId::Rounded ? std::min(sz.x, sz.y) * 0.28f : 0;
    // The lip is left out for world or turned images, faint colours, partial fills and small
    // shapes, the limit being 24 units times pxScale.
    if (shadow && !world && (shape == ShapeId::Rounded || shape == ShapeId::Circle) && color.w > 0.6f &&
        std::min(sz.x, sz.y) > 24 * pxScale && fill == 0) {
        // A darker lip under raised shapes, the usual look of mobile game buttons.
        Vec2 off(0, -std::max(3.0f, sz.y * 0.06f));
        // Emitted before the shape itself, which then covers all but the strip below. A button 100
        // high shows a strip of 6.
        corners2D(mn + off, mx + off, nullptr, c);
        Vec4 sc(Vec3(color) * 0.55f, color.w * 0.9f);
        emit(out, c, Vec4(0, 0, 1, 1), sz, sc,
             Vec4(encodeKind(UIKind::Shape, 0), float(int(shape)), 1, radius));
    }
    corners2D(mn, mx, world, c);
    emit(out, c, Vec4(0, 0, 1, 1), sz, color,
         Vec4(encodeKind(UIKind::Shape, fill), float(int(shape)), amount, radius));
}

// Lays out text centred vertically in the rectangle. Layout is done in untransformed units; then
// world, if given, places the glyphs, otherwise xf does.
void FrameBuilder::addText(std::vector<UIVertex>& out, const std::string& text, float px, Vec2 mn, Vec2 mx,
                           int align, const Vec4& color, bool outline, const Mat4* world, Affine xf,
                           Frame& f) {
    if (text.empty() || px <= 0.5f) return;
    TextRun run{text, xf.apply(mn), xf.apply(mx), world != nullptr};
    // Recorded before the font and alpha checks, so texts lists strings even when no glyph can be
    // drawn.
    f.texts.push_back(run);
    if (!font_ || !font_->loaded() || color.w <= 0.001f) return;
    float width = mx.x - mn.x;
    // A rectangle no wider than the text size does not wrap, so text without a real box stays on
    // one line. The 2 percent slack keeps a line that just fits from breaking through rounding.
    auto lines = width > px ? font_->wrap(text, px, width * 1.02f) : std::vector<std::string>{text};
    float lh = font_->lineHeight(px);
    float cy = (mn.y + mx.y) * 0.5f;
    // y grows upwards, so lines run down from here: two lines of height 20 around 100 start at
    // 120.
    float top = cy + lh * float(lines.size()) * 0.5f;
    // The ascent of capitals sits a little below the font's ascent; nudge so text looks centred.
    float baseline = top - font_->ascent(px) + px * 0.06f;
    std::vector<Font::Quad> quads;
    for (const auto& line : lines) {
        float lw = font_->measure(line, px);
        float x = align == 0 ? mn.x : align == 2 ? mx.x - lw : (mn.x + mx.x - lw) * 0.5f;
        quads.clear();
        font_->layoutLine(line, px, Vec2(x, baseline), quads);
        for (auto& q : quads) {
            Vec3 c[4];
            if (world) {
                corners2D(q.min, q.max, world, c);
            } else {
                corners2D(xf.apply(q.min), xf.apply(q.max), nullptr, c);
            }
            emit(out, c, Vec4(q.uvMin, q.uvMax), q.max - q.min, color,
                 Vec4(encodeKind(UIKind::Text, 0), 0, 1, outline ? 1.0f : 0.0f));
        }
        baseline -= lh;
    }
}

// Walks a canvas tree, adding each parent before its children so that they paint over it. An
// inactive object hides its whole branch; xf and notice pass down to the children.
void FrameBuilder::addScreenElement(Object* o, Affine xf, Frame& f, bool notice) {
    if (!o->activeSelf()) return;
    notice = notice || o->GetComponent<HandFullImageMove>();
    auto* r = o->GetComponent<eng::UIRect>();
    auto* canvas = r ? r->canvas() : nullptr;
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    Vec2 mn(o->position()), sz(0);
    if (r) {
        mn = r->screenMin();
        sz = r->screenSize();
        // The rectangle's real height over its design height replaces the canvas factor, so font
        // sizes follow whatever scaling the rectangle got.
        if (r->size.y > 0) scale = sz.y / r->size.y;
    }
    Vec2 mx = mn + sz;
    auto* button = o->GetComponent<eng::Button>();
    if (button && button->enabled()) {
        // A press shrinks the button to 0.9 and lets it grow back within 0.18 s; after 0.09 s it
        // is at 0.95.
        float ago = button->pressedAgo();
        if (ago >= 0 && ago < 0.18f) {
            float s = 0.9f + 0.1f * (ago / 0.18f);
            Vec2 c = (mn + mx) * 0.5f;
            // The offset keeps the button's centre in place while it scales. Children get the same
            // transform, so the label shrinks with its button.
            xf = Affine{xf.s * s, c * (1 - s) * xf.s + xf.t};
        }
    }
    if (auto* img = o->GetComponent<eng::Image>(); img && img->enabled()) {
        Vec4 col = notice ? noticeBacking(img->color) : img->color;
        if (button && !button->interactable) col = Vec4(Vec3(col) * 0.62f, col.w * 0.9f);
        // Turned images (tutorial arrows and the like) spin about their pivot.
        float turn = o->eulerAngles().z;
        // Both ends of the circle count as unturned, so an angle like 359.995 takes the plain
        // path, which can also draw the lip.
        if (std::abs(turn) > 0.01f && std::abs(turn - 360) > 0.01f) {
            Vec2 pivot = xf.apply(Vec2(o->position()));
            // The rectangle is passed already transformed by xf, so the pivot has to be too, or
            // the image would drift while a button is pressed.
            Mat4 m = glm::translate(Mat4(1), Vec3(pivot, 0)) *
                     glm::rotate(Mat4(1), turn * eng::kDeg2Rad, Vec3(0, 0, 1)) *
                     glm::translate(Mat4(1), Vec3(-pivot, 0));
            addImage(f.screenUI, img->sprite, xf.apply(mn), xf.apply(mx), col, int(img->fillMethod),
                     img->fillAmount, &m, scale * xf.s, false);
        } else {
            addImage(f.screenUI, img->sprite, xf.apply(mn), xf.apply(mx), col, int(img->fillMethod),
                     img->fillAmount, nullptr, scale * xf.s, true);
        }
    }
    // The size leaves out xf.s because addText applies xf to the finished glyphs; including it
    // here would scale the text twice.
    if (auto* t = o->GetComponent<eng::Text>(); t && t->enabled())
        addText(f.screenUI, t->text, t->fontSize * scale, mn, mx, int(t->alignment),
                notice ? noticeText(t->color) : t->color, t->outline || notice, nullptr, xf, f);
    for (int i = 0; i < o->childCount(); ++i) addScreenElement(o->child(i), xf, f, notice);
}

// The world counterpart of addScreenElement: each object's own matrix places its quads, so no
// transform is passed down, just the label's alpha and the notice flag.
void FrameBuilder::addWorldElement(Object* o, Frame& f, std::vector<UIVertex>& out, float alpha,
                                   bool notice) {
    if (!o->activeSelf()) return;
    notice = notice || o->GetComponent<HandFullImageMove>();
    auto faded = [alpha](Vec4 c) { return Vec4(Vec3(c), c.w * alpha); };
    Mat4 m = o->localToWorld();
    Vec2 mn(0), mx(0);
    if (auto* r = o->GetComponent<eng::UIRect>()) {
        // Puts the pivot at the local origin: a 2 by 1 rectangle with pivot 0.5, 0.5 runs from -1,
        // -0.5 to 1, 0.5. Without a rectangle the box stays empty, so images are dropped while
        // text still centres on the object.
        mn = -r->pivot * r->size;
        mx = mn + r->size;
    }
    if (auto* img = o->GetComponent<eng::Image>(); img && img->enabled())
        addImage(out, img->sprite, mn, mx, faded(notice ? noticeBacking(img->color) : img->color),
                 int(img->fillMethod), img->fillAmount, &m, 1, false);
    if (auto* t = o->GetComponent<eng::Text>(); t && t->enabled())
        addText(out, t->text, t->fontSize, mn, mx, int(t->alignment),
                faded(notice ? noticeText(t->color) : t->color), t->outline || notice, &m, Affine{}, f);
    for (int i = 0; i < o->childCount(); ++i) addWorldElement(o->child(i), f, out, alpha, notice);
}

// If the font fails to load, the builder gets null: widths are then estimated and no glyphs are
// drawn. Members are initialised in declaration order, whatever the order here, so meshes, font
// and icons need to be declared before builder.
FrameKit::FrameKit()
    : icons(buildIconAtlas()), builder(meshes, font.load(Font::defaultPath()) ? &font : nullptr, &icons) {}

}  // namespace mc::render
