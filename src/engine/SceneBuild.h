#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Content;
class World;

// How much of a staged scene build one slice does. Counted in content (objects, components), never in
// time: a change then takes the same number of frames on every machine, and replays hash the same.
// The sizes keep a slice of the staff demo near 0.4 ms natively (bench/scene_change_bench.cpp), and its
// change to a dozen frames. Reading the file and the scene checks are a slice each, whatever the scene.
struct BuildSlice {
    // Objects built per slice. Slices fall between root objects, so a root larger than this is built whole.
    std::size_t objects = 128;
    // Components whose fields are read, or whose fields are checked, per slice.
    std::size_t fieldJobs = 256;
    // Everything in one slice: start-up, tests and the folder check.
    static BuildSlice whole() { return {std::size_t(-1), std::size_t(-1)}; }
};

// A scene built a slice at a time into a world of its own, which is current only inside step(): the world
// that was current before is current again after each slice, so another world can keep running between
// them. The world is `building` (no hooks run, nothing is live) until the build is done and activated.
class SceneBuild {
public:
    // With `problems`, as Content::check wants them: the components' and the scene checks' problems are
    // gathered there instead of the first one being thrown.
    SceneBuild(Content& content, World& world, std::string name,
               std::vector<std::string>* problems = nullptr);
    // A build dropped before activate() takes its half-built objects with it, without hooks.
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Does the next slice of work; true once the scene is built and checked. Throws ContentError, after
    // which the half-built objects are gone and the build is over.
    bool step(const BuildSlice& slice = {});
    bool done() const;
    // The share of the work done, rising with each slice; 1 once done.
    float progress() const;
    // Creation and enable hooks of the root objects, in file order: the scene comes alive. Once, when done.
    void activate();
    World& world();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace eng
