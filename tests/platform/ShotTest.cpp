/*
 * Runs the built mealcourt program as a child process and judges it by its exit code, its printed
 * text and the files it writes: a picture, a sound file and a recording. The Shot fixture gives a
 * test its own temporary folder, and each command sends its output to out.txt there, so output()
 * tells of the latest run and must be read before the next one. The walk test also repeats its run
 * in-process to learn where the player should appear, and the recording test compares two headless
 * runs. Without MC_MEALCOURT_BINARY the tests skip in SetUp.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#include "engine/Camera.h"
#include "runner/InputScript.h"
#include "runner/Sim.h"
#include "stb_image.h"

namespace {

namespace fs = std::filesystem;

// An image as packed 8-bit RGB, three bytes a pixel, rows from the top down.
struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    std::array<int, 3> at(int x, int y) const {
        // Projected points can land outside the picture; clamping makes them read the nearest edge
        // pixel instead of memory past the vector. The image must be at least 1x1.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        // In a 640-wide image, pixel (10, 2) starts at byte (2 * 640 + 10) * 3 = 3870.
        const unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white;
// the thresholds in the walk test are on this scale.
int diff(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class Shot : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef MC_MEALCOURT_BINARY
        GTEST_SKIP() << "built without the renderer";
#else
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("mc-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
#endif
    }
    void TearDown() override {
        std::error_code ec;
        // dir_ stays empty when SetUp skipped, and then there is nothing to delete. The error_code
        // overload keeps a failed removal from throwing out of TearDown.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    int shot(const std::string& args) { return mealcourt("shot " + args); }
    int mealcourt(const std::string& args) {
#ifdef MC_MEALCOURT_BINARY
        // The arguments go to the shell as they are, so callers quote their own paths. Stdout is
        // redirected before stderr is joined to it; the other way round, error messages would miss
        // out.txt.
        std::string cmd = std::string("'") + MC_MEALCOURT_BINARY + "' " + args + " >'" +
                          (dir_ / "out.txt").string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: on Linux exit code 2 arrives as
        // 512. A run ended by a signal gives -1, which matches no code the tests expect.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#else
        return -1;
#endif
    }
    std::string output() {
        std::ifstream in(dir_ / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

// The player walks up and to the right for a second; the picture must show it where the engine's camera
// projects it, distinct from the floor around it.
TEST_F(Shot, WalkDemoShowsThePlayerWhereTheEngineSaysItIs) {
    const std::string script = "{\"t\": 0, \"joy\": [0.7, 0.7]}\n{\"t\": 1.0, \"joy\": [0, 0]}\n";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the command reads it.
    std::ofstream(dir_ / "walk.jsonl") << script;
    const std::string png = (dir_ / "walk.png").string();
    ASSERT_EQ(
        shot("--scene walk-demo --seconds 1.5 --size 640x360 --input '" + (dir_ / "walk.jsonl").string() +
             "' --out '" + png + "' --data-dir '" + (dir_ / "data1").string() + "'"),
        0)
        << output();

    Png img;
    int n = 0;
    // The last argument asks for three channels whatever the file holds, which Png::at relies on;
    // n receives the file's own count.
    unsigned char* data = stbi_load(png.c_str(), &img.w, &img.h, &n, 3);
    ASSERT_NE(data, nullptr) << "no PNG at " << png;
    img.px.assign(data, data + size_t(img.w) * size_t(img.h) * 3);
    stbi_image_free(data);
    ASSERT_EQ(img.w, 640);
    ASSERT_EQ(img.h, 360);

    // The same run in-process tells where the player is and how the camera sees it.
    mc::RunOptions o;
    // Scene, time and size repeat the command line above, since the projection is only comparable
    // for the same run at the same size. The separate data folder keeps the first run's save out
    // of this one.
    o.scene = "walk-demo";
    o.seconds = 1.5;
    o.width = 640;
    o.height = 360;
    o.dataDir = (dir_ / "data2").string();
    eng::SceneManager scenes(eng::Content::shared());
    mc::runSim(o, scenes, mc::parseInputScript(script, "walk.jsonl"));
    eng::World& w = scenes.world();
    eng::Object* player = w.find("Player");
    ASSERT_NE(player, nullptr);
    eng::Camera* cam = w.mainCamera();
    ASSERT_NE(cam, nullptr);
    eng::Vec3 p = player->position();
    // The check of the starting point below needs the player to have left it.
    ASSERT_GT(glm::length(eng::Vec2(p.x, p.z)), 1.0f) << "the player should have walked";

    // Not blank: many colours, and the sky colour is not everywhere.
    std::set<int> colours;
    auto sky = std::array<int, 3>{int(cam->background.x * 255), int(cam->background.y * 255),
                                  int(cam->background.z * 255)};
    int skyish = 0;
    for (int y = 0; y < img.h; y += 3)
        for (int x = 0; x < img.w; x += 3) {
            auto c = img.at(x, y);
            colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
            if (diff(c, sky) < 12) ++skyish;
        }
    EXPECT_GT(colours.size(), 200u);
    // Every third pixel in both directions is sampled, and fewer than about 60% may be near the
    // sky colour: 213 * 120 * 6 / 10 = 15336 at 640x360.
    EXPECT_LT(skyish, (img.w / 3) * (img.h / 3) * 6 / 10);

    auto toImage = [&](eng::Vec3 world) {
        eng::Vec3 s = cam->WorldToScreenPoint(world);
        // Screen y grows upwards while image rows count down from the top, so y = 0 becomes row
        // 359 of 360.
        return std::array<int, 2>{int(s.x), img.h - 1 - int(s.y)};
    };
    // The floor's colour: the median of ground points in a ring around the player.
    std::vector<std::array<int, 3>> ring;
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 2 * eng::kPi / 12;
        auto q = toImage(p + eng::Vec3(std::cos(a) * 2.2f, 0, std::sin(a) * 2.2f));
        ring.push_back(img.at(q[0], q[1]));
    }
    std::sort(ring.begin(), ring.end(),
              [](auto& a, auto& b) { return a[0] + a[1] + a[2] < b[0] + b[1] + b[2]; });
    // The median by brightness lets a few of the twelve points fall on props or shadows without
    // shifting the floor colour, which an average would not.
    auto floor = ring[ring.size() / 2];

    // At the player's chest the picture differs from both floor and sky.
    auto chest = toImage(p + eng::Vec3(0, 1.0f, 0));
    // Of the 7x7 block of 49 pixels around the chest, more than half must differ clearly from both
    // floor and sky.
    int unlike = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            auto c = img.at(chest[0] + dx, chest[1] + dy);
            if (diff(c, floor) > 90 && diff(c, sky) > 90) ++unlike;
        }
    EXPECT_GE(unlike, 25) << "at pixel " << chest[0] << "," << chest[1] << " floor " << floor[0] << ","
                          << floor[1] << "," << floor[2];
    // Where the player started (now empty floor) the picture is floor again.
    auto start = toImage(eng::Vec3(0, 0.05f, 0));
    EXPECT_LT(diff(img.at(start[0], start[1]), floor), 60);
}

TEST_F(Shot, BadOptionsPrintUsageAndExit2) {
    // Appended to all cases but the first, which tests its absence. The 36000 s case asks for 36
    // million frames at 0.001 s each, far over the limit.
    const std::string out = " --out '" + (dir_ / "x.png").string() + "'";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--scene walk-demo --seconds 1", "--out is required"},
        {"--scene walk-demo --seconds 1 --size 12" + out, "--size needs WxH"},
        {"--scene walk-demo --seconds 1 --size 64x64junk" + out, "--size needs WxH, each 16 to 8192"},
        {"--scene walk-demo --seconds 1 --size +64x64" + out, "--size needs WxH, each 16 to 8192"},
        {"--scene walk-demo --seconds 1 --size 64x99999999999" + out, "--size needs WxH, each 16 to 8192"},
        {"--scene walk-demo --seconds 1 --size 8x64" + out, "--size needs WxH, each 16 to 8192"},
        {"--scene walk-demo --seconds 36000 --dt 0.001" + out, "a run is at most 2160000 frames"},
        {"--scene walk-demo --seconds 1 --frobnicate 3" + out, "unknown option"},
        {"--seconds 1" + out, "--scene is required"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(shot(c.args), 2) << c.args;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.args << "\n" << output();
        EXPECT_NE(output().find("usage: mealcourt shot"), std::string::npos) << c.args;
    }
    // A refused command must leave no picture behind.
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// The window's flags are checked before any window opens, so these need no display.
TEST_F(Shot, BadPlayFlagsPrintUsageAndExit2) {
    struct Case {
        std::string args, message;
    } cases[] = {
        {"play --frames 10junk", "--frames needs a count from 1 to 1000000"},
        {"play --frames 0", "--frames needs a count from 1 to 1000000"},
        {"play --frames 99999999999999999999", "--frames needs a count from 1 to 1000000"},
        {"play --frames -5", "--frames needs a count from 1 to 1000000"},
        {"play --size 640x", "--size needs WxH, each 16 to 8192"},
        {"play --scene", "--scene needs a scene name"},
        {"play --input", "--input needs an input file"},
        {"play --input /nonexistent/walk.jsonl", "cannot read input file /nonexistent/walk.jsonl"},
        {"play --input /", "input file / is a folder"},
        {"play --input " MC_SOURCE_DIR "/content/build.json", "build.json:1: needs a time \"t\" in seconds"},
        {"play --record", "--record needs a file"},
        {"play --record /nonexistent/r.jsonl", "cannot write record file /nonexistent/r.jsonl"},
        {"--bogus", "unknown option \"--bogus\""},
        // The headless runs' flags are unknown to the window, not said to belong to sim as shot says.
        {"play --hash", "mealcourt: unknown option \"--hash\""},
        {"play --seconds 1", "mealcourt: unknown option \"--seconds\""},
        {"play --out x.png", "mealcourt: unknown option \"--out\""},
        {"play --autoplay --input " MC_SOURCE_DIR "/tests/game/fixtures/kitchen-walk.jsonl",
         "mealcourt: --autoplay plays by itself: not with --input"},
        {"play --input " MC_SOURCE_DIR "/tests/game/fixtures/kitchen-walk.jsonl --record " MC_SOURCE_DIR
         "/tests/game/fixtures/kitchen-walk.jsonl",
         "mealcourt: --record would write over the --input script " MC_SOURCE_DIR
         "/tests/game/fixtures/kitchen-walk.jsonl: record to another file"},
        // A script that cannot be read is said first, as the window always has.
        {"play --input /nonexistent/walk.jsonl --record /nonexistent/walk.jsonl",
         "mealcourt: cannot read input file /nonexistent/walk.jsonl"},
    };
    // One case names a fixture from the source tree as both input and recording, so the refusal
    // has to come before that file is opened for writing, or the test would wipe it.
    for (auto& c : cases) {
        EXPECT_EQ(mealcourt(c.args), 2) << c.args;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.args << "\n" << output();
        EXPECT_NE(output().find("usage: mealcourt [play]"), std::string::npos) << c.args;
    }
}

// A new player's first shift as the speakers would have it: the music under the pickups, the serves and
// a pile of bills collected at once, never at full scale, never silent.
TEST_F(Shot, AShiftsSoundNeverReachesFullScale) {
    const std::string wav = (dir_ / "shift.wav").string();
    int rc = shot("--scene level-1 --seconds 24 --size 320x180 --input '" + std::string(MC_SOURCE_DIR) +
                  "/tests/game/fixtures/level-1-play.jsonl' --data-dir '" + (dir_ / "d").string() + "' --out '" +
                  (dir_ / "s.png").string() + "' --sound '" + wav + "'");
    // A machine that cannot capture sound is a reason to skip; any other failure still fails
    // below.
    if (rc == 1 && output().find("loopback device") != std::string::npos) GTEST_SKIP() << output();
    ASSERT_EQ(rc, 0) << output();
    EXPECT_NE(output().find("samples at full scale"), std::string::npos) << output();
    // The leading comma matters: without it, a count such as 10 would match too. The line before
    // tells a missing report from a nonzero count.
    EXPECT_NE(output().find(", 0 samples at full scale"), std::string::npos) << output();
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A 44-byte header, then 4 bytes a frame for two 16-bit channels: 4233644 bytes in all.
    ASSERT_EQ(bytes.size(), 44u + 24u * 44100u * 4u) << "24 s of 16-bit stereo at 44.1 kHz";
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    int peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Joins two little-endian bytes into a signed sample: 0x18, 0xFC becomes 0xFC18, which is
        // -1000, so 1000 is compared. Going through uint8_t first stops a signed char from
        // spreading its sign bit, and widening to int lets abs handle -32768.
        int v = std::abs(int(std::int16_t(std::uint16_t(std::uint8_t(bytes[i])) |
                                           std::uint16_t(std::uint8_t(bytes[i + 1]) << 8))));
        peak = std::max(peak, v);
    }
    EXPECT_GT(peak, 3000) << "it sounds";
    EXPECT_LT(peak, 32000) << "and keeps clear of full scale";
}

// The window records what its world took, step by step: the runner replays the recording to the run the
// script makes (its axes are inside the unit circle, so the window passes them on unchanged).
TEST_F(Shot, AWindowRecordingReplaysInTheRunner) {
    // Without a display the window runs under a virtual one; -a picks a free server number.
    std::string display = std::getenv("DISPLAY") ? "" : "xvfb-run -a ";
    if (!display.empty() && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no display and no xvfb-run";
    const std::string script = (dir_ / "s.jsonl").string(), rec = (dir_ / "rec.jsonl").string();
    std::ofstream(script) << "{\"t\":0.2,\"joy\":[0.6,0.8]}\n{\"t\":0.5,\"key\":\"C\"}\n"
                             "{\"t\":1,\"tap\":[160.5,20]}\n{\"t\":1.5,\"joy\":[-0.3,0.1]}\n";
#ifdef MC_MEALCOURT_BINARY
    // Spelled out instead of calling mealcourt() because xvfb-run has to stand before the binary.
    // It still writes to out.txt, so output() works as usual.
    std::string cmd = display + "'" + MC_MEALCOURT_BINARY +
                      "' play --scene level-1 --size 320x180 --input '" + script + "' --record '" + rec +
                      "' --data-dir '" + (dir_ / "w").string() + "' >'" + (dir_ / "out.txt").string() +
                      "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << output();
#endif
    // 1.5 s of script and the two seconds a scripted window plays past it.
    EXPECT_NE(
        output().find("replay: mealcourt sim --scene level-1 --seconds 3.500 --size 320x180 --input " + rec),
        std::string::npos)
        << output();
    EXPECT_NE(output().find("the play started with no save"), std::string::npos) << output();
    // Returns the whole printed text, not just the hash, so the two runs must print the same. Each
    // gets a fresh data folder, matching the recorded play, which began with no save.
    auto hash = [&](const std::string& input, const std::string& data) {
        EXPECT_EQ(mealcourt("sim --scene level-1 --seconds 3.5 --size 320x180 --hash --input '" + input +
                            "' --data-dir '" + (dir_ / data).string() + "'"),
                  0)
            << output();
        return output();
    };
    // Both results are copied strings, so it does not matter which run goes first or that the
    // later one overwrites out.txt.
    EXPECT_EQ(hash(rec, "r1"), hash(script, "r2"));
}

}  // namespace
#endif
