/*
 * Checks how JSON scenes, templates and build lists become objects in a world, and what is
 * reported when they can't. Most tests write files through a TempContent, load or instantiate them
 * into a TestWorld, then look at the objects, the hook log or the text of the ContentError. Two
 * small components serve as material: one holds an enum state, the other a rule between two lists,
 * and both are registered so that JSON can name them. The files have to be written before the call
 * that reads them, and one test adds a scene rule outside its own world, which it must remove
 * again.
 */
#include <gtest/gtest.h>

#include "engine/Dump.h"
#include "engine/Recorder.h"
#include "engine/Reflect.h"
#include "engine/SceneCheck.h"
#include "engine/SceneManager.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TempContent;
using enginetest::TestWorld;

namespace {

// Being an enum class, it has int as its underlying type, so a number such as 5 or 7 can be held
// without matching a name. The tests rely on that gap.
enum class Mood { Idle = 0, Busy = 1 };

// A component with a behaviour state, switched once per frame the way the game's components do.
class Moody : public eng::Component {
    ENG_COMPONENT(Moody)
public:
    // The only field of this component that reflect names, so JSON can set it. busyFrames is a
    // plain counter that a file can't reach.
    Mood state = Mood::Idle;
    int busyFrames = 0;
    // Counts a frame only while Busy. Any value without a case falls to the default branch and
    // throws, so a bad state shows in the first frame that meets it instead of acting like Idle.
    void Update() override {
        switch (state) {
            case Mood::Idle:
                break;
            case Mood::Busy:
                ++busyFrames;
                break;
            default:
                eng::throwEnumOutOfRange("Mood", int(state));
        }
    }
    // Defined further down, after ENG_ENUM_NAMES has given Mood its names at global scope between
    // the two halves of the unnamed namespace.
    void reflect(eng::FieldIO& io) override;
};

// Per-level values that need one entry per priced level.
class Priced : public eng::Component {
    ENG_COMPONENT(Priced)
public:
    std::vector<int> prices;
    std::vector<float> speeds;
    void reflect(eng::FieldIO& io) override { io("prices", prices)("speeds", speeds); }
    // Compares the list lengths only. Three prices with two speeds add one problem that states
    // both counts; equal lengths, spare speeds or an empty price list add nothing.
    void validate(std::vector<std::string>& problems) const override {
        if (speeds.size() < prices.size())
            problems.push_back("\"speeds\" has " + std::to_string(speeds.size()) +
                               " entries, fewer than the " + std::to_string(prices.size()) +
                               " of \"prices\"");
    }
};
// Makes the type available under its name, so that "type": "Priced" in a scene or template can
// create one.
ENG_REGISTER_COMPONENT(Priced);

}  // namespace

// The names go in the order of the values, so "Idle" is 0 and "Busy" is 1. A reordered enum needs
// the same change here.
ENG_ENUM_NAMES(Mood, "Idle", "Busy");

namespace {

ENG_REGISTER_COMPONENT(Moody);
void Moody::reflect(eng::FieldIO& io) { io("state", state); }

TEST(EnumState, AValueOutsideTheEnumerationRaises) {
    TestWorld t;
    auto* m = t.make("M")->AddComponent<Moody>();
    m->state = Mood::Busy;
    // The valid state comes first: one Busy frame gives a busyFrames of 1 and shows that the hook
    // runs before the bad value is put in.
    t.step();
    EXPECT_EQ(m->busyFrames, 1);
    // The cast is well defined because 7 fits the int beneath Mood, yet no case matches it, so the
    // next Update reaches the default branch.
    m->state = Mood(7);
    try {
        t.step();
        FAIL() << "no exception";
    } catch (const eng::EnumOutOfRange& e) {
        // The message has to carry both the name of the enumeration and the number found, since
        // the number alone would not tell which state went wrong.
        std::string what = e.what();
        EXPECT_NE(what.find("Mood"), std::string::npos) << what;
        EXPECT_NE(what.find("7"), std::string::npos) << what;
    }
    // Outside tests the failing hook is logged and counted, and the frame goes on.
    t.world.rethrowExceptions = false;
    // A healthy neighbour, added after the failing object, to show that one object's exception
    // does not stop another's updates.
    auto* other = t.make("Other")->AddComponent<Moody>();
    other->state = Mood::Busy;
    t.step(2);
    // M still holds 7 and fails once in each of the two frames, which makes 2. The exception
    // rethrown earlier is not part of this count.
    EXPECT_EQ(t.world.hookExceptions(), 2u);
    EXPECT_EQ(other->busyFrames, 2);
}

// A scene that uses every kind of field reference: scene paths, nested paths, template instances with
// patched components and references inside the template.
const char* kPlayerTemplate = R"({"name": "Player", "tag": "Player", "layer": 3,
  "components": [{"type": "BoxCollider", "size": [1, 2, 1]}, {"type": "Recorder", "other": "Back/Slot0"}],
  "children": [{"name": "Back", "position": [0, 1, -0.5],
                "children": [{"name": "Slot0"}, {"name": "Slot1", "position": [0, 0.3, 0]}]}]})";

TEST(Content, SceneWithTemplatesReferencesAndPatchedComponentsLoads) {
    TempContent content;
    content.templ("player", kPlayerTemplate);
    content.templ("coin", R"({"name": "Coin", "components": [{"type": "Moody", "state": "Busy"}]})");
    // Hero's BoxCollider entry gives only isTrigger, so the size has to come from the template.
    // Second uses the same template without patches and starts inactive.
    content.scene("s", R"({"objects": [
      {"name": "Hero", "template": "player", "position": [2, 0, 0], "rotation": [0, 90, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Watcher", "components": [{"type": "Recorder", "other": "Hero/Back/Slot1", "spawn": "coin"}]},
      {"name": "Second", "template": "player", "active": false}
    ]})");
    TestWorld t;
    content.content().loadScene(t.world, "s");
    eng::Object* hero = t.world.find("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->tag, "Player");
    EXPECT_EQ(hero->layer, 3);
    // Patched, not added again: one collider, trigger now, size from the template.
    ASSERT_EQ(hero->GetComponents<eng::BoxCollider>().size(), 1u);
    EXPECT_TRUE(hero->GetComponent<eng::BoxCollider>()->isTrigger);
    // The size survives because a patch writes just the fields it names and leaves the others as
    // the template set them.
    EXPECT_EQ(hero->GetComponent<eng::BoxCollider>()->size, eng::Vec3(1, 2, 1));
    EXPECT_EQ(hero->GetComponent<Recorder>()->other.get(), t.world.find("Hero/Back/Slot0"));
    // Back and Slot1 add up to (0, 1.3, -0.5) inside Hero. Hero's turn of 90 degrees about y
    // carries z = -0.5 over to x = -0.5, and its position adds 2, so x is 1.5 while y stays 1.3.
    // The rotation works in floats, hence the tolerance.
    eng::Vec3 slot1 = t.world.find("Hero/Back/Slot1")->position();
    EXPECT_NEAR(slot1.x, 2 - 0.5f, 1e-4f);
    EXPECT_NEAR(slot1.y, 1.3f, 1e-4f);
    auto* watcher = t.world.find("Watcher")->GetComponent<Recorder>();
    EXPECT_EQ(watcher->other.get(), t.world.find("Hero/Back/Slot1"));
    // An assertion that ends the test, because the name and the Instantiate call below need a
    // template that is really there.
    ASSERT_TRUE(watcher->spawn);
    EXPECT_EQ(watcher->spawn.name, "coin");
    // Each instance refers inside itself.
    eng::Object* second = t.world.find("Second");
    EXPECT_FALSE(second->activeSelf());
    // The expected object is searched from Second itself. Hero has a Back/Slot0 too, so a
    // reference resolved from the scene's root or shared between instances would show up here.
    EXPECT_EQ(second->GetComponent<Recorder>()->other.get(), second->find("Back/Slot0"));
    // Only the active ones woke.
    auto log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Hero.Awake"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Second.Awake"), 0);
    // The template field instantiates.
    eng::Object* coin = t.world.Instantiate(watcher->spawn, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    // No frame has run since the call, so the state was already read from the template when
    // Instantiate returned.
    EXPECT_EQ(coin->GetComponent<Moody>()->state, Mood::Busy);
}

// Filled by position in the table below, so the order of the members matters. templateText comes
// last with a null default, which lets cases without a template leave it out.
struct BadCase {
    const char* what;
    const char* scene;                   // the scene file's text
    std::vector<std::string> mustName;   // every piece the message must contain
    const char* templateText = nullptr;  // an optional template "t"
};

TEST(Content, EachKindOfBadFileFailsWithAMessageNamingFileObjectAndField) {
    // Each entry breaks one thing and lists the pieces its message needs. In the malformed JSON
    // the second comma is the 18th character of the third line. In the patch case the template
    // brings one speed and the instance two prices, so the rule fails only once the patch is
    // applied. A fault inside a template is reported under t.json, although the scene is the file
    // being loaded.
    const BadCase cases[] = {
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"A\"},\n    {\"name\": \"B\",,}\n]}",
         {"bad.json", "malformed JSON", "line 3", "column 18"}},
        {"unknown component",
         R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"bad.json", "object \"A\"", "unknown component \"Nope\""}},
        {"unknown field",
         R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "sizee": [1, 1, 1]}]}]})",
         {"bad.json", "object \"Box\"", "BoxCollider", "unknown field \"sizee\""}},
        {"wrong type",
         R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "isTrigger": 3}]}]})",
         {"bad.json", "object \"Box\"", "BoxCollider", "field \"isTrigger\"", "true or false"}},
        {"wrong vector",
         R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, "x", 1]}]}]})",
         {"bad.json", "object \"Box\"", "field \"size\""}},
        {"enum name",
         R"({"objects": [{"name": "M", "components": [{"type": "Moody", "state": "Sleepy"}]}]})",
         {"bad.json", "object \"M\"", "field \"state\"", "Sleepy", "Idle, Busy"}},
        {"enum number",
         R"({"objects": [{"name": "M", "components": [{"type": "Moody", "state": 5}]}]})",
         {"bad.json", "object \"M\"", "field \"state\"", "5"}},
        {"missing reference",
         R"({"objects": [{"name": "R", "components": [{"type": "Recorder", "other": "Nowhere/X"}]}]})",
         {"bad.json", "object \"R\"", "field \"other\"", "missing reference", "Nowhere/X"}},
        {"nested object",
         R"({"objects": [{"name": "Root", "children": [{"name": "Kid",
            "components": [{"type": "Recorder", "other": 4}]}]}]})",
         {"bad.json", "object \"Root/Kid\"", "field \"other\""}},
        {"unknown template instance",
         R"({"objects": [{"name": "G", "template": "ghost"}]})",
         {"bad.json", "object \"G\"", "no template \"ghost\""}},
        {"unknown template in a field",
         R"({"objects": [{"name": "R", "components": [{"type": "Recorder", "spawn": "ghost"}]}]})",
         {"bad.json", "object \"R\"", "field \"spawn\"", "ghost"}},
        {"bad object key",
         R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})",
         {"bad.json", "object \"A\"", "unknown key \"posiiton\""}},
        {"bad position",
         R"({"objects": [{"name": "A", "position": [0, 0]}]})",
         {"bad.json", "object \"A\"", "\"position\""}},
        {"bad layer",
         R"({"objects": [{"name": "A", "layer": 40}]})",
         {"bad.json", "object \"A\"", "\"layer\""}},
        {"no objects", R"({"things": []})", {"bad.json"}},
        {"table shorter than its prices",
         R"({"objects": [{"name": "Station", "components": [
            {"type": "Priced", "prices": [0, 100, 200], "speeds": [1, 2]}]}]})",
         {"bad.json", "object \"Station\"", "Priced", "\"speeds\" has 2 entries", "\"prices\""}},
        {"table made short by a patch",
         R"({"objects": [{"name": "Inst", "template": "t",
            "components": [{"type": "Priced", "prices": [5, 6]}]}]})",
         {"bad.json", "object \"Inst\"", "Priced", "\"speeds\" has 1 entries"},
         R"({"name": "T", "components": [{"type": "Priced", "speeds": [1]}]})"},
        {"bad field inside a template",
         R"({"objects": [{"name": "Inst", "template": "t"}]})",
         {"t.json", "object \"Inst/Kid\"", "field \"size\""},
         R"({"name": "T", "children": [{"name": "Kid", "components": [{"type": "BoxCollider", "size": true}]}]})"},
        {"reference inside a template that leaves it",
         R"({"objects": [{"name": "Top"}, {"name": "Inst", "template": "t"}]})",
         {"t.json", "field \"other\"", "missing reference", "Top"},
         R"({"name": "T", "components": [{"type": "Recorder", "other": "Top"}]})"},
        {"malformed template",
         R"({"objects": [{"name": "Inst", "template": "t"}]})",
         {"t.json", "malformed JSON", "line 1"},
         R"({"name": )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a template "t" from an earlier case can't satisfy or
        // spoil a later one.
        TempContent content;
        content.scene("bad", c.scene);
        if (c.templateText) content.templ("t", c.templateText);
        TestWorld t;
        std::string message;
        // Only ContentError is caught. An exception of another type leaves the test as a failure,
        // so the loader must turn lower errors, such as those of the JSON parser, into this one.
        try {
            content.content().loadScene(t.world, "bad");
        } catch (const eng::ContentError& e) {
            message = e.what();
        }
        // The message stays empty when loadScene returns normally. This stops the test at once,
        // while the search for the pieces goes on after a miss and shows each one that is absent.
        ASSERT_FALSE(message.empty()) << "loaded without an error";
        for (const auto& piece : c.mustName) EXPECT_NE(message.find(piece), std::string::npos) << message;
    }
}

TEST(Content, InstantiatingAnUnknownOrBrokenTemplateFailsWithoutLeavingObjects) {
    TempContent content;
    content.templ("broken", R"({"name": "B", "components": [{"type": "BoxCollider", "size": "big"}]})");
    TestWorld t;
    EXPECT_THROW(content.content().loadTemplate("ghost"), eng::ContentError);
    // A name that climbs out of the template folder must be refused like a missing template, not
    // followed as a path.
    EXPECT_THROW(content.content().loadTemplate("../scenes/x"), eng::ContentError);
    // Loading succeeds even though "size" holds a word: the JSON is well formed, and the field is
    // read against the component only when an instance is made.
    eng::Prefab broken = content.content().loadTemplate("broken");
    try {
        t.world.Instantiate(broken, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
        FAIL() << "no error";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
    }
    // A frame has to pass before the count, so that objects the failed call had already made and
    // then destroyed are gone from the world as well.
    t.step();
    EXPECT_EQ(t.world.objectCount(), 0u);
}

// A template of every kind of step: a nested template patched and renamed, tags, layers, poses, an
// inactive child, references inside the instance and a template field.
const char* kShopTemplate = R"({"name": "Shop", "tag": "Shop", "layer": 4, "scale": 2,
  "components": [{"type": "Recorder", "other": "Keeper/Back/Slot1", "spawn": "coin"}, {"type": "Moody"}],
  "children": [
    {"name": "Keeper", "template": "player", "rotation": [0, 45, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Moody", "state": "Busy"}]},
    {"name": "Till", "active": false, "position": [1, 0.5, -2], "scale": [1, 2, 3],
     "components": [{"type": "Priced", "prices": [1, 2], "speeds": [0.5, 0.25]}]},
    {"template": "coin"}]})";

TEST(Content, LaterInstancesOfATemplateAreTheObjectsTheFirstOneWas) {
    TempContent content;
    content.templ("player", kPlayerTemplate);
    content.templ("coin", R"({"name": "Coin", "components": [{"type": "Moody", "state": "Busy"}]})");
    content.templ("shop", kShopTemplate);
    // Loaded once, outside the loop, so that what is learned from the first instance can serve all
    // three worlds.
    eng::Prefab shop = content.content().loadTemplate("shop");
    // The first instance is read from the file; the others repeat it. Each world holds a shop at the root,
    // one under a parent and one more, and all three worlds dump alike, hooks included.
    std::vector<std::string> dumps, logs;
    for (int run = 0; run < 3; ++run) {
        TestWorld t;
        // Drops whatever was logged before this run, so that the log taken at its end holds this
        // run's hooks alone.
        takeLog();
        t.world.Instantiate(shop, eng::Vec3(1, 2, 3), eng::Quat(1, 0, 0, 0));
        eng::Object* stand = t.make("Stand");
        stand->setLocalPosition(eng::Vec3(-4, 0, 0));
        // The instance under a parent checks that references are resolved from the instance's own
        // root, not from the world's.
        eng::Object* inner = t.world.Instantiate(shop, stand);
        t.world.Instantiate(shop, eng::Vec3(0), eng::Quat(1, 0, 0, 0))->name = "Third";
        t.step();
        // Each instance refers inside itself.
        EXPECT_EQ(inner->GetComponent<Recorder>()->other.get(), inner->find("Keeper/Back/Slot1"));
        // Keeper comes from the nested player template, whose path "Back/Slot0" starts at Keeper
        // and not at the shop around it.
        EXPECT_EQ(inner->find("Keeper")->GetComponent<Recorder>()->other.get(),
                  inner->find("Keeper/Back/Slot0"));
        dumps.push_back(eng::dumpText(t.world));
        auto log = takeLog();
        std::string all;
        for (auto& l : log) all += l + "\n";
        logs.push_back(all);
    }
    // Three worlds with three shops each make nine instances. The first is read from the file,
    // which leaves 8. The player and coin templates nested in each shop do not add to the number.
    EXPECT_EQ(content.content().instancesFromPlans(), 8u);
    // Three dumps that all lacked the shops would be equal too, so this makes sure that the
    // deepest nested child is really in the first one.
    EXPECT_NE(dumps[0].find("Stand/Shop/Keeper/Back/Slot1"), std::string::npos);
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(dumps[2], dumps[0]);
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(logs[2], logs[0]);
}

TEST(Content, AnInstanceTooDeepForItsParentFailsAsTheFirstReadWould) {
    TempContent content;
    content.templ("tower", R"({"name": "Tower", "children": [{"name": "A", "children": [{"name": "B"}]}]})");
    eng::Prefab tower = content.content().loadTemplate("tower");
    TestWorld t;
    t.world.Instantiate(tower, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    t.world.Instantiate(tower, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    // The first call read the file and the second repeated it, so the failing call further down is
    // one that would use the stored plan.
    EXPECT_EQ(content.content().instancesFromPlans(), 1u);
    // Deep enough for the tower's root but not for its grandchild.
    eng::Object* top = t.make("Deep");
    // With the object made above, the chain holds kMaxObjectDepth - 1 objects. Those are the
    // ancestors of the tower's root; A has one more and B two more, and B is the one the error has
    // to name.
    for (int i = 0; i < eng::limits::kMaxObjectDepth - 2; ++i) top = t.make("Deep", top);
    size_t before = t.world.objectCount();
    try {
        t.world.Instantiate(tower, top);
        FAIL() << "no error";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("levels deep"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Tower/A/B"), std::string::npos) << e.what();
    }
    // A refused instance must not be counted as made from a plan.
    EXPECT_EQ(content.content().instancesFromPlans(), 1u);
    t.step();
    // Parts of the tower made before the limit was met must not stay behind under the deep chain.
    EXPECT_EQ(t.world.objectCount(), before);
}

TEST(Content, ASceneFileChangedBetweenLoadsIsReadAgain) {
    TempContent content;
    content.scene("s", R"({"objects": [{"name": "Before"}]})");
    // The list is a sequence of loads through one content object: an unchanged file twice, a
    // rewritten one, a malformed one and a repaired one. The last step shows that a failed load
    // does not stick.
    for (const char* name : {"Before", "Before", "After", "Broken", "After"}) {
        // Wrapped in std::string because == between two char pointers would compare addresses, not
        // text.
        if (std::string(name) == "After") content.scene("s", R"({"objects": [{"name": "After"}]})");
        if (std::string(name) == "Broken") content.scene("s", R"({"objects": [{"name": )");
        TestWorld t;
        if (std::string(name) == "Broken") {
            EXPECT_THROW(content.content().loadScene(t.world, "s"), eng::ContentError);
            continue;
        }
        content.content().loadScene(t.world, "s");
        EXPECT_NE(t.world.find(name), nullptr) << name;
        // One object exactly, so nothing from the previous text of the file is mixed into the new
        // one.
        EXPECT_EQ(t.world.objectCount(), 1u);
    }
}

TEST(Content, ColoursAndVectorsReadAsTheirNumbers) {
    struct Case {
        const char* text;
        eng::Vec4 want;
    };
    // Hex digits go in pairs: ff is 255, c9 is 201, 28 is 40 and 80 is 128, each divided by 255.
    // Both letter cases count, and a missing fourth part reads as 1.
    const Case cases[] = {
        {R"("#ffc928")", {255 / 255.0f, 201 / 255.0f, 40 / 255.0f, 1}},
        {R"("#FFC92880")", {255 / 255.0f, 201 / 255.0f, 40 / 255.0f, 128 / 255.0f}},
        {R"("#0a0B0c")", {10 / 255.0f, 11 / 255.0f, 12 / 255.0f, 1}},
        {R"([0.25, 0.5, 1])", {0.25f, 0.5f, 1, 1}},
        {R"([0.25, 0.5, 1, 0])", {0.25f, 0.5f, 1, 0}},
    };
    for (const Case& c : cases) {
        // Starts at 9 in all four parts, so a component that read leaves untouched can't match by
        // chance, above all the fourth one when the text gives only three.
        eng::Vec4 v{9, 9, 9, 9};
        eng::FieldCodec<eng::Vec4>::read(eng::json::parse(c.text), v, nullptr);
        EXPECT_EQ(v, c.want) << c.text;
    }
    // Five digits, a letter beyond f, too few numbers, too many, and a string among numbers: each
    // has to throw instead of giving a partly read colour.
    for (const char* bad :
         {R"("#12345")", R"("#12345g")", R"([1, 2])", R"([1, 2, 3, 4, 5])", R"([1, "a", 3])"}) {
        eng::Vec4 v;
        EXPECT_THROW(eng::FieldCodec<eng::Vec4>::read(eng::json::parse(bad), v, nullptr), std::runtime_error)
            << bad;
    }
    eng::Vec3 p;
    eng::FieldCodec<eng::Vec3>::read(eng::json::parse("[1, -2.5, 3]"), p, nullptr);
    EXPECT_EQ(p, eng::Vec3(1, -2.5f, 3));
    // A Vec3 takes three numbers and no more. A fourth is an error, not something to drop quietly.
    EXPECT_THROW(eng::FieldCodec<eng::Vec3>::read(eng::json::parse("[1, 2, 3, 4]"), p, nullptr),
                 std::runtime_error);
}

TEST(Content, CheckReportsEveryBadFileOfTheFolder) {
    TempContent content;
    content.write("build.json", R"({"scenes": ["good", "missing"]})");
    content.scene("good", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider"}]}]})");
    // Not in the build list, yet it has to be reported, because the check goes through the files
    // of the folder and not only through the listed scenes.
    content.scene("bad", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    content.templ("t", R"({"name": "T", "components": [{"type": "BoxCollider", "sise": 1}]})");
    // A template that scenes complete by patching is not a problem on its own.
    content.templ("partial", R"({"name": "P", "components": [{"type": "Priced", "prices": [1, 2]}]})");
    auto problems = content.content().check();
    // Both pieces must stand in the same problem; a file name in one entry and the fault in
    // another do not count.
    auto mentions = [&](const std::string& a, const std::string& b) {
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(a) != std::string::npos && p.find(b) != std::string::npos;
        });
    };
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_TRUE(mentions("build.json", "missing"));
    EXPECT_TRUE(mentions("bad.json", "Nope"));
    EXPECT_TRUE(mentions("t.json", "sise"));
    // The missing scene keeps its place in the list, so the index of a scene does not shift when
    // another one has no file.
    EXPECT_EQ(content.content().buildIndexOf("missing"), 1);
}

// A build list naming a scene that is not there fails where it is first read, at start-up, rather than when
// play reaches that scene; the folder check reports it once, whether or not the list was read before.
TEST(Content, ABuildListNamingASceneWithoutAFileIsRefusedWhenFirstRead) {
    struct Case {
        const char* list;
        int good;                        // the build index of "good"
        std::vector<std::string> named;  // in the message
    };
    const Case cases[] = {
        {R"(["good", "gone"])", 0, {"build.json", "\"gone\" has no file", "gone.json"}},
        {R"(["gone", "good", "also-gone"])", 1, {"build.json", "\"gone\"", "\"also-gone\""}},
        {R"(["good", "../good"])", 0, {"build.json", "\"../good\" has no file (not a scene name)"}},
    };
    for (const Case& c : cases) {
        // Both orders are tried, because a refusal that was already raised could otherwise hide
        // the problem from the check or make it appear twice.
        for (bool readBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.list) + (readBefore ? ", read before the check" : ""));
            TempContent content;
            content.write("build.json", std::string(R"({"scenes": )") + c.list + "}");
            content.scene("good", R"({"objects": [{"name": "A"}]})");
            auto expectNamed = [&](const std::string& what) {
                for (auto& n : c.named) EXPECT_NE(what.find(n), std::string::npos) << what;
            };
            if (readBefore) {
                try {
                    eng::SceneManager scenes(content.content());
                    // "good" has a valid file of its own, so the error can only come from the
                    // build list being read on the way.
                    scenes.loadScene("good");
                    // Records the failure without leaving the test, so the folder check below
                    // still runs for this case.
                    ADD_FAILURE() << "loaded";
                } catch (const eng::ContentError& e) {
                    expectNamed(e.what());
                }
                // Once refused, the list is what it says, so the game can name its scenes in messages.
                EXPECT_EQ(content.content().buildIndexOf("good"), c.good);
            }
            auto problems = content.content().check();
            // One problem even when the list names two missing scenes, as in the second case: the
            // message covers the whole list. The assertion also guards problems[0] below.
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            expectNamed(problems[0]);
        }
    }
}

// The whole list, however long, is not copied into the message.
TEST(Content, AMessageAboutManyMissingScenesNamesTheFirstFew) {
    TempContent content;
    std::string list;
    // Builds "s0", "s1" and so on up to "s1999" in quotes, with a comma before each name but the
    // first.
    for (int i = 0; i < 2000; ++i) list += (i ? ", \"s" : "\"s") + std::to_string(i) + "\"";
    content.write("build.json", R"({"scenes": [)" + list + "]}");
    try {
        content.content().buildScenes();
        ADD_FAILURE() << "read";
    } catch (const eng::ContentError& e) {
        std::string what = e.what();
        // The names s0 to s4 are written out, five in all, and 2000 - 5 leaves the 1995 of the
        // closing words. Both searches include the quotation marks, so each matches one whole name
        // only.
        EXPECT_NE(what.find("\"s4\" has no file"), std::string::npos) << what;
        EXPECT_EQ(what.find("\"s5\""), std::string::npos) << what;
        EXPECT_NE(what.find("and 1995 more"), std::string::npos) << what;
    }
}

// A system's rule for whole scenes runs at load, before any hook, and in the folder check, which lists every
// problem rather than the first.
TEST(Content, SceneChecksRunAtLoadAndInTheCheck) {
    // The rule is held under its name outside any world or content object, so it applies to each
    // scene loaded from here until it is removed by that same name.
    eng::SceneChecks::add(
        "test: no object named Forbidden", [](const eng::World& w, std::vector<std::string>& out) {
            for (const eng::Object* o : w.allObjects())
                if (o->name == "Forbidden")
                    out.push_back("object \"" + o->path() + "\": this scene may not hold it");
        });
    TempContent content;
    // The rule is broken twice, once at the root and once in a child, so that a check stopping at
    // the first problem can be told from one listing them all.
    content.scene("bad", R"({"objects": [{"name": "Forbidden", "components": [{"type": "Recorder"}]},
                                         {"name": "Box", "children": [{"name": "Forbidden"}]}]})");
    content.scene("good", R"({"objects": [{"name": "Allowed"}]})");
    TestWorld t;
    try {
        content.content().loadScene(t.world, "bad");
        ADD_FAILURE() << "loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json: object \"Forbidden\": this scene may not hold it"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(takeLog().empty());  // no hook ran
    auto problems = content.content().check();
    // Removed before the assertion that can end the test, so a failure there does not leave the
    // rule in force for later tests.
    eng::SceneChecks::remove("test: no object named Forbidden");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("object \"Forbidden\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("object \"Box/Forbidden\""), std::string::npos) << problems[1];
    // With the rule gone the same file loads into a new world, which proves that the rule alone
    // had refused it.
    TestWorld again;
    content.content().loadScene(again.world, "bad");
    EXPECT_NE(again.world.find("Box/Forbidden"), nullptr);
}

}  // namespace
