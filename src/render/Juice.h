#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/World.h"

namespace mc::render {

// What the renderer adds on top of the world to make moments read: floating money amounts, bursts where
// something was unlocked or bought, lit floor pads, a swaying carry stack, the first-move hint, labels
// that step aside from the cook. None of it touches the world.
//
// Effects run on their own clock, advanced by the real time of each game step seen. A paused game takes
// no steps, so everything holds where it was (popups stay up, bursts stop mid-flight) until play resumes.
class Juice {
public:
    static constexpr float kPopupLife = 0.8f;     // a money label's rise and fade
    static constexpr float kMergeWindow = 0.35f;  // money cues this close in time and place add up
    static constexpr float kMergeRadius = 0.6f;
    static constexpr float kBurstLife = 0.6f;
    static constexpr float kPopLife = 0.4f;       // the hire ring
    static constexpr float kHintDistance = 1.0f;  // walked this far, the cook knows how to move
    static constexpr float kHintFade = 0.4f;
    static constexpr float kLabelDimmed = 0.25f;  // opacity of a label over the cook
    static constexpr size_t kMaxEffects = 64;

    struct Popup {
        eng::Vec3 pos{0};
        float sum = 0;
        float born = 0;  // the rise starts here; a merge moves it a little later
        float last = 0;  // the latest cue added
    };
    enum class BurstKind { Unlock, Upgrade, Hire };
    struct Burst {
        eng::Vec3 pos{0};
        BurstKind kind = BurstKind::Unlock;
        float born = 0;
        float life() const { return kind == BurstKind::Hire ? kPopLife : kBurstLife; }
    };

    // The cues of one step. Call after every step; a step seen twice is taken once, so build() may
    // call it too and catch the last step when the front-end did not.
    void takeCues(const eng::World& w);
    // Drops what has run its course; build() calls it each frame.
    void expire();

    float clock() const { return clock_; }
    const std::vector<Popup>& popups() const { return popups_; }
    const std::vector<Burst>& bursts() const { return bursts_; }
    size_t effectCount() const { return popups_.size() + bursts_.size(); }

    // Once the cook has walked, the hint is never shown again by this builder; the front-end may keep
    // the answer across runs and hand it back.
    bool moveHintDone() const { return hintDone_; }
    void setMoveHintDone(bool done) {
        hintDone_ = done;
        if (done) hintAlpha_ = 0;
    }
    float moveHintAlpha() const { return hintAlpha_; }

    // The drawn lean of a carrier's stack, in degrees (positive leans towards the carrier's right).
    float stackLean(eng::ObjectId carrier) const;

private:
    friend class FrameBuilder;
    void resetWorld(std::uint64_t serial);
    void addMoney(const eng::Vec3& pos, float value);
    void addBurst(const eng::Vec3& pos, BurstKind kind);
    // Time since the last build, on the effects' clock.
    float frameDelta();
    void updateHint(bool tutorialRunning, const eng::Vec3* player, float dt);
    void trackWalk(const eng::Vec3& player);
    // The cook, by the handle kept from the last search.
    eng::Object* findPlayer(const eng::World& w);
    void updateSway(eng::ObjectId carrier, float yawDeg, float dt);
    static float ease(float current, float target, float rate, float dt);

    std::uint64_t serial_ = 0;
    std::uint64_t lastFrame_ = 0;
    float clock_ = 0, lastBuild_ = 0;
    std::vector<Popup> popups_;
    std::vector<Burst> bursts_;

    bool hintDone_ = false, hintOriginKnown_ = false;
    eng::Vec3 hintOrigin_{0};
    float hintAlpha_ = 0;

    struct Sway {
        float lastYaw = 0, angle = 0, velocity = 0;
        bool known = false;
        std::uint64_t seen = 0;
    };
    std::unordered_map<eng::ObjectId, Sway> sway_;
    std::unordered_map<eng::ObjectId, float> labelAlpha_;  // world canvases, 1 when clear of the cook
    std::unordered_map<eng::ObjectId, float> padGlow_;     // zones, 1 while the cook stands in one
    eng::ObjectId player_;
    std::uint64_t playerLookup_ = 0;  // frame of the last search by tag
    std::uint64_t builds_ = 0;
};

}  // namespace mc::render
