#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace mc::render {

// One vertex of a procedural model. `color.a` is how much of the object's tint it takes (0 keeps its own
// colour, as skin and eyes do; 1 multiplies by the tint); `bone` picks the limb it moves with.
struct Vertex {
    eng::Vec3 pos;
    eng::Vec3 normal;
    eng::Vec4 color;
    float bone = 0;
};

// The limbs a character rig moves. Static models use only kRoot.
enum Bone : int { kRoot = 0, kBody, kHead, kArmL, kArmR, kLegL, kLegR, kShinL, kShinR, kBoneCount };

enum class RigKind { None, Human, Bot };

struct MeshData {
    std::string key;
    std::vector<Vertex> vertices;  // triangle list
    RigKind rig = RigKind::None;
    // Joint of each bone in model space (shoulders, hips, knees, neck), used to pose limbs.
    eng::Vec3 pivots[kBoneCount] = {};
    eng::Vec3 boundsMin{0}, boundsMax{0};
    float footprint = 0.5f;  // radius of the blob shadow
};

// Builds triangle lists from a few primitives. Faces are flat shaded for the low-poly look, except
// spheres which are smooth.
class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& m) : m_(m) {}
    MeshBuilder& tint(float w) {
        tint_ = w;
        return *this;
    }
    MeshBuilder& bone(int b) {
        bone_ = b;
        return *this;
    }
    MeshBuilder& color(const eng::Vec3& c) {
        color_ = c;
        return *this;
    }
    MeshBuilder& color(unsigned rgb);

    void tri(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c);
    void quad(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d);
    // Axis-aligned box given by its centre and full size, optionally turned about y.
    void box(const eng::Vec3& center, const eng::Vec3& size, float yawDeg = 0);
    // Box narrowing from the bottom size to the top size (tapered torsos, lamp shades).
    void taperedBox(const eng::Vec3& bottomCenter, const eng::Vec2& bottomSize, const eng::Vec2& topSize,
                    float height);
    // Upright cylinder from its bottom centre; radiusTop differs for cones.
    void cylinder(const eng::Vec3& bottomCenter, float radius, float height, int segments = 12,
                  float radiusTop = -1, bool caps = true);
    // Cylinder along x (wheels, sausages).
    void cylinderX(const eng::Vec3& center, float radius, float length, int segments = 12);
    void sphere(const eng::Vec3& center, const eng::Vec3& radii, int rings = 6, int segments = 10);
    // Flat disc or ring on the plane y = height.
    void disc(const eng::Vec3& center, float radius, int segments = 24, float innerRadius = 0);

private:
    void push(const eng::Vec3& p, const eng::Vec3& n);
    MeshData& m_;
    eng::Vec3 color_{1, 1, 1};
    float tint_ = 1;
    int bone_ = kRoot;
};

// The procedural models by name. `size` is the extent for models that fit their collider ("floor",
// "wall", "box" and names it does not know); others ignore it.
class MeshLibrary {
public:
    // The model for a name; unknown names give a box.
    const MeshData& get(const std::string& name, const eng::Vec3& size = eng::Vec3(1));
    static bool fitsCollider(const std::string& name);
    static bool known(const std::string& name);
    size_t size() const { return meshes_.size(); }

private:
    std::map<std::string, std::unique_ptr<MeshData>> meshes_;
};

std::unique_ptr<MeshData> buildMesh(const std::string& name, const eng::Vec3& size);

}  // namespace mc::render
