#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ModelFile.h"

namespace mc::render {

// One vertex of a procedural model. `color.a` is how much of the object's tint it takes (0 keeps its own
// colour, as skin and eyes do; 1 multiplies by the tint); `bone` picks the limb it moves with.
struct Vertex {
    eng::Vec3 pos;
    eng::Vec3 normal;
    eng::Vec4 color;
    float bone = 0;
};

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
    // Only some faces of a box (bit i: top, bottom, +z, -z, +x, -x).
    void box(const eng::Vec3& center, const eng::Vec3& size, float yawDeg, unsigned faces);
    // Box narrowing from the bottom size to the top size (tapered torsos, lamp shades).
    void taperedBox(const eng::Vec3& bottomCenter, const eng::Vec2& bottomSize, const eng::Vec2& topSize,
                    float height);
    // Upright cylinder from its bottom centre; radiusTop differs for cones.
    void cylinder(const eng::Vec3& bottomCenter, float radius, float height, int segments = 12,
                  float radiusTop = -1, bool caps = true);
    // Cylinders along x and z (sausages, wheels), from their centre.
    void cylinderX(const eng::Vec3& center, float radius, float length, int segments = 12);
    void cylinderZ(const eng::Vec3& center, float radius, float length, int segments = 12);
    void sphere(const eng::Vec3& center, const eng::Vec3& radii, int rings = 6, int segments = 10);
    // Flat disc or ring on the plane y = height.
    void disc(const eng::Vec3& center, float radius, int segments = 24, float innerRadius = 0);
    // Squares of about one metre in two alternating colours on the plane y = center.y, so that motion
    // across a floor reads.
    void tiles(const eng::Vec3& center, const eng::Vec2& size, const eng::Vec3& a, const eng::Vec3& b);

private:
    void push(const eng::Vec3& p, const eng::Vec3& n);
    MeshData& m_;
    eng::Vec3 color_{1, 1, 1};
    float tint_ = 1;
    int bone_ = kRoot;
};

// The meshes of the content's model files, built on first use. A model that fits its collider gets one
// mesh per collider size; one with variants, one per look.
class MeshLibrary {
public:
    // The models of the shared content folder.
    MeshLibrary();
    explicit MeshLibrary(std::string modelDir);
    // The model a Model component names. Names without a file draw as the fitted "box"; a broken file is
    // logged once and drawn as that box too.
    const ModelDesc& model(const std::string& name);
    // The mesh of a model, for the collider size of a fitted model and a look from variantFor(). Meshes are
    // kept for the library's life (the renderer keeps their buffers); once they hold kMaxCachedMeshVertices,
    // a fitted model of a size not seen yet gets its unit-size mesh and `stretch` is set to the size to
    // scale it by, so that a scene of thousands of differently sized floors cannot exhaust memory.
    const MeshData& get(const std::string& name, const eng::Vec3& size = eng::Vec3(1), int variant = -1,
                        eng::Vec3* stretch = nullptr);
    size_t size() const { return meshes_.size(); }
    size_t vertices() const { return vertices_; }

private:
    ModelFiles files_;
    std::map<std::string, const ModelDesc*> models_;
    std::map<std::string, std::unique_ptr<MeshData>> meshes_;
    size_t vertices_ = 0;
};

// The triangles of a model: `size` is the collider size for fitted models, `variant` a look or -1.
std::unique_ptr<MeshData> buildMesh(const ModelDesc& model, const eng::Vec3& size, int variant);

// A crate fitted to its collider, for names without a model file when the content has no "box".
const ModelDesc& fallbackBox();

}  // namespace mc::render
