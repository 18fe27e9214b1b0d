#pragma once
#include <cstddef>
#include <cstdint>

// Every limit that content (scene files, templates, model files) is held to, in one place. Loading refuses
// what is beyond them with a message naming the file, the object and the field and the limit; what the
// engine does at run time stays within those that bound work per frame. content/README.md lists them; keep
// the two in step. Each is several times what the game's own content uses (noted as "uses").
namespace eng::limits {

// ---- files
inline constexpr std::size_t kMaxSceneFileBytes = 4u << 20;     // 4 MiB; uses 32 KB
inline constexpr std::size_t kMaxTemplateFileBytes = 1u << 20;  // 1 MiB; uses 0.5 KB
inline constexpr std::size_t kMaxModelFileBytes = 1u << 20;     // 1 MiB; uses 3 KB
inline constexpr std::size_t kMaxBuildFileBytes = 64u << 10;    // 64 KiB
// Lists and objects inside one another in a JSON file. Refused while scanning, before any value is built,
// so that nothing recurses deeper than this afterwards (copies, comparisons and dumps of JSON do). Uses 14.
inline constexpr int kMaxJsonDepth = 64;
// Entries of one JSON list and members of one JSON object, also refused while scanning.
inline constexpr std::size_t kMaxJsonListEntries = 20000;
inline constexpr std::size_t kMaxJsonObjectMembers = 1000;

// ---- scenes and templates
// Objects one scene load or one template instance builds, the contents of templates included. Uses 90.
inline constexpr std::size_t kMaxObjectsPerLoad = 20000;
// Levels of children below a root object, through templates too. Uses 5.
inline constexpr int kMaxObjectDepth = 24;
// Templates built inside one another (an instance in a template that is an instance...). Uses 2.
inline constexpr int kMaxTemplateNesting = 16;
inline constexpr std::size_t kMaxComponentsPerObject = 64;  // uses 8
// Entries of one list field of a component (cook places, per-level tables, button calls). Uses 8.
inline constexpr std::size_t kMaxListEntries = 4096;
inline constexpr std::size_t kMaxCurveKeys = 256;  // uses 3
// Bytes of one text field (a UI text, a sprite name) and of a name, a tag or a path.
inline constexpr std::size_t kMaxTextBytes = 16u << 10;
inline constexpr std::size_t kMaxNameBytes = 256;
// Every number in a scene or template is finite and within this magnitude (positions, sizes, speeds,
// times), so that squares and sums of them stay finite in float.
inline constexpr double kMaxMagnitude = 1e6;
// Every whole number is within this magnitude, so that counters and sums of two stay inside 32 bits.
inline constexpr std::int64_t kMaxWholeNumber = 1000000000;

// ---- engine components
// Collider sizes and centres (per axis, before the object's scale) and the scene's world extent that
// grids are laid over.
inline constexpr float kMaxColliderSize = 10000;  // uses 26
// The navigation grid: cells in all (ceil(extent / cellSize) per axis, multiplied), cell size, agent
// radius and ray probe height. Uses 160 x 160.
inline constexpr std::int64_t kMaxNavCells = 512 * 512;
inline constexpr float kMinNavCellSize = 0.05f;
inline constexpr float kMaxNavCellSize = 10;
inline constexpr float kMaxNavAgentRadius = 10;
inline constexpr float kMaxNavProbeHeight = 1000;
// Overlapping pairs the trigger step keeps at once (thousands of triggers piled on one spot); pairs past it
// are not reported, and the log says so once.
inline constexpr std::size_t kMaxTriggerPairs = 65536;
// Cell entries the trigger step looks at in one frame (thousands of colliders crowded into one cell, all
// moving); past it the remaining moved colliders are tested in the next frame, their overlaps held meanwhile.
// The frame and walkers benchmarks of 10,000 colliders use at most 17,000 and 117,000 (the walkers' first
// frame, every collider new).
inline constexpr std::size_t kMaxTriggerVisitsPerFrame = 250000;

// Lines the debug log keeps, the latest ones (a hook that logs every frame of a long session); the rest
// are counted, and the echo gets them all.
inline constexpr std::size_t kMaxDebugLogLines = 10000;

// ---- model files
inline constexpr std::size_t kMaxModelParts = 512;          // uses 22
inline constexpr std::size_t kMaxModelPaletteEntries = 64;  // uses 3
inline constexpr std::size_t kMaxModelVariants = 256;       // uses 40
inline constexpr int kMaxModelBaseChain = 8;                // a model on a base on a base...
inline constexpr int kMaxModelSegments = 96;
inline constexpr int kMaxModelRings = 48;
// Floor tiles are one metre each; a larger floor gets larger tiles rather than more of them. Uses 26.
inline constexpr int kMaxModelTilesPerSide = 64;
// Vertices of the meshes the renderer keeps (one per model, look and fitted size): past it, fitted models of
// sizes not seen yet are drawn as their unit mesh stretched. The kitchen uses 10,000.
inline constexpr std::size_t kMaxCachedMeshVertices = 4000000;

}  // namespace eng::limits
