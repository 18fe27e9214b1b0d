#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Reflect.h"

// What a model file (content/models/NAME.json) says: plain data, no geometry and no GL, so that the
// headless `check-content` can read and check it. It lives in the engine for that reason; its namespace
// is the renderer's, whose meshes and poses are built from it.
namespace mc::render {

// The limbs a character rig moves. Static models use only kRoot.
enum Bone : int { kRoot = 0, kBody, kHead, kArmL, kArmR, kLegL, kLegR, kShinL, kShinR, kBoneCount };

enum class RigKind { None, Human, Bot };

// A point or extent that may follow the collider a model is fitted to: fit * collider size + add.
struct Fitted3 {
    eng::Vec3 fit{0}, add{0};
    eng::Vec3 at(const eng::Vec3& size) const { return fit * size + add; }
};

// A colour given in the file, or the name of a palette entry that variants may change.
struct PartColor {
    eng::Vec3 rgb{1};
    std::string slot;
};

enum class Shape { Box, TaperedBox, Cylinder, CylinderX, CylinderZ, Sphere, Disc, Tri, Quad, Tiles };

// One primitive of a model. Which fields count depends on the shape; see parseModel for the file keys.
struct ModelPart {
    Shape shape = Shape::Box;
    Fitted3 center;  // box, sphere, cylinderX/Z, disc, tiles: centre; cylinder, taperedBox: bottom centre
    Fitted3 size;    // box, tiles: full size; sphere: radii
    eng::Vec2 bottom{1}, top{1};  // taperedBox: sizes in x and z
    float height = 1, radius = 0.5f, radiusTop = -1, length = 1, inner = 0, yaw = 0;
    int segments = 12, rings = 6;
    bool caps = true;
    unsigned faces = 0x3f;        // box: top, bottom, +z, -z, +x, -x
    std::vector<Fitted3> points;  // tri, quad
    PartColor color, color2;      // tiles alternate between the two
    float tint = 1;               // how much of the object's colour the part takes
    int bone = kRoot;
};

// Little motions the renderer adds on top of the object's transform; speeds in radians per second.
struct ModelMotion {
    bool bob = false;
    float bobAmplitude = 0, bobSpeed = 0, bobBase = 0;
    bool spin = false;
    float spinSpeed = 0;
    eng::Vec3 spinAxis{0, 1, 0};
};

struct ModelDesc {
    std::string name, file;
    RigKind rig = RigKind::None;
    eng::Vec3 pivots[kBoneCount] = {};
    // Sized by the object's box collider (floors, walls, crates) instead of by its own numbers.
    bool fitsCollider = false;
    float footprint = 0.5f;      // radius of the blob shadow
    bool footprintFits = false;  // footprint * the collider's larger ground extent
    float yaw = 0;               // the whole model turned about y, in degrees
    ModelMotion motion;
    std::map<std::string, eng::Vec3> palette;
    std::vector<std::map<std::string, eng::Vec3>> variants;
    std::vector<int> variantMesh;  // per variant, the first one that looks the same (shares its mesh)
    std::vector<ModelPart> parts;

    eng::Vec3 colorOf(const PartColor& c, int variant) const;
    // The box the parts fill in the model's space, for a model fitted to a unit collider.
    eng::Vec3 boundsMin() const, boundsMax() const;
    // The look of an object, stable for it: -1 for models without variants.
    int variantFor(std::uint32_t objectSerial) const;
};

// Reads one model file's JSON on top of its base (null when it has none). Throws eng::ContentError
// naming the file and the field.
ModelDesc parseModel(const eng::json& j, const std::string& name, const std::string& file,
                     const ModelDesc* base);

// The model files of a folder, loaded on first use and merged with their bases.
class ModelFiles {
public:
    explicit ModelFiles(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }
    std::string fileOf(const std::string& name) const { return dir_ + "/" + name + ".json"; }
    bool exists(const std::string& name) const;
    // Throws eng::ContentError.
    const ModelDesc& get(const std::string& name);
    // Every file of the folder; the problems found.
    std::vector<std::string> check();

private:
    const ModelDesc& load(const std::string& name, std::set<std::string>& loading);
    std::string dir_;
    std::map<std::string, std::shared_ptr<const ModelDesc>> cache_;
};

// The content folder's model files, and the models its scenes and templates name.
std::vector<std::string> checkModels(const std::string& contentDir);

}  // namespace mc::render
