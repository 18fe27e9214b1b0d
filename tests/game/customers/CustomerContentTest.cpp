/*
 * Takes the court demo scene, breaks it in one place at a time and expects the content check and
 * the scene loader to name the same object and problem. Further tests load the unbroken scene and
 * cast rays along the customers' walking paths, looking for obstacles in the way. A small
 * component defined here calls the truck line in ways it does not support, to show that the world
 * logs the exceptions and keeps running.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Content.h"
#include "game/customers/AIcreator.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/customers/SeatData.h"
#include "game/customers/TableManager.h"
#include "game/support/GameFixture.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// Reads the scene from the source tree anew on each call, so a test can change its copy freely. If
// the file cannot be opened, parsing the empty stream throws.
json courtDemo() {
    std::ifstream in(fs::path(MC_SOURCE_DIR) / "content" / "scenes" / "court-demo.json");
    return json::parse(in);
}

json gameTemplate(const std::string& name) {
    std::ifstream in(fs::path(MC_SOURCE_DIR) / "content" / "templates" / (name + ".json"));
    return json::parse(in);
}

// What checking a content folder holding `scene` (and the game's templates, with `templates` in place of
// theirs) reports.
std::vector<std::string> check(const json& scene, const json& templates = json::object()) {
    static int n = 0;
    fs::path dir = fs::temp_directory_path() /
                   ("mc-customercheck-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // Without options fs::copy takes a folder's files but not its subfolders, so content placed
    // deeper would not reach the check.
    for (const char* folder : {"templates", "models"})
        fs::copy(fs::path(MC_SOURCE_DIR) / "content" / folder, dir / folder);
    // Written after the copy, so a template of the same name replaces the game's file.
    for (auto it = templates.begin(); it != templates.end(); ++it)
        std::ofstream(dir / "templates" / (it.key() + ".json")) << it.value().dump();
    std::ofstream(dir / "scenes" / "c.json") << scene.dump();
    std::ofstream(dir / "build.json") << R"({"scenes": ["c"], "layers": {"Ground": 6}})";
    auto problems = eng::Content(dir.string()).check();
    fs::remove_all(dir);
    return problems;
}

// Gives the whole first line that contains the text, so the caller can look for the object's name
// in that same line. An empty result means that nothing matched.
std::string found(const std::vector<std::string>& lines, const std::string& what) {
    for (auto& l : lines)
        if (l.find(what) != std::string::npos) return l;
    return "";
}

// Fills the table up to the given number of seats by cloning an existing one. Each clone is added
// in two places, as a child object of the table and as a path in the manager's Seats, because an
// entry without its object would be reported as a missing reference instead.
void addSeats(json& s, int total) {
    json& table = object(s, "Table2");
    // A copy on purpose: it is renamed for each new seat, and a reference into the scene could
    // dangle when the children array grows.
    json seat = object(s, "Seat1");
    json& seats = component(s, "Table2", "TableManager")["Seats"];
    // Starts at the current count to carry on the numbering: a table with two seats filled up to
    // five gets Seat2, Seat3 and Seat4.
    for (int i = int(seats.size()); i < total; ++i) {
        seat["name"] = "Seat" + std::to_string(i);
        table["children"].push_back(seat);
        seats.push_back("Table2/Seat" + std::to_string(i));
    }
}

// A customer template showing only three of the four wished meals.
json threePictureCustomer() {
    json t = gameTemplate("customer");
    // Pictures are counted from zero, so erasing entry 3 drops the fourth.
    for (auto& c : t["components"])
        if (c["type"] == "AIcontroller") c["CustomerWantsImage"].erase(3);
    return t;
}

// Shared by the content check test and the loader test, so one list of mistakes covers both ways
// of finding them.
struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* object;  // named in the problem
    const char* problem;
    json templates = json::object();
};

// Each row changes the demo just past a limit, for example a tableID of 61 where 60 is the
// highest. In the last row the mistake sits in a template, but the object named is SceneRegistry,
// which holds the spawner that uses the template.
std::vector<Case> cases() {
    return {
        {"a table of five seats", [](json& s) { addSeats(s, 5); }, "Table2",
         "Seats has 5 seats: a table has one to four"},
        {"a table serving supply boxes",
         [](json& s) { component(s, "Table2", "TableManager")["_mealType"] = "SupplyBox"; }, "Table2",
         "_mealType SupplyBox"},
        {"a truck serving supply boxes",
         [](json& s) { component(s, "Truck", "HotDogQueuManager")["_mealType"] = "SupplyBox"; }, "Truck",
         "_mealType SupplyBox"},
        {"an unlock spot past the record's spots",
         [](json& s) { component(s, "UnlockSpot", "TableUnlock")["tableID"] = 61; }, "UnlockSpot",
         "field \"tableID\": 61 is outside the allowed range 0 to 60"},
        {"a seat path without waypoints", [](json& s) { object(s, "Table2S0In").erase("children"); },
         "Table2/Seat0", "enterPath \"Paths/Table2S0In\" has no waypoints"},
        {"a truck path without waypoints", [](json& s) { object(s, "TruckOut").erase("children"); }, "Truck",
         "exitPath \"Paths/TruckOut\" has no waypoints"},
        {"a customer with three wish pictures",
         [](json&) {},
         "SceneRegistry",
         "CustomerWantsImage has 3 pictures",
         {{"customer", threePictureCustomer()}}},
    };
}

// The mistake tests rest on this one: if the unchanged demo had problems, a reported problem would
// not prove that the change caused it.
TEST(CustomerContent, TheCourtDemoIsAValidBase) {
    auto problems = check(courtDemo());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(CustomerContent, CheckingNamesTheObjectAndFieldOfEachMistake) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        json s = courtDemo();
        c.change(s);
        // Looks for the problem text first and then for the object in the same line, so a right
        // message about the wrong object does not pass.
        std::string line = found(check(s, c.templates), c.problem);
        ASSERT_FALSE(line.empty()) << "not reported: " << c.problem;
        EXPECT_NE(line.find(std::string("object \"") + c.object + "\""), std::string::npos) << line;
    }
}

TEST(CustomerContent, TheLoaderRefusesEachMistakeWithTheSameMessage) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        json s = courtDemo();
        c.change(s);
        try {
            // Loading happens in the fixture's constructor, so the line after it is reached only
            // when the broken scene was accepted.
            GameFixture g(s, 0.02f, c.templates);
            ADD_FAILURE() << "loaded";
        } catch (const eng::ContentError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("object \"") + c.object + "\""), std::string::npos) << what;
        }
    }
}

// Counters, walls and the truck: what the court's scene puts on its obstacle layer.
constexpr std::uint32_t kObstacles = 1u << 8;

// Collects the positions of the path's direct children in order. A missing path gives an empty
// list, so the walk then consists of just the points that the caller adds.
std::vector<eng::Vec3> waypoints(const eng::Object* path) {
    std::vector<eng::Vec3> points;
    if (path)
        for (int i = 0; i < path->childCount(); ++i) points.push_back(path->child(i)->position());
    return points;
}

// Customers walk in straight lines from point to point: along each path, between a path and the seat it
// leads to, and up the truck's line place by place. Each walk that would cross an obstacle, with a
// customer's width and at knee and chest height, named with what it runs into.
std::vector<std::string> walksThroughObstacles(GameFixture& g) {
    std::vector<std::pair<std::string, std::vector<eng::Vec3>>> walks;
    for (const char* seatPath : {"Table1/Seat0", "Table1/Seat1", "Table2/Seat0", "Table2/Seat1"}) {
        eng::Object* seat = g.find(seatPath);
        auto* data = seat->GetComponent<mc::SeatData>();
        auto in = waypoints(data->enterPath.get()), out = waypoints(data->exitPath.get());
        // The seat is the last point of the way in and the first point of the way out, which
        // brings the stretches between path and seat into the test.
        in.push_back(seat->position());
        out.insert(out.begin(), seat->position());
        walks.push_back({std::string(seatPath) + " in", in});
        walks.push_back({std::string(seatPath) + " out", out});
    }
    auto* truck = g.get<mc::HotDogQueuManager>("Truck");
    const eng::Object* line = truck->queuPlaceHolder.get();
    auto in = waypoints(truck->enterPath.get()), out = waypoints(truck->exitPath.get());
    // Place 0 is the front of the line. Customers join at the back and move up, so the places are
    // added from the last to the first, and the way out begins at place 0.
    for (int i = line->childCount() - 1; i >= 0; --i) in.push_back(line->child(i)->position());
    out.insert(out.begin(), line->child(0)->position());
    walks.push_back({"Truck in", in});
    walks.push_back({"Truck out", out});

    std::vector<std::string> problems;
    for (auto& [what, points] : walks)
        for (size_t i = 1; i < points.size(); ++i) {
            // Step i leads from point i - 1 to point i, so the first stretch is step 1. The height
            // difference is dropped because the rays run level.
            eng::Vec3 d = points[i] - points[i - 1];
            d.y = 0;
            float length = glm::length(d);
            // Two points in the same place give no direction, and dividing by their distance would
            // produce invalid numbers.
            if (length < 1e-3f) continue;
            // The side vector is level and at a right angle to the walk: for a walk along x it is
            // (0, 0, 1). The offsets below use it to shift the rays to the left and right edges of
            // a customer half a unit wide.
            eng::Vec3 dir = d / length, side(-dir.z, 0, dir.x);
            eng::RaycastHit hit;
            bool blocked = false;
            // Up to six rays per step, three across at each of two heights. Once one hits, no more
            // are cast, so hit still holds that obstacle when its name is read below.
            for (float height : {0.4f, 1.2f})
                for (float offset : {-0.25f, 0.0f, 0.25f})
                    if (!blocked && g.world().Raycast(points[i - 1] + side * offset + eng::Vec3(0, height, 0),
                                                      dir, hit, length, kObstacles))
                        blocked = true;
            if (blocked)
                problems.push_back(what + " step " + std::to_string(i) + " runs into " +
                                   hit.object()->path());
        }
    return problems;
}

TEST(CourtDemoLayout, CustomersWalkAroundCountersWallsAndTheTruck) {
    GameFixture g(courtDemo(), 0.02f);
    auto problems = walksThroughObstacles(g);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Guards the test above, which would also pass if the rays never hit anything. Each bend moves one
// waypoint into a known obstacle and must be reported.
TEST(CourtDemoLayout, APathBentThroughAnObstacleIsFound) {
    struct Bend {
        const char* path;
        int waypoint;
        json to;
        // Waypoint 0 of a way out ends step 1, which starts at the seat or at the front of the
        // line. On a way in, step 1 runs from waypoint 0 to waypoint 1, so bending waypoint 1 of
        // TruckIn also shows up as step 1.
        const char* walk;  // the first walk reported, and what it runs into
        const char* obstacle;
    };
    for (const Bend& b :
         {Bend{"TruckOut", 0, {3.0, 0, 7.0}, "Truck out step 1", "Truck"},
          Bend{"Table1S0Out", 0, {-3.3, 0, 6.3}, "Table1/Seat0 out step 1", "HotDogStation/Counter"},
          Bend{"TruckIn", 1, {4.5, 0, -8.4}, "Truck in step 1", "FrontWallRight"}}) {
        SCOPED_TRACE(b.path);
        json s = courtDemo();
        object(s, b.path)["children"][b.waypoint]["position"] = b.to;
        GameFixture g(s, 0.02f);
        auto problems = walksThroughObstacles(g);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find(b.walk), std::string::npos) << problems.front();
        EXPECT_NE(problems.front().find(b.obstacle), std::string::npos) << problems.front();
    }
}

// A customer source's calls a truck line does not support.
class CallsTheTruckLine : public eng::Component {
    ENG_COMPONENT(CallsTheTruckLine)
public:
    eng::Ref<mc::HotDogQueuManager> line;
    int calls = 0;
    // The count goes up before the call that throws, so it includes the frames that failed. Odd
    // calls use CustomerEatAlready and even ones CustomerOrderRequested.
    void Update() override {
        ++calls;
        if (mc::HotDogQueuManager* q = line.get())
            calls % 2 ? q->CustomerEatAlready() : q->CustomerOrderRequested();
    }
    void reflect(eng::FieldIO& io) override { io("line", line); }
};
// Registering the type lets the scene JSON below create it by name, just like the game's own
// components.
ENG_REGISTER_COMPONENT(CallsTheTruckLine);

TEST(CustomerContent, InPlayATruckLinesUnsupportedCallsAreLoggedAndTheGameGoesOn) {
    json s = courtDemo();
    s["objects"].push_back(
        {{"name", "Caller"}, {"components", {{{"type", "CallsTheTruckLine"}, {"line", "Truck"}}}}});
    GameFixture g(s, 0.02f);
    // Fixtures pass exceptions on by default, which would end the test at the first call. Turned
    // off, the world logs and counts them as it does in play.
    g.world().rethrowExceptions = false;
    // Four frames make four calls and four exceptions. Calls 1 and 3 are CustomerEatAlready, hence
    // the two log lines expected below.
    g.step(4);
    EXPECT_EQ(g.get<CallsTheTruckLine>("Caller")->calls, 4);
    EXPECT_EQ(g.world().hookExceptions(), 4u);
    EXPECT_EQ(
        countLog("Exception in CallsTheTruckLine.Update on Caller: HotDogQueuManager.CustomerEatAlready: a "
                 "truck line has no seats; its customers leave through NextOne"),
        2);
    // The rest of the court goes on: the spawner sends customers to the tables and the line.
    g.run(2);
    // Two seconds at 0.02 seconds a frame are 100 more frames, which with the first four make 104.
    // The component keeps being updated although each of its updates throws.
    EXPECT_EQ(g.get<CallsTheTruckLine>("Caller")->calls, 104);
    EXPECT_GT(g.get<mc::AIcreator>("SceneRegistry")->created(), 0);
    // With exceptions passed on, as tests run, the same call throws.
    g.world().rethrowExceptions = true;
    EXPECT_THROW(g.get<mc::HotDogQueuManager>("Truck")->CustomerOrderRequested(), mc::NotImplemented);
}

}  // namespace
