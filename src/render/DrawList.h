#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Model.h"
#include "engine/World.h"
#include "render/Font.h"
#include "render/Icons.h"
#include "render/Juice.h"
#include "render/Mesh.h"

namespace mc::render {

struct MeshDraw {
    const MeshData* mesh = nullptr;
    eng::Mat4 model{1};
    eng::Vec4 tint{1};
    int bones = -1;   // first of kBoneCount matrices in Frame::bones for a posed rig, else -1
    float depth = 0;  // distance from the camera, for sorting see-through models
    eng::ObjectId object;
    bool skinned() const { return bones >= 0; }
};

// Draws of one mesh next to each other in their list, drawn by one instanced call.
struct MeshBatch {
    const MeshData* mesh = nullptr;
    std::uint32_t first = 0, count = 0;
};

// One corner of a UI or decal triangle. The fragment shader draws shapes analytically from `local`
// (0..1 across the rectangle) and `size` (its extent in pixels), so rounded corners stay crisp.
struct UIVertex {
    eng::Vec3 pos;
    eng::Vec2 uv;
    eng::Vec2 local;
    eng::Vec2 size;
    eng::Vec4 color;
    eng::Vec4 params;  // kind, shape or fill method, fill amount, corner radius / outline
};

enum class UIKind : int { Shape = 0, Text = 1, Icon = 2 };
// RoundedRing is the rim of a Rounded: params.z is its width, in the units of `size`.
enum class ShapeId : int {
    Rect = 0,
    Rounded = 1,
    Circle = 2,
    Ring = 3,
    Arrow = 4,
    Blob = 5,
    RoundedRing = 6
};

// WCAG relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
float relativeLuminance(const eng::Vec3& srgb);
float contrastRatio(const eng::Vec3& a, const eng::Vec3& b);
// The game's notices (not enough money, hands full, upgrades): their backing deepened and their text
// brightened until the two differ by more than 7:1.
eng::Vec4 noticeBacking(const eng::Vec4& color);
eng::Vec4 noticeText(const eng::Vec4& color);

// How far above the floor the zone pads and floor rings lie: over the mats the scenes draw.
constexpr float kPadLift = 0.05f;

// A text as it was laid out, for tests and the browser hook.
struct TextRun {
    std::string text;
    eng::Vec2 min, max;
    bool world = false;
};

// Everything one frame draws, in draw order per list. Built from the world without any GL.
struct Frame {
    int width = 0, height = 0;
    eng::Vec4 clear{0.55f, 0.78f, 0.93f, 1};
    bool hasCamera = false;
    eng::Mat4 view{1}, proj{1}, viewProj{1};
    eng::Vec3 cameraPos{0};
    eng::Vec3 lightDir =
        glm::normalize(eng::Vec3(-0.4f, 1.0f, -0.65f));  // towards the light: above, front left
    std::vector<UIVertex> background;                    // the sky behind everything, screen pixels
    std::vector<MeshDraw> opaque, transparent;           // opaque grouped by mesh, see-through back to front
    std::vector<MeshBatch> opaqueBatches, transparentBatches;
    std::vector<eng::Mat4> bones;    // the posed rigs' limbs, kBoneCount per skinned draw
    std::vector<UIVertex> decals;    // blob shadows on the ground
    std::vector<UIVertex> worldUI;   // world-space canvases and particles, back to front
    std::vector<UIVertex> screenUI;  // screen pixels, bottom-left origin
    std::vector<TextRun> texts;
    void clearLists();
    const eng::Mat4* bonesOf(const MeshDraw& d) const {
        return d.skinned() ? &bones[size_t(d.bones)] : nullptr;
    }
    // What GLRenderer issues for this frame.
    std::uint64_t drawCalls() const;
    std::uint64_t triangles() const;
};

// Turns the engine's world into a Frame. Keeps a little state between frames (walk-cycle phases), so
// use one builder per view.
class FrameBuilder {
public:
    FrameBuilder(MeshLibrary& meshes, const Font* font, const IconAtlas* icons)
        : meshes_(meshes), font_(font), icons_(icons) {}
    // Also fills the world's profile: the time spent here, and the draw calls and triangles of the frame.
    void build(eng::World& world, Frame& out);
    // Characters whose walk cycle is being followed; only the last world's are kept.
    size_t walksTracked() const { return phases_.size(); }
    // The floating on-screen joystick, drawn over everything.
    static void addJoystick(Frame& f, eng::Vec2 base, eng::Vec2 knob, float radius, float alpha);
    // A one-line notice at the top centre of the screen, over everything, at `alpha` opacity.
    // Row 0 is the top of the screen; later rows sit below it, for two notices at once.
    // Below `top` (pixels from the bottom; the screen's top when negative), under the HUD's row. Returns
    // where a banner under this one starts (`top` when nothing is drawn), a two-line one included.
    float addBanner(Frame& f, const std::string& text, float alpha, int row = 0, float top = -1);

    // The game's cues of one step, for the effects drawn by the next build(). Call after every step: a
    // frame that ran several steps would otherwise show only the last one's. build() takes the last step's
    // itself when this was not called.
    void takeCues(const eng::World& w) { juice_.takeCues(w); }
    const Juice& juice() const { return juice_; }
    // Whether the cook has walked since the move hint was first due; a front-end may keep it across runs.
    bool moveHintDone() const { return juice_.moveHintDone(); }
    void setMoveHintDone(bool done) { juice_.setMoveHintDone(done); }

    // A line of text in screen pixels (y up), over the frame's UI: align 0 left, 1 centre, 2 right.
    void addScreenText(Frame& f, const std::string& text, float px, eng::Vec2 mn, eng::Vec2 mx, int align,
                       const eng::Vec4& color, bool outline = false);
    float measureText(const std::string& text, float px) const;

    // UI helpers, in pixels (y up). Also used by the front-ends for their own overlays.
    static void quad(std::vector<UIVertex>& out, eng::Vec2 mn, eng::Vec2 mx, const eng::Vec4& color,
                     ShapeId shape, float radius = 0, int fill = 0, float amount = 1);

private:
    void addModel(eng::World& w, eng::Model& m, Frame& f);
    void addParticles(eng::ParticleSystem& ps, Frame& f);
    void batch(Frame& f);
    void addCanvas(eng::Object* canvasObject, Frame& f);
    struct Affine {
        float s = 1;
        eng::Vec2 t{0};
        eng::Vec2 apply(eng::Vec2 p) const { return p * s + t; }
    };
    void addScreenElement(eng::Object* o, Affine xf, Frame& f, bool notice = false);
    void addWorldElement(eng::Object* o, Frame& f, std::vector<UIVertex>& out, float alpha = 1,
                         bool notice = false);

    // The effects, in Juice.cpp.
    eng::Object* findPlayer(eng::World& w);
    void prepareSway(eng::World& w, float dt);
    void leanCarried(eng::Object* o, eng::Mat4& model) const;
    void addPads(eng::World& w, Frame& f, eng::Object* player, float dt);
    void addPopups(Frame& f);
    void addBursts(Frame& f);
    void addMoveHint(eng::World& w, Frame& f, eng::Object* player, float dt);
    void locatePlayer(const Frame& f, eng::Object* player);
    float labelAlpha(eng::Object* canvas, const Frame& f, eng::Object* player, float dt);
    void addText(std::vector<UIVertex>& out, const std::string& text, float px, eng::Vec2 mn, eng::Vec2 mx,
                 int align, const eng::Vec4& color, bool outline, const eng::Mat4* world, Affine xf,
                 Frame& f);
    void addImage(std::vector<UIVertex>& out, const std::string& sprite, eng::Vec2 mn, eng::Vec2 mx,
                  eng::Vec4 color, int fill, float amount, const eng::Mat4* world, float pxScale,
                  bool shadow);

    MeshLibrary& meshes_;
    const Font* font_;
    const IconAtlas* icons_;
    struct Phase {
        float phase = 0;
        float lastTime = -1;
        float carry = 0;  // eased towards holding the stack or not
    };
    std::unordered_map<eng::ObjectId, Phase> phases_;
    std::uint64_t lastWorld_ = 0;  // serial of the world the phases belong to
    std::vector<MeshDraw> scratch_;

    Juice juice_;
    struct Lean {
        eng::Object* root;  // the carrier's stack places hang under it
        eng::Vec3 pivot;    // the bottom of the stack
        eng::Vec3 axis;     // the carrier's forward: the stack rolls sideways about it
        float degrees;
    };
    std::vector<Lean> leans_;
    std::vector<std::pair<float, eng::Object*>> byDepth_;
    std::vector<eng::Object*> screenCanvases_, worldCanvases_;
    bool playerOnScreen_ = false;
    eng::Vec2 playerMin_{0}, playerMax_{0};
};

// A builder with what it draws with: the meshes, the default font (where the machine has it) and the icons,
// for the programs that draw a world without a game loop (shots, benchmarks).
struct FrameKit {
    MeshLibrary meshes;
    Font font;
    IconAtlas icons;
    FrameBuilder builder;
    FrameKit();
};

}  // namespace mc::render
