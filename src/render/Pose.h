#pragma once
#include <string>

#include "render/Mesh.h"

namespace mc::render {

// What a character's animator says this frame.
struct PoseInput {
    std::string state;         // "walk", "idle", "sit", "eat", "Idle", or empty
    float stateTime = 0;       // seconds in the state
    float moveSpeed = 1;       // the "MoveSpeed" float: scales the walk cycle
    float carry = 0;           // holding the stack, 0 to 1: arms level under it
    float walkPhase = 0;       // radians of the walk cycle, accumulated by the caller
    bool stackBehind = false;  // the carried stack rides on the back: the arms reach back under it
};

// Bone matrices in model space for a rigged mesh; identity for static ones.
void computePose(const MeshData& mesh, const PoseInput& in, eng::Mat4 bones[kBoneCount]);

// Walk-cycle frequency in radians per second at MoveSpeed 1.
constexpr float kWalkRate = 11.0f;

}  // namespace mc::render
