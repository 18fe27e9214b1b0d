/*
 * Turns a pin's text into arguments and an expected hash, and runs the sim command inside the
 * current process to get the hash it prints. The arguments are rebuilt as an argv, and both output
 * streams are redirected into strings. What the run would disturb is held by scoped objects that
 * undo themselves in reverse order: the streams first, then the scratch services, then the save
 * record.
 */
#include "runner/Replay.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/Application.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "runner/SimCommand.h"

namespace mc {

ReplayPin parseReplayPin(const std::string& text) {
    ReplayPin pin;
    bool haveArgs = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("args:", 0) == 0) {
            // Words from several "args:" lines add up in order; an "args:" line with no words
            // still ends in the error below.
            std::istringstream words(line.substr(5));
            for (std::string w; words >> w;) pin.args.push_back(w);
            haveArgs = true;
        } else if (line.rfind("hash:", 0) == 0) {
            std::istringstream words(line.substr(5));
            words >> pin.hash;
        }
    }
    if (!haveArgs || pin.args.empty()) throw std::runtime_error("the pin has no \"args:\" line");
    if (pin.hash.empty()) throw std::runtime_error("the pin has no \"hash:\" line");
    return pin;
}

namespace {
// Points a standard stream at a string for the life of the scope.
struct Capture {
    std::ostream& stream;
    std::ostringstream text;
    std::streambuf* old;
    explicit Capture(std::ostream& s) : stream(s), old(s.rdbuf(text.rdbuf())) {}
    ~Capture() { stream.rdbuf(old); }
};
}  // namespace

ReplayResult replaySim(const std::vector<std::string>& args, const std::string& dataDir) {
    std::vector<std::string> all{"sim"};
    all.insert(all.end(), args.begin(), args.end());
    for (const char* a : {"--data-dir", dataDir.c_str(), "--hash"}) all.emplace_back(a);
    std::vector<char*> argv;
    // These pointers lead into the strings of all, so all must not grow or change after this loop.
    for (auto& a : all) argv.push_back(a.data());
    ReplayResult r;
    {
        // The save record belongs to whoever runs: the run loads its own from the empty folder.
        struct SetAside {
            std::unique_ptr<SaveLoadSystem> record = std::move(SaveLoadSystem::instance);
            ~SetAside() { SaveLoadSystem::instance = std::move(record); }
        } saveRecord;
        eng::ScratchServices services(dataDir);
        Capture out(std::cout), err(std::cerr);
        try {
            r.exitCode = runSimCommand(int(argv.size()), argv.data());
        } catch (const std::exception& e) {
            // std::cerr is still captured here, so the message ends up in r.errors.
            std::cerr << "mealcourt sim: " << e.what() << "\n";
            r.exitCode = 1;
        }
        // Must come before the block ends, while the run's services are still in place.
        savefile::waitForDurability();
        r.hash = out.text.str();
        r.errors = err.text.str();
    }
    while (!r.hash.empty() && (r.hash.back() == '\n' || r.hash.back() == '\r')) r.hash.pop_back();
    return r;
}

}  // namespace mc
