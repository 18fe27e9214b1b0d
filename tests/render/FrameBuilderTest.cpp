/*
 * Builds small engine worlds, passes them through FrameBuilder and checks the frame that comes
 * out: mesh draws and batches, bones, shadows, and screen and world UI. Several tests share Scene,
 * which owns the world, the builder and one frame. Objects are set up first, the world is stepped
 * where time matters, and build then fills the frame whose lists the checks read. A later build
 * refills those lists, so pointers to draws must not be kept across it. Other tests call
 * MeshLibrary, computePose or Font directly, without a world.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Limits.h"
#include "engine/Model.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "render/DrawList.h"
#include "render/Pose.h"

using namespace mc::render;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {

// A world with a camera looking at the origin, and a builder with the real font when it is installed.
struct Scene {
    eng::World world;
    MeshLibrary meshes;
    Font font;
    IconAtlas icons = buildIconAtlas(32);
    // Members are initialised in the order they are declared, so the library, font and atlas have
    // to stand above the builder that is given them. The font is still unloaded at this point; the
    // constructor body loads it.
    FrameBuilder builder{meshes, &font, &icons};
    Frame frame;
    Scene() {
        world.makeCurrent();
        world.setScreenSize(1080, 1920);
        font.load(Font::defaultPath());
        eng::Object* cam = world.createObject("Camera");
        // From a height of 10, a view tilted down by 50 degrees meets the floor 10 / tan 50 = 8.39
        // further on. Starting at z = -8.5 that is z = -0.11, so objects near the origin are in
        // the middle of the picture.
        cam->setLocalPosition({0, 10, -8.5f});
        cam->setEulerAngles({50, 0, 0});
        cam->AddComponent<eng::Camera>();
    }
    eng::Object* model(const std::string& name, const std::string& mesh, Vec3 at = Vec3(0)) {
        eng::Object* o = world.createObject(name);
        o->setLocalPosition(at);
        o->AddComponent<eng::Model>()->mesh = mesh;
        return o;
    }
    eng::Object* canvas(eng::RenderMode mode = eng::RenderMode::ScreenSpace) {
        eng::Object* c = world.createObject(mode == eng::RenderMode::ScreenSpace ? "UI" : "WorldUI");
        c->AddComponent<eng::Canvas>()->renderMode = mode;
        return c;
    }
    // Under a screen canvas the position is taken in pixels, while the size is in canvas units
    // that scaleFactor turns into pixels.
    eng::Object* rect(eng::Object* parent, Vec2 at, Vec2 size) {
        eng::Object* o = world.createObject("R", parent);
        o->setLocalPosition(Vec3(at, 0));
        o->AddComponent<eng::UIRect>()->size = size;
        return o;
    }
    Frame& build() {
        builder.build(world, frame);
        return frame;
    }
    // Returns a pointer into the frame's own lists, good only until the next build. Null means the
    // object was not drawn, which is how hidden objects and disabled models are recognised.
    const MeshDraw* drawOf(eng::Object* o) {
        for (auto& d : frame.opaque)
            if (d.object == o->id()) return &d;
        for (auto& d : frame.transparent)
            if (d.object == o->id()) return &d;
        return nullptr;
    }
};

TEST(FrameBuilder, ModelsAreDrawnByMeshNameAndBoxesFitTheirCollider) {
    Scene s;
    eng::Object* crate = s.model("Crate", "box", {2, 0.5f, 0});
    auto* bc = crate->AddComponent<eng::BoxCollider>();
    bc->size = {1.5f, 1, 3};
    eng::Object* odd = s.model("Odd", "no-such-mesh");
    eng::Object* table = s.model("Table", "table");
    eng::Object* hidden = s.model("Hidden", "table");
    hidden->SetActive(false);
    eng::Object* off = s.model("Off", "chair");
    off->GetComponent<eng::Model>()->setEnabled(false);
    eng::Object* ghost = s.model("Ghost", "box");
    ghost->GetComponent<eng::Model>()->color = {1, 1, 1, 0.5f};

    Frame& f = s.build();
    ASSERT_TRUE(f.hasCamera);
    const MeshDraw* c = s.drawOf(crate);
    ASSERT_NE(c, nullptr);
    // The extent comes from the mesh's own bounds and not from the draw matrix, so this holds the
    // fit to be in the vertices themselves.
    Vec3 ext = c->mesh->boundsMax - c->mesh->boundsMin;
    EXPECT_NEAR(ext.x, 1.5f, 0.02f);
    EXPECT_NEAR(ext.z, 3.0f, 0.02f);
    const MeshDraw* o = s.drawOf(odd);
    ASSERT_NE(o, nullptr) << "unknown names draw a box";
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // fallback's key begins with box@ and not with the name the model asked for.
    EXPECT_EQ(o->mesh->key.rfind("box@", 0), 0u) << o->mesh->key;
    ASSERT_NE(s.drawOf(table), nullptr);
    EXPECT_EQ(s.drawOf(table)->mesh->key, "table");
    EXPECT_EQ(s.drawOf(hidden), nullptr);
    EXPECT_EQ(s.drawOf(off), nullptr);
    ASSERT_EQ(f.transparent.size(), 1u) << "see-through models are drawn after the opaque ones";
    EXPECT_EQ(f.transparent[0].object, ghost->id());
}

TEST(FrameBuilder, EveryNamedModelBuildsAndStaysNearItsOrigin) {
    const char* names[] = {"floor",
                           "wall",
                           "box",
                           "character",
                           "customer",
                           "vip",
                           "bot",
                           "station-hotdog",
                           "station-pizza",
                           "station-burger",
                           "station-chicken",
                           "station-supply",
                           "table",
                           "chair",
                           "truck",
                           "hotdog",
                           "pizza",
                           "burger",
                           "chicken",
                           "supplybox",
                           "bill",
                           "coin",
                           "arrow",
                           "pile",
                           "unlock-spot",
                           "upgrade-spot",
                           "exit"};
    MeshLibrary lib;
    // A name found in the models folder may repeat one from the list; that only checks the same
    // mesh twice.
    std::vector<std::string> all(std::begin(names), std::end(names));
    // And whatever else the content ships.
    for (auto& e : std::filesystem::directory_iterator(eng::Content::shared().dir() + "/models"))
        all.push_back(e.path().stem().string());
    for (const std::string& n : all) {
        const MeshData& m = lib.get(n, Vec3(2, 1, 2));
        ASSERT_FALSE(m.vertices.empty()) << n;
        // Meshes are plain triangle lists without indices, three vertices to a triangle, so a
        // remainder would mean a triangle cut short.
        EXPECT_EQ(m.vertices.size() % 3, 0u) << n;
        for (auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << n;
        EXPECT_LT(glm::length(m.boundsMax), 6.0f) << n;
        // A mesh may reach one unit below its origin; the extra hundredth is room for rounding.
        EXPECT_GE(m.boundsMin.y, -1.01f) << n << " sits on its origin";
    }
    // People stand about 1.8 m tall with their feet at the origin.
    for (const char* n : {"character", "customer", "bot"}) {
        const MeshData& m = lib.get(n);
        EXPECT_NEAR(m.boundsMin.y, 0, 0.02f) << n;
        EXPECT_NEAR(m.boundsMax.y, 1.85f, 0.15f) << n;
        EXPECT_NE(m.rig, RigKind::None) << n;
    }
}

// A hostile scene cannot exhaust the renderer: a floor fitted to a collider ten kilometres wide gets larger
// tiles rather than a hundred million of them, and once the kept meshes hold their limit, fitted models of
// new sizes are their unit mesh stretched.
TEST(FrameBuilder, HugeAndCountlessFittedMeshesStayWithinTheLimits) {
    MeshLibrary lib;
    const MeshData& huge = lib.get("floor", Vec3(10000, 1, 10000));
    size_t tile = lib.get("floor", Vec3(1, 1, 1)).vertices.size();
    // Tiles are laid along both sides, so the ceiling is the vertex count of a one by one floor
    // times the side limit squared. Without larger tiles the count would grow with the area of the
    // collider.
    EXPECT_LE(huge.vertices.size(),
              tile * size_t(eng::limits::kMaxModelTilesPerSide) * size_t(eng::limits::kMaxModelTilesPerSide));
    Vec3 stretch(1);
    int sizes = 0;
    // Each pass asks for a width not seen before, 64.01, then 64.02 and so on, so each adds a mesh
    // until the kept vertices reach the limit. The bound of 10000 ends the loop if the library
    // never fills, and the assertion after it turns that into a failure.
    while (lib.vertices() < eng::limits::kMaxCachedMeshVertices && sizes < 10000) {
        lib.get("floor", Vec3(64 + 0.01f * float(++sizes), 1, 64), -1, &stretch);
        EXPECT_EQ(stretch, Vec3(1));
    }
    ASSERT_LT(sizes, 10000);
    size_t kept = lib.size();
    // With the library full, a new size gets the unit mesh back and the wanted size in stretch,
    // which the caller must apply when drawing: a unit floor stretched by 3, 1, 7 covers the same
    // ground as a fitted one. The equal address and the unchanged size below show that nothing was
    // added.
    const MeshData& next = lib.get("floor", Vec3(3, 1, 7), -1, &stretch);
    EXPECT_EQ(stretch, Vec3(3, 1, 7));
    EXPECT_EQ(&next, &lib.get("floor", Vec3(1), -1));
    EXPECT_EQ(lib.size(), kept);
    // Sizes already kept are still drawn as they were made.
    lib.get("floor", Vec3(64.01f, 1, 64), -1, &stretch);
    // A stretch of 1 means the fitted mesh itself was found. It also shows that stretch is written
    // on each call, since the call before left 3, 1, 7 in it.
    EXPECT_EQ(stretch, Vec3(1));
}

// Motions and looks are the model file's: a spinner turns with time, a person's look is stable for the
// object, and a broken file draws a box and says why.
TEST(FrameBuilder, MotionsLooksAndBrokenFilesFollowTheModelFiles) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes running side by side from writing
    // over each other's models.
    fs::path dir = fs::temp_directory_path() / ("mc-fb-models-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / (name + ".json")) << text;
    };
    write(
        "spinner",
        R"({"motion": {"spin": {"speed": 2, "axis": [0, 1, 0]}, "bob": {"amplitude": 0.5, "speed": 3, "base": 1}},
        "parts": [{"shape": "box", "center": [1, 0, 0], "size": [0.2, 0.2, 0.2]}]})");
    write("person",
          R"({"palette": {"skin": "#ffffff"}, "variants": [{"skin": "#101010"}, {"skin": "#202020"}],
        "parts": [{"shape": "box", "size": [1, 1, 1], "color": "skin"}]})");
    write("broken", R"({"parts": [{"shape": "box", "size": "big"}]})");

    eng::World world;
    world.makeCurrent();
    world.setScreenSize(640, 480);
    eng::Object* cam = world.createObject("Camera");
    cam->setLocalPosition({0, 10, -8.5f});
    cam->setEulerAngles({50, 0, 0});
    cam->AddComponent<eng::Camera>();
    // This library reads the temporary folder in place of the shipped models, so the files have to
    // be written before a build asks for them.
    MeshLibrary meshes(dir.string());
    FrameBuilder builder(meshes, nullptr, nullptr);
    auto add = [&](const char* mesh) {
        eng::Object* o = world.createObject(mesh);
        o->AddComponent<eng::Model>()->mesh = mesh;
        return o;
    };
    eng::Object* spinner = add("spinner");
    std::vector<eng::Object*> people;
    for (int i = 0; i < 4; ++i) people.push_back(add("person"));
    eng::Object* broken = add("broken");
    std::vector<std::string> log;
    // The sink goes in before the first build, because that is when the broken file is loaded and
    // reported.
    eng::Debug::setSink([&](const std::string& line) { log.push_back(line); });

    Frame f;
    // Hands out a copy of the draw, because the second build refills the list it was found in.
    auto drawOf = [&](eng::Object* o) {
        for (auto& d : f.opaque)
            if (d.object == o->id()) return d;
        ADD_FAILURE() << o->name << " not drawn";
        return MeshDraw{};
    };
    builder.build(world, f);
    eng::Mat4 first = drawOf(spinner).model;
    const MeshData* look0 = drawOf(people[0]).mesh;
    world.step(0.25f);
    builder.build(world, f);
    eng::Mat4 later = drawOf(spinner).model;
    // One step of 0.25 s at speed 3 brings the bob's angle to 0.75, so the model rises by 0.5 *
    // sin 0.75, about 0.34. The base height of 1 is in both matrices and cancels out.
    EXPECT_NEAR(later[3].y - first[3].y, 0.5f * (std::sin(0.75f) - std::sin(0.0f)), 1e-4f) << "bobs";
    // The first column of the matrix is where the model's x axis points. A turn by a about y makes
    // it (cos a, 0, -sin a), so atan2(-z, x) gives the angle back: 2 * 0.25 = 0.5.
    EXPECT_NEAR(std::atan2(-later[0].z, later[0].x), 0.5f, 1e-4f) << "turns at 2 radians a second";
    EXPECT_EQ(drawOf(people[0]).mesh, look0) << "a look stays with its object";
    std::set<const MeshData*> looks;
    for (auto* p : people) looks.insert(drawOf(p).mesh);
    // Four people and two variants must give exactly two meshes: both looks occur, and objects
    // with the same look share one mesh instead of having one each.
    EXPECT_EQ(looks.size(), 2u);
    EXPECT_EQ(drawOf(broken).mesh->key.rfind("box@", 0), 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("broken.json"), std::string::npos) << log[0];
    // The report has to name the offending member as well as the file, so that whoever edits the
    // model can find the mistake.
    EXPECT_NE(log[0].find("\"size\""), std::string::npos) << log[0];
    eng::Debug::setSink(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Draw calls grow with the kinds of mesh in view, not with the objects: 200 bills, seats and customers
// cost the calls of 2 of each; the see-through ones share calls only with neighbours of their mesh.
TEST(FrameBuilder, RepeatedMeshesShareOneBatchAndTheProfileCountsTheFrame) {
    // The Scene lives on the heap because its builder is tied to its sibling members. Moving a
    // Scene would leave the builder pointing at the old ones, while moving the unique_ptr leaves
    // them in place.
    auto build = [](int each) {
        auto s = std::make_unique<Scene>();
        for (int i = 0; i < each; ++i) {
            // Lays the objects out in rows of 20: x runs from -10 to 9 and the integer division
            // picks the row. Number 25 stands at x = -5, z = 1, and 200 objects fill ten rows.
            Vec3 at(float(i % 20) - 10, 0, float(i / 20));
            s->model("Bill", "bill", at);
            s->model("Chair", "chair", at + Vec3(0.3f, 0, 0));
            eng::Object* c = s->model("Customer", "character", at + Vec3(0, 0, 0.5f));
            // Neighbouring customers play different clips, so the single character batch expected
            // below holds draws in different poses.
            c->AddComponent<eng::Animator>()->Play(i % 2 ? "walk" : "idle");
            s->model("Ghost", "coin", at)->GetComponent<eng::Model>()->color = {1, 1, 1, 0.5f};
        }
        s->build();
        return s;
    };
    auto few = build(2), many = build(200);
    for (Scene* s : {few.get(), many.get()}) {
        const Frame& f = s->frame;
        ASSERT_EQ(f.opaqueBatches.size(), 3u) << "bill, chair, character";
        std::uint32_t covered = 0;
        // covered rises with each draw visited, so it ends as the sum of the batch lengths.
        // Compared with the size of the list, it shows up draws that no batch would send.
        for (const MeshBatch& b : f.opaqueBatches)
            for (std::uint32_t i = b.first; i < b.first + b.count; ++i, ++covered)
                ASSERT_EQ(f.opaque[i].mesh, b.mesh) << "a batch holds its mesh's draws only";
        EXPECT_EQ(covered, f.opaque.size());
        EXPECT_EQ(f.transparentBatches.size(), 1u) << "coins one behind the other share a call";
        const eng::FrameProfile& prof = s->world.profile();
        EXPECT_EQ(prof.drawCalls, f.drawCalls());
        EXPECT_GT(prof.drawList, 0.0);
    }
    EXPECT_EQ(few->world.profile().drawCalls, many->world.profile().drawCalls);
    // The opaque list is three runs of 200 draws, so 0, 200 and 400 pick one from each. The
    // triangle sum does not care which mesh comes in which run, but the limb check further down
    // needs the characters to be last.
    const MeshData& bill = *many->frame.opaque[0].mesh;
    const MeshData& chair = *many->frame.opaque[200].mesh;
    const MeshData& person = *many->frame.opaque[400].mesh;
    const MeshData& coin = *many->frame.transparent[0].mesh;
    std::uint64_t meshTriangles =
        200 * (bill.vertices.size() + chair.vertices.size() + person.vertices.size() + coin.vertices.size()) /
        3;
    // Quads are counted by their vertices, three to a triangle. The scene has no canvas, so only
    // the background and the shadow decals add to the meshes.
    std::uint64_t uiTriangles = (many->frame.background.size() + many->frame.decals.size()) / 3;
    EXPECT_EQ(many->world.profile().triangles, meshTriangles + uiTriangles);
    // Every posed character has its own limbs.
    std::set<int> rows;
    for (const MeshDraw& d : many->frame.opaque)
        if (d.mesh == &person) rows.insert(d.bones);
    // bones in a draw tells where its matrices start in the frame's shared list. Two characters
    // with the same value would move as one, so 200 customers need 200 different values, and the
    // list holds kBoneCount matrices for each.
    EXPECT_EQ(rows.size(), 200u);
    EXPECT_EQ(many->frame.bones.size(), 200u * kBoneCount);
}

// The walk phases belong to one world: a new world in the same memory starts its walks afresh and the
// old world's are dropped, not kept for ever.
TEST(FrameBuilder, AWorldInTheSameMemoryStartsItsWalksAfresh) {
    MeshLibrary meshes;
    Frame f;
    // emplace destroys the old world and builds the next in the same storage, so every world here
    // has the same address. A builder that told worlds apart by pointer alone would take the new
    // one for the old.
    std::optional<eng::World> world;
    // Walks at a speed, drawn every frame for `drawn` frames and then only once after `unseen` more.
    auto leg = [&](FrameBuilder& builder, float speed, int drawn, int unseen) {
        world.emplace();
        world->makeCurrent();
        world->createObject("Camera")->AddComponent<eng::Camera>();
        eng::Object* p = world->createObject("Player");
        p->AddComponent<eng::Model>()->mesh = "character";
        auto* anim = p->AddComponent<eng::Animator>();
        anim->Play("walk");
        anim->SetFloat("MoveSpeed", speed);
        // With 0 drawn and 45 unseen frames the world walks for 1.5 s before the one build that is
        // measured. With 30 and 0 each step is drawn, which gives the builder a walk to remember.
        for (int i = 0; i < drawn + unseen; ++i) {
            if (i < drawn) builder.build(*world, f);
            world->step(1.0f / 30.0f);
        }
        builder.build(*world, f);
        // The walk phase is not read directly. A fixed point low on the left leg, carried by that
        // leg's bone, shows it instead, so equal points stand for equal phases.
        for (auto& d : f.opaque)
            if (d.object == p->id()) return Vec3(f.bonesOf(d)[kLegL] * eng::Vec4(0, 0.1f, 0, 1));
        return Vec3(0);
    };
    FrameBuilder one(meshes, nullptr, nullptr), other(meshes, nullptr, nullptr);
    // The other builder has drawn nothing before, so its result is what a fresh start looks like.
    // The leg at speed 2 then gives the first builder a past, which must not show when it meets
    // the third world.
    Vec3 fresh = leg(other, 1, 0, 45);
    leg(one, 2, 30, 0);
    const eng::World* first = &*world;
    Vec3 again = leg(one, 1, 0, 45);
    ASSERT_EQ(&*world, first) << "the test needs the address reused";
    EXPECT_NEAR(glm::length(again - fresh), 0, 1e-4f);
    // One entry, for the walker of the present world; a second would be the earlier world's, left
    // behind.
    EXPECT_EQ(one.walksTracked(), 1u);
}

// The hand's position in model space after posing, for the rig's right arm.
Vec3 hand(const MeshData& m, const PoseInput& in) {
    eng::Mat4 bones[kBoneCount];
    computePose(m, in, bones);
    Vec3 sum(0);
    int n = 0;
    // The bone index is stored as a float, so it is rounded before the comparison. Of the right
    // arm only vertices below 0.7 in the unposed mesh are averaged, which leaves out the shoulder
    // end.
    for (auto& v : m.vertices)
        if (int(v.bone + 0.5f) == kArmR && v.pos.y < 0.7f) {
            sum += Vec3(bones[kArmR] * eng::Vec4(v.pos, 1));
            ++n;
        }
    // Dividing by at least 1 keeps a mesh without matching vertices from dividing by zero; the
    // result is then the origin.
    return sum / float(std::max(n, 1));
}

TEST(FrameBuilder, CharactersArePosedByTheirAnimator) {
    MeshLibrary lib;
    const MeshData& m = lib.get("character");
    PoseInput idle{"idle", 0.5f, 0, 0, 0};
    // Differs from idle in the fourth value only, so the change in the hand's place comes from the
    // carrying layer alone.
    PoseInput carry{"idle", 0.5f, 0, 1, 0};
    PoseInput sit{"sit", 0.5f, 0, 0, 0};
    EXPECT_LT(hand(m, idle).z, 0.15f) << "arms hang at the sides";
    EXPECT_GT(hand(m, carry).z, 0.35f) << "the carrying layer holds the arms forward";
    EXPECT_LT(hand(m, sit).y, hand(m, idle).y + 0.2f);

    // Walking swings the legs; the swing grows with the phase the builder advances by MoveSpeed.
    eng::Mat4 a[kBoneCount], b[kBoneCount];
    // The two poses share clip and time and differ only in the last value, the walk phase, 0
    // against 1.5. Whatever the leg moves between them is due to the phase.
    computePose(m, PoseInput{"walk", 0, 1, 0, 0}, a);
    computePose(m, PoseInput{"walk", 0, 1, 0, 1.5f}, b);
    EXPECT_GT(glm::length(Vec3(b[kLegL] * eng::Vec4(0, 0, 0, 1)) - Vec3(a[kLegL] * eng::Vec4(0, 0, 0, 1))),
              0.05f);

    // Through the builder: a walking player's walk phase advances faster with a higher MoveSpeed.
    auto phaseAfter = [&](float moveSpeed) {
        Scene s;
        eng::Object* p = s.model("Player", "character");
        auto* anim = p->AddComponent<eng::Animator>();
        anim->Play("walk");
        anim->SetFloat("MoveSpeed", moveSpeed);
        s.build();
        // The builder keeps the walk phase, so each step is followed by a build, as in a running
        // game. Ten steps cover a sixth of a second.
        for (int i = 0; i < 10; ++i) {
            s.world.step(1.0f / 60.0f);
            s.build();
        }
        const MeshDraw* d = s.drawOf(p);
        return Vec3(s.frame.bonesOf(*d)[kLegL] * eng::Vec4(0, 0.1f, 0, 1)).z;
    };
    // A leg swings to and fro, so a phase that is further on need not give a larger z. The check
    // can therefore ask only that the two differ.
    EXPECT_NE(phaseAfter(0.5f), phaseAfter(1.5f));
}

TEST(FrameBuilder, ShadowsFollowTheModelsThatCastThem) {
    Scene s;
    eng::Object* a = s.model("A", "character", {3, 0, 1});
    eng::Object* b = s.model("B", "character", {-3, 0, 1});
    b->GetComponent<eng::Model>()->shadow = false;
    // The floor's shadow flag is left as it comes, and the count of six below also holds that a
    // floor adds no blob.
    s.model("F", "floor")->AddComponent<eng::BoxCollider>()->size = {10, 1, 10};
    Frame& f = s.build();
    ASSERT_EQ(f.decals.size(), 6u) << "one blob (two triangles) for the one shadow caster";
    Vec3 centre(0);
    // The mean of the six vertices is the middle of the quad even though two corners occur twice,
    // because those two lie opposite each other on the shared diagonal.
    for (auto& v : f.decals) centre += v.pos / 6.0f;
    EXPECT_NEAR(centre.x, a->position().x, 1e-3f);
    EXPECT_NEAR(centre.z, a->position().z, 1e-3f);
}

TEST(FrameBuilder, ScreenUIFollowsItsRectsFillsAndPresses) {
    Scene s;
    eng::Object* ui = s.canvas();
    eng::Object* bar = s.rect(ui, {100, 200}, {400, 50});
    auto* img = bar->AddComponent<eng::Image>();
    img->sprite = "rect";
    img->fillMethod = eng::FillMethod::Horizontal;
    img->fillAmount = 0.25f;
    eng::Object* label = s.rect(ui, {540, 1700}, {800, 100});
    label->AddComponent<eng::Text>()->text = "Hello $120";
    eng::Object* gone = s.rect(ui, {0, 0}, {10, 10});
    gone->AddComponent<eng::Image>();
    gone->SetActive(false);

    Frame& f = s.build();
    // The bar: one quad over the rect's screen pixels, carrying its fill amount.
    const float k = ui->GetComponent<eng::Canvas>()->scaleFactor();
    ASSERT_GE(f.screenUI.size(), 6u);
    // Starting with the limits reversed lets the first vertex set both of them.
    Vec2 mn(1e9f), mx(-1e9f);
    for (int i = 0; i < 6; ++i) {
        mn = glm::min(mn, Vec2(f.screenUI[size_t(i)].pos));
        mx = glm::max(mx, Vec2(f.screenUI[size_t(i)].pos));
        // A fill of a quarter does not shorten the quad: it still spans all 400 units, and each
        // vertex carries 0.25 in params.z.
        EXPECT_FLOAT_EQ(f.screenUI[size_t(i)].params.z, 0.25f);
    }
    EXPECT_NEAR(mx.x - mn.x, 400 * k, 0.01f);
    // The position is the middle of the rect, so its left edge lies half the width, 200 units,
    // left of pixel 100.
    EXPECT_NEAR(mn.x, 100 - 200 * k, 0.01f);
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(f.texts[0].text, "Hello $120");
    // The glyph count needs a loaded font. "Hello $120" has ten characters and the space draws
    // nothing, so nine quads of six vertices follow the bar's six.
    if (s.font.loaded()) {
        EXPECT_EQ(f.screenUI.size(), 6u + 6u * 9u) << "a quad per visible glyph";
    }

    // A pressed button shrinks for a moment, then springs back.
    auto* btn = bar->AddComponent<eng::Button>();
    // Rebuilds the frame on each call, so it measures the bar as it is at the world's present
    // time. The bar was created first and therefore holds the first six vertices.
    auto width = [&] {
        s.build();
        Vec2 a(1e9f), b(-1e9f);
        for (int i = 0; i < 6; ++i) {
            a = glm::min(a, Vec2(s.frame.screenUI[size_t(i)].pos));
            b = glm::max(b, Vec2(s.frame.screenUI[size_t(i)].pos));
        }
        return b.x - a.x;
    };
    float rest = width();
    s.world.step(0.5f);
    btn->press();
    EXPECT_LT(width(), rest * 0.95f);
    // Half a second outlasts the shrink, so the width must be exactly the resting one again and
    // not merely close to it.
    s.world.step(0.5f);
    EXPECT_FLOAT_EQ(width(), rest);
}

TEST(FrameBuilder, TurnedImagesSpinAboutTheirPivotAndIconsKeepTheirShape) {
    Scene s;
    eng::Object* ui = s.canvas();
    eng::Object* arrow = s.rect(ui, {500, 500}, {100, 300});
    arrow->AddComponent<eng::Image>()->sprite = "arrow";
    arrow->setEulerAngles({0, 0, 90});
    eng::Object* a = s.rect(ui, {200, 200}, {300, 100});
    a->AddComponent<eng::Image>()->sprite = "icon:hamburger";
    eng::Object* b = s.rect(ui, {200, 800}, {100, 100});
    b->AddComponent<eng::Image>()->sprite = "icon:burger";
    Frame& f = s.build();
    ASSERT_EQ(f.screenUI.size(), 18u);
    // Quads come in the order the images were created, six vertices each: the arrow at 0, the
    // hamburger at 6 and the burger at 12.
    auto box = [&](size_t first) {
        Vec2 mn(1e9f), mx(-1e9f);
        for (size_t i = first; i < first + 6; ++i) {
            mn = glm::min(mn, Vec2(f.screenUI[i].pos));
            mx = glm::max(mx, Vec2(f.screenUI[i].pos));
        }
        return std::make_pair(mn, mx);
    };
    const float k = ui->GetComponent<eng::Canvas>()->scaleFactor();
    auto [mn, mx] = box(0);
    EXPECT_NEAR(mx.x - mn.x, 300 * k, 0.01f) << "a quarter turn lays the tall arrow on its side";
    EXPECT_NEAR(mx.y - mn.y, 100 * k, 0.01f);
    EXPECT_NEAR((mn.x + mx.x) / 2, 500, 0.01f);
    auto [imn, imx] = box(6);
    // The shorter side sets the size: a rect of 300 by 100 gives an icon of 100 by 100.
    EXPECT_NEAR(imx.x - imn.x, 100 * k, 0.01f) << "an icon stays square in a wide rectangle";
    EXPECT_EQ(f.screenUI[6].uv, f.screenUI[12].uv) << "\"hamburger\" names the burger icon";
    // params.x packs the kind times four with a remainder below four, so the integer division
    // gives the kind back.
    EXPECT_EQ(int(f.screenUI[6].params.x) / 4, int(UIKind::Icon));
}

TEST(FrameBuilder, WorldSpaceCanvasesAreQuadsInTheWorld) {
    Scene s;
    eng::Object* wc = s.canvas(eng::RenderMode::WorldSpace);
    wc->setLocalPosition({2, 1.5f, 3});
    wc->setLocalScale(Vec3(0.01f));
    eng::Object* fillBar = s.rect(wc, {0, 0}, {200, 40});
    auto* img = fillBar->AddComponent<eng::Image>();
    img->fillMethod = eng::FillMethod::Radial;
    img->fillAmount = 0.5f;
    Frame& f = s.build();
    EXPECT_TRUE(f.screenUI.empty());
    // Half a radial fill is still one whole quad of six vertices; the shape is not cut down to the
    // filled part.
    ASSERT_EQ(f.worldUI.size(), 6u);
    Vec3 mn(1e9f), mx(-1e9f);
    for (auto& v : f.worldUI) {
        mn = glm::min(mn, v.pos);
        mx = glm::max(mx, v.pos);
    }
    EXPECT_NEAR(mx.x - mn.x, 2.0f, 1e-3f) << "200 units at scale 0.01";
    EXPECT_NEAR((mn.x + mx.x) / 2, 2.0f, 1e-3f);
    EXPECT_NEAR((mn.y + mx.y) / 2, 1.5f, 1e-3f);
    // The canvas is not turned, so the quad lies flat in the plane of its own z.
    EXPECT_NEAR(mn.z, 3.0f, 1e-3f);
}

TEST(Font, WrapsMeasuresAndDecodes) {
    Font font;
    if (!font.load(Font::defaultPath())) GTEST_SKIP() << "no font at " << Font::defaultPath();
    EXPECT_NEAR(font.measure("MAX", 80), 2 * font.measure("MAX", 40), 0.01f);
    // The limit is measured with the font itself, plus one unit of slack, so the break falls after
    // "money" whatever the letter widths are. The space at the break belongs to neither line.
    auto lines = font.wrap("Collect the money from the pile", 40, font.measure("Collect the money", 40) + 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Collect the money");
    EXPECT_EQ(lines[1], "from the pile");
    // The limit of 1000 leaves ample room, so the second line can only come from the newline.
    EXPECT_EQ(font.wrap("a\nb", 40, 1000).size(), 2u);
    // Counts characters and not bytes: ş and both ı take two bytes each in UTF-8, so 17 bytes
    // decode to 14.
    EXPECT_EQ(Font::decodeUtf8("Sipariş alındı").size(), 14u);
    std::vector<Font::Quad> q;
    font.layoutLine("ış", 40, Vec2(0), q);
    EXPECT_EQ(q.size(), 2u) << "Turkish letters are in the atlas";
}

}  // namespace
#endif
