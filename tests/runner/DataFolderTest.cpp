// What can be found in the data folder in place of the game's files (a pipe, a folder, a file of gigabytes,
// a link out of the folder, a link planted under a writer's temporary name) and a content folder that
// cannot be looked at: the game starts without waiting on anything, says what it refused and where,
// writes nothing outside the folder and loses no progress; a command answers and exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "support/TempDir.h"
#include "ui/Settings.h"

namespace {

namespace fs = std::filesystem;
using mc::CurrentLevel;
using mc::SaveLoadSystem;
using mc::platform::Settings;

constexpr int kProgress = 340;  // the money in the save the player already has
constexpr std::uintmax_t kEightGiB = std::uintmax_t(8) << 30;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string record(int money) {
    SaveLoadSystem r;
    r.TotalMoney = money;
    const auto bytes = r.encode();
    return std::string(bytes.begin(), bytes.end());
}

int moneyIn(const fs::path& file) {
    try {
        const std::string b = readText(file);
        return SaveLoadSystem::decode(std::vector<std::uint8_t>(b.begin(), b.end()))->TotalMoney;
    } catch (const std::exception&) {
        return -1;
    }
}

bool isPipe(const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }

// A reader blocked on a pipe (the fault under test) would hang the test: once `seconds` have passed,
// every pipe under the folder is opened for writing and closed again, which ends such a wait with an
// empty read, and the test fails instead.
class PipeRelease {
public:
    PipeRelease(fs::path dir, double seconds) : dir_(std::move(dir)) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock lock(m_);
            if (stop_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; }))
                return;
            while (!stopping_) {
                std::error_code ec;
                for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
                     it.increment(ec))
                    if (it->is_fifo(ec)) {
                        const int fd = ::open(it->path().c_str(), O_WRONLY | O_NONBLOCK);
                        if (fd >= 0) fired_ = true, ::close(fd);
                    }
                stop_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stopping_; });
            }
        });
    }
    ~PipeRelease() {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    fs::path dir_;
    std::mutex m_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

struct Outcome {
    int code = -1;  // the exit status; 124 when the command had to be stopped
    std::string out;
};

// Runs the binary in `cwd` with its output and a time limit; `prefix` goes before it (env settings, or a
// change of user).
Outcome runBinary(const std::string& args, const std::string& prefix = "",
                  const fs::path& cwd = fs::current_path()) {
    const std::string bin = std::string(MC_BINARY_DIR) + "/mealcourt";
    const std::string cmd =
        "cd '" + cwd.string() + "' && " + prefix + " timeout -k 5 120 " + bin + " " + args + " 2>&1";
    Outcome r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The places of one case: the data folder as the player has it (a save with progress, a level file, the
// settings), a folder outside it, and the content folder a run is pointed at ("" for the usual one).
struct Folders {
    testsupport::TempDir root{"datafolder"};
    fs::path data = root.path / "data", outside = root.path / "outside";
    std::string content;
    fs::path in(const std::string& name) const { return data / name; }
    // A flush still under way into a folder about to go would be reported to the next test.
    ~Folders() { mc::savefile::waitForDurability(); }
    void prepare() {
        mc::savefile::waitForDurability();
        fs::remove_all(data);
        fs::remove_all(outside);
        fs::create_directories(data);
        fs::create_directories(outside);
        // A run under another user writes here too.
        fs::permissions(data, fs::perms::all);
        content.clear();
        writeText(in("save.dat"), record(kProgress));
        writeText(in(CurrentLevel::kFileName), R"({"scene": "level-2"})");
        writeText(in(Settings::kFileName), R"({"music": false})");
    }
};

enum class Where { Save, Level, Settings, Content };

struct Hazard {
    std::string name;
    Where where;
    std::function<void(Folders&)> plant;
    // In the message that names what was refused; empty when nothing is to be refused.
    std::string phrase;
    // What must hold of the folder after the game started and saved (beyond the outside files untouched).
    std::function<void(const Folders&)> kept;
};

const char* fileOf(Where w) {
    switch (w) {
        case Where::Save:
            return "save.dat";
        case Where::Level:
            return CurrentLevel::kFileName;
        case Where::Settings:
            return Settings::kFileName;
        default:
            return "";
    }
}

// A piece of what the start writes into the level file and the settings, and of what they held before.
std::string fresh(Where w) { return w == Where::Level ? "level-1" : "\"music\": true"; }
std::string stale(Where w) { return w == Where::Level ? "level-2" : "\"music\": false"; }

// Hazards in place of each of the three files, and under each writer's temporary name.
std::vector<Hazard> hazards() {
    std::vector<Hazard> out;
    auto savedOn = [](int money) {
        return [money](const Folders& f) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.in("save.dat"))));
            EXPECT_EQ(moneyIn(f.in("save.dat")), money) << "the progress, and the save made since";
        };
    };
#ifdef MC_HAVE_RENDER_CORE
    const std::vector<Where> files = {Where::Save, Where::Level, Where::Settings};
#else  // the settings live with the front-ends' controls, built where the renderer is
    const std::vector<Where> files = {Where::Save, Where::Level};
#endif
    for (Where w : files) {
        const std::string file = fileOf(w);
        // The player's progress, once the start has saved 5 more.
        auto progress = w == Where::Save ? std::function<void(const Folders&)>([](const Folders&) {})
                                         : savedOn(kProgress + 5);
        out.push_back({"a pipe", w,
                       [file](Folders& f) {
                           fs::remove(f.in(file));
                           ASSERT_EQ(::mkfifo(f.in(file).c_str(), 0644), 0);
                       },
                       "is a pipe, not a regular file",
                       [file, w, progress](const Folders& f) {
                           progress(f);
                           // save.dat is not written over: whatever put it there keeps it.
                           if (w == Where::Save) {
                               EXPECT_TRUE(isPipe(f.in(file)));
                           }
                       }});
        out.push_back({"a folder", w,
                       [file](Folders& f) {
                           fs::remove(f.in(file));
                           fs::create_directories(f.in(file));
                           writeText(f.in(file) / "keep", "x");
                       },
                       "Is a directory",
                       [file, progress](const Folders& f) {
                           progress(f);
                           EXPECT_EQ(readText(f.in(file) / "keep"), "x");
                       }});
        out.push_back({"a sparse 8 GiB file", w,
                       [file](Folders& f) { fs::resize_file(f.in(file), kEightGiB); },
                       w == Where::Settings ? "larger than 4096 bytes" : "8589934592 bytes",
                       [file, w, progress](const Folders& f) {
                           progress(f);
                           // A damaged save is kept aside whole; the start goes on with a fresh record.
                           if (w == Where::Save) {
                               EXPECT_EQ(fs::file_size(f.in(file + ".damaged-1")), kEightGiB);
                           }
                       }});
        out.push_back({"a link to a file outside", w,
                       [file](Folders& f) {
                           fs::rename(f.in(file), f.outside / file);
                           fs::create_symlink(f.outside / file, f.in(file));
                       },
                       "",
                       [file, w, progress, savedOn](const Folders& f) {
                           // Read through the link; written as a file of the folder, the link gone.
                           if (w == Where::Save) savedOn(kProgress + 5)(f);
                           progress(f);
                           EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.in(file))));
                       }});
        out.push_back({"a link to a pipe outside", w,
                       [file](Folders& f) {
                           fs::remove(f.in(file));
                           ASSERT_EQ(::mkfifo((f.outside / file).c_str(), 0644), 0);
                           fs::create_symlink(f.outside / file, f.in(file));
                       },
                       "is a pipe, not a regular file",
                       [file, progress](const Folders& f) {
                           progress(f);
                           EXPECT_TRUE(isPipe(f.outside / file));
                       }});
        // A link under the temporary name would have the write go through it to the file it names.
        out.push_back({"a link at the temporary name", w,
                       [file](Folders& f) {
                           writeText(f.outside / "victim", "not the game's");
                           fs::create_symlink(f.outside / "victim", f.in(file + ".tmp"));
                       },
                       "",
                       [file, w, savedOn](const Folders& f) {
                           savedOn(kProgress + 5)(f);
                           EXPECT_FALSE(fs::exists(fs::symlink_status(f.in(file + ".tmp"))));
                           if (w != Where::Save) {
                               EXPECT_NE(readText(f.in(file)).find(fresh(w)), std::string::npos);
                           }
                       }});
        out.push_back({"a folder at the temporary name", w,
                       [file](Folders& f) { fs::create_directories(f.in(file + ".tmp") / "x"); },
                       "a folder is in its place",
                       [file, w, savedOn](const Folders& f) {
                           // The write failed; the file it would have replaced is as it was.
                           savedOn(w == Where::Save ? kProgress : kProgress + 5)(f);
                           if (w != Where::Save) {
                               EXPECT_NE(readText(f.in(file)).find(stale(w)), std::string::npos);
                           }
                       }});
    }
    // The content folder, which every command looks for first.
    auto content = [](std::string name, std::function<std::string(const Folders&)> dir) {
        return Hazard{
            "content folder: " + name, Where::Content, [dir](Folders& f) { f.content = dir(f); }, "", {}};
    };
    out.push_back(content("a loop of links", [](const Folders& f) {
        fs::create_symlink(f.outside / "b", f.outside / "a");
        fs::create_symlink(f.outside / "a", f.outside / "b");
        return (f.outside / "a").string();
    }));
    out.push_back(content("a regular file", [](const Folders& f) {
        writeText(f.outside / "plain", "x");
        return (f.outside / "plain").string();
    }));
    out.push_back(content("a folder under a regular file", [](const Folders& f) {
        writeText(f.outside / "plain", "x");
        return (f.outside / "plain" / "content").string();
    }));
    return out;
}

// Every file under `dir` with its bytes (a pipe or a link as what it is, never opened).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        const auto st = e.symlink_status();
        out[e.path().string()] = fs::is_symlink(st)        ? "-> " + fs::read_symlink(e.path()).string()
                                 : fs::is_regular_file(st) ? readText(e.path())
                                                           : "type " + std::to_string(int(st.type()));
    }
    return out;
}

std::string allMessages(const std::string& settingsProblem) {
    std::string all = settingsProblem + "\n";
    for (const auto& l : eng::Debug::lines()) all += l + "\n";
    for (const auto& f : eng::SaveStatus::distinctFailures()) all += f.reason + ": " + f.detail + "\n";
    return all;
}

TEST(DataFolder, NothingInTheFoldersHangsAStartLosesProgressOrIsWrittenThrough) {
    for (Hazard& h : hazards()) {
        const std::string file = fileOf(h.where);
        SCOPED_TRACE(h.name + (file.empty() ? "" : " as " + file));
        Folders f;

        // The start of the game and a save of each file, in this process.
        f.prepare();
        h.plant(f);
        auto outside = snapshot(f.outside);
        if (h.where == Where::Content) {
            // Found the folder without a fault of its own; its first read names it and says what is wrong.
            const char* old = std::getenv("MC_CONTENT_DIR");
            const std::string saved = old ? old : "";
            ::setenv("MC_CONTENT_DIR", f.content.c_str(), 1);
            eng::Content::setShared(nullptr);
            // Away from a working folder holding a content/ of its own, which an absent folder gives way to.
            const fs::path cwd = fs::current_path();
            fs::current_path(f.root.path);
            try {
                eng::Content& c = eng::Content::shared();
                EXPECT_EQ(c.dir(), f.content);
                c.buildScenes();
                ADD_FAILURE() << "the build's list was read from " << f.content;
            } catch (const eng::ContentError& e) {
                EXPECT_NE(std::string(e.what()).find(f.content), std::string::npos) << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not a content error: " << e.what();
            }
            fs::current_path(cwd);
            old ? ::setenv("MC_CONTENT_DIR", saved.c_str(), 1) : ::unsetenv("MC_CONTENT_DIR");
            eng::Content::setShared(nullptr);
        } else {
            eng::Application::setPersistentDataPath(f.data.string());
            eng::Debug::clear();
            eng::SaveStatus::reset();
            SaveLoadSystem::instance.reset();
            std::string problem;
            bool released = false;
            {
                PipeRelease release(f.root.path, 20);
                SaveLoadSystem::Load();
                SaveLoadSystem::instance->TotalMoney += 5;
                SaveLoadSystem::Save();
                SaveLoadSystem::waitForWrites();
                (void)CurrentLevel::read(eng::Content::shared());
                CurrentLevel::write("level-1");
#ifdef MC_HAVE_RENDER_CORE
                Settings s = Settings::load(&problem);
                s.music = true;
                (void)s.save();
#endif
                released = release.fired();
            }
            EXPECT_FALSE(released) << "the start waited on a pipe";
            const std::string said = allMessages(problem);
            if (!h.phrase.empty()) {
                EXPECT_NE(said.find(h.phrase), std::string::npos) << said;
                EXPECT_NE(said.find(f.in(file).string()), std::string::npos) << "the file is named: " << said;
            }
            h.kept(f);
            mc::savefile::waitForDurability();
            SaveLoadSystem::instance.reset();
        }
        EXPECT_EQ(snapshot(f.outside), outside) << "nothing outside the data folder was written";

        // The same through the commands, in a process of their own.
        f.prepare();
        h.plant(f);
        outside = snapshot(f.outside);
        struct Command {
            std::string args;
            int code;
            std::string phrase;  // in its output, when given
        };
        const std::string sim = "sim --scene level-1 --seconds 0.5 --hash --data-dir " + f.data.string();
        const bool atTemp = h.name.find("temporary") != std::string::npos;
        std::vector<Command> commands;
        if (h.where == Where::Content) {
            for (std::string args :
                 {sim, sim + " --autoplay", std::string("check-content"),
                  "shot --scene level-1 --seconds 0.1 --out " + (f.root.path / "x.png").string()})
                commands.push_back({args, 1, f.content});
        } else if (h.where == Where::Save && atTemp) {
            commands.push_back({"save new " + f.in(file).string(), h.phrase.empty() ? 0 : 1, h.phrase});
        } else if (h.where == Where::Save) {
            commands.push_back({"save show " + f.in(file).string(), h.phrase.empty() ? 0 : 1, h.phrase});
        }
        if (h.where != Where::Content) commands.push_back({sim, 0, ""});
        const std::string env = f.content.empty() ? "" : "MC_CONTENT_DIR='" + f.content + "'";
        for (const Command& c : commands) {
            SCOPED_TRACE(c.args);
            // From a working folder without a content/ of its own, which an absent folder would give way to.
            const Outcome r = runBinary(c.args, env, f.root.path);
            if (r.code == 124) {
                ADD_FAILURE() << "the command waited: " << r.out;
                continue;
            }
            EXPECT_EQ(r.out.find("terminate"), std::string::npos) << r.out;
            // A build without a renderer has no shot to take.
            if (c.args.rfind("shot", 0) == 0 && r.out.find("no renderer") != std::string::npos) continue;
            EXPECT_EQ(r.code, c.code) << r.out;
            if (!c.phrase.empty()) {
                EXPECT_NE(r.out.find(c.phrase), std::string::npos) << r.out;
            }
        }
        if (h.where == Where::Level || h.where == Where::Settings) {
            EXPECT_EQ(moneyIn(f.in("save.dat")), kProgress) << "the progress is as it was";
        }
        EXPECT_EQ(snapshot(f.outside), outside) << "nothing outside the data folder was written";
    }
}

// A working folder the user may not look into (which root always may: the case runs as another user),
// with the content folder named relative to it: the folder cannot even be examined, and each command
// says so and exits.
TEST(DataFolder, AContentFolderInAWorkingFolderTheUserCannotReadIsAnsweredByEveryCommand) {
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "runs as root, with setpriv";
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    if (runBinary("--help", asNobody).code != 0) GTEST_SKIP() << "the binary is out of another user's reach";
    Folders f;
    f.prepare();
    const fs::path locked = f.root.path / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_all);
    for (const std::string args :
         {"sim --scene level-1 --seconds 0.5 --data-dir " + f.data.string(), std::string("check-content")}) {
        SCOPED_TRACE(args);
        const Outcome r = runBinary(args, "MC_CONTENT_DIR=content " + asNobody, locked);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("content/"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Permission denied"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("terminate"), std::string::npos) << r.out;
    }
}

}  // namespace
