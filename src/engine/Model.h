#pragma once
#include <functional>
#include <optional>

#include "engine/Component.h"
#include "engine/Physics.h"

namespace eng {

// What the renderer draws for an object: a named procedural mesh, tinted, scaled by the transform.
class Model : public Component {
    ENG_COMPONENT(Model)
public:
    std::string mesh = "box";
    Vec4 color{1, 1, 1, 1};
    Vec3 offset{0, 0, 0};
    bool shadow = true;
    void reflect(FieldIO& io) override;

    // The drawn mesh's box in the object's own space (before its scale), offset included. The meshes are
    // the renderer's, so it supplies their bounds; without it, or for a mesh it does not know, a unit box.
    Aabb localBounds() const;
    // The size of the drawn box in the world along x, y and z (its local box times the lossy scale).
    Vec3 renderedSize() const;
    using BoundsProvider = std::function<std::optional<Aabb>(const std::string& mesh)>;
    static void setBoundsProvider(BoundsProvider provider);
};

// A burst of puffs the renderer draws while playing.
class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    float duration = 1;
    Vec4 color{1, 1, 1, 1};
    bool playOnAwake = false;
    void Play();
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float playTime() const { return t_; }
    void Awake() override;
    void Update() override;
    void reflect(FieldIO& io) override;

private:
    bool playing_ = false;
    float t_ = 0;
};

}  // namespace eng
