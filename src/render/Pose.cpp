/*
 * Turns an animator's state, its clock and the walk phase into one matrix per bone. Angles in
 * degrees are first chosen for the state, then blended toward the carrying pose, and last composed
 * from parent to child: head and arms follow the body, legs follow the hips, and each shin follows
 * its leg. Nothing is kept between calls, so the same input gives the same pose.
 */
#include "render/Pose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace mc::render {

using eng::Mat4;
using eng::Vec3;

namespace {
// Moves the pivot to the origin, turns and moves back. The matrices apply right to left, so the
// pitch about x comes before the roll about z.
Mat4 about(const Vec3& pivot, float pitchDeg, float rollDeg = 0) {
    Mat4 r = glm::rotate(Mat4(1), pitchDeg * eng::kDeg2Rad, Vec3(1, 0, 0));
    if (rollDeg != 0) r = glm::rotate(Mat4(1), rollDeg * eng::kDeg2Rad, Vec3(0, 0, 1)) * r;
    return glm::translate(Mat4(1), pivot) * r * glm::translate(Mat4(1), -pivot);
}
}  // namespace

void computePose(const MeshData& m, const PoseInput& in, Mat4 bones[kBoneCount]) {
    for (int i = 0; i < kBoneCount; ++i) bones[i] = Mat4(1);
    if (m.rig == RigKind::None) return;

    const bool walking = in.state == "walk";
    const bool sitting = in.state == "sit" || in.state == "eat";
    const float t = in.stateTime;
    // Negative pitch swings a hanging limb forward (+z).
    float swing =
        walking ? std::sin(in.walkPhase) * 38.0f * std::clamp(0.55f + 0.45f * in.moveSpeed, 0.4f, 1.2f) : 0;
    float bob = walking ? std::abs(std::cos(in.walkPhase)) * 0.05f : std::sin(t * 2.2f) * 0.008f;
    float lean = walking ? 6.0f : 0.0f;
    float legL = -swing, legR = swing;
    // Knees bend as a leg swings back, and a little at the front of the stride.
    float kneeL = walking ? std::max(0.0f, legL) * 0.9f + 8 : 0,
          kneeR = walking ? std::max(0.0f, legR) * 0.9f + 8 : 0;
    float armL = swing * 0.8f, armR = -swing * 0.8f;
    float armRollL = -4, armRollR = 4;
    Vec3 lower(0);

    // Replaces the standing angles chosen above. Knees at +88 cancel legs at -88, so the shins
    // hang upright from level thighs.
    if (sitting) {
        lower = Vec3(0, -0.16f, 0);
        legL = legR = -88;
        kneeL = kneeR = 88;
        armL = armR = -35;
        bob = 0;
        lean = -4;
        if (in.state == "eat") {
            float s = 0.5f + 0.5f * std::sin(t * 6.5f);
            armR = -115 - 35 * s;
            armL = -55;
            lean = 4 + 3 * s;
        }
    } else if (!walking) {
        // Idle: breathe and let the arms sway a little.
        float sway = std::sin(t * 1.7f) * 3.0f;
        armL = sway;
        armR = -sway;
    }

    // Carrying: arms held level under the stack, in front or behind, still swaying slightly with the walk.
    float c = std::clamp(in.carry, 0.0f, 1.0f);
    float hold = in.stackBehind ? 84 : -78;
    // Carry 0 keeps the state's angle and 1 replaces it. A seated arm at -35 with hold -78 and
    // carry 0.5 ends at -56.5.
    armL = armL + (hold + swing * 0.12f - armL) * c;
    armR = armR + (hold - swing * 0.12f - armR) * c;
    armRollL *= 1 - c;
    armRollR *= 1 - c;

    Mat4 body = glm::translate(Mat4(1), lower + Vec3(0, bob, 0)) * about(m.pivots[kBody], lean);
    bones[kBody] = body;
    float nod =
        in.state == "eat" ? std::sin(t * 6.5f) * 4 : (walking ? std::sin(in.walkPhase * 2) * 1.5f : 0);
    bones[kHead] = body * about(m.pivots[kHead], nod);
    bones[kArmL] = body * about(m.pivots[kArmL], armL, armRollL);
    bones[kArmR] = body * about(m.pivots[kArmR], armR, armRollR);
    // The hips take the seated drop but neither bob nor lean, so the feet don't bounce with the
    // trunk.
    Mat4 hips = glm::translate(Mat4(1), lower);
    bones[kLegL] = hips * about(m.pivots[kLegL], legL);
    bones[kLegR] = hips * about(m.pivots[kLegR], legR);
    bones[kShinL] = bones[kLegL] * about(m.pivots[kShinL], kneeL);
    bones[kShinR] = bones[kLegR] * about(m.pivots[kShinR], kneeR);
}

}  // namespace mc::render
