#include "game/save/SavedCourt.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Hash.h"
#include "engine/Limits.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
// Named, not anonymous: the save folder builds as one unity batch beside the piles' file.
namespace savedcourt {

struct State {
    std::string dir;  // the data folder `court` belongs to; empty until it is read
    Court court;
    // The record the court goes with: the one handed over last, or the one on disk when the file was read.
    std::uint64_t recordHash = 0;
    // Something that is not ours stands at the file's place and could not be moved: the court is not
    // written this run, rather than hold back every save of the record behind a write that cannot land.
    bool blocked = false;
    bool recordKnown = false;  // recordHash is set
};
State& state() {
    static State s;
    return s;
}

using json = nlohmann::json;

// One part's court, every value checked: a hostile file gets nothing it could use to pay or multiply.
bool courtOf(const json& part, Court& out, std::string& why) {
    auto c = part.find("court");
    if (c == part.end() || !c->is_object()) {
        why = "it has no court";
        return false;
    }
    Court court;
    auto integer = [&](const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
        auto it = c->find(key);
        if (it == c->end()) return true;  // an older file's missing value keeps its initial one
        if (!it->is_number_integer() || it->get<std::int64_t>() < lo || it->get<std::int64_t>() > hi) {
            why = std::string(key) + " is not a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi);
            return false;
        }
        v = it->get<std::int64_t>();
        return true;
    };
    auto real = [&](const char* key, double hi, double& v) {
        auto it = c->find(key);
        if (it == c->end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
            it->get<double>() > hi) {
            const std::string top =
                hi == std::floor(hi) && hi < 1e15 ? std::to_string(std::int64_t(hi)) : json(hi).dump();
            why = std::string(key) + " is not a number from 0 to " + top;
            return false;
        }
        v = it->get<double>();
        return true;
    };
    std::int64_t renovations = 0, owed = 0;
    if (!integer("renovations", 0, SavedCourt::kMaxRenovations, renovations)) return false;
    if (!integer("owed", 0, SavedCourt::kMaxOwed, owed)) return false;
    if (!real("rate", SavedCourt::kMaxRate, court.rate)) return false;
    if (!real("leftAt", SavedCourt::kMaxClock, court.leftAt)) return false;
    if (!real("owedSeconds", SavedCourt::kMaxOwedSeconds, court.owedSeconds)) return false;
    if (auto it = c->find("scene"); it != c->end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().size() > eng::limits::kMaxNameBytes) {
            why = "scene is not a scene name";
            return false;
        }
        court.scene = it->get<std::string>();
    }
    court.renovations = int(renovations);
    court.owed = owed;
    out = std::move(court);
    return true;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string payloadOf(const Court& c) {
    nlohmann::ordered_json j;
    j["renovations"] = c.renovations;
    j["scene"] = c.scene;
    j["rate"] = c.rate;
    j["leftAt"] = c.leftAt;
    j["owed"] = c.owed;
    j["owedSeconds"] = c.owedSeconds;
    return j.dump();
}

std::string partText(const savefile::CompanionPart& p) {
    return "{\"record\": \"" + eng::hashHex(p.recordHash) +
           "\", \"court\": " + std::string(p.payload.begin(), p.payload.end()) + "}";
}

// Runs on the writer's thread.
std::vector<std::uint8_t> compose(const savefile::CompanionPart& fresh,
                                  const savefile::CompanionPart* written) {
    std::string text = "{\"now\": " + partText(fresh);
    if (written) text += ",\n \"before\": " + partText(*written);
    text += "}\n";
    return bytesOf(text);
}

// Keeps what cannot be used out of the writer's way, so that nothing a player had is written over.
// False when it could not be moved.
bool keepAside(const std::string& file, const std::string& why) {
    try {
        const std::string kept = savefile::moveAside(file, "ignored");
        eng::Debug::Log("Court starts afresh: " + file + " ignored, " + why + "; kept as " + kept);
        return true;
    } catch (const std::exception& e) {
        eng::Debug::Log("Court starts afresh and is not kept this run: " + file + " ignored, " + why +
                        ", and it could not be kept aside (" + e.what() + ")");
        return false;
    }
}

void read() {
    State& s = state();
    const std::string dir = eng::Application::persistentDataPath();
    // A write of ours still to land would be read half-old.
    savefile::waitForWrites();
    bool unusable = false;
    auto side = savefile::readIfPlain(SavedCourt::path(), SavedCourt::kMaxBytes, &unusable);
    s = State{dir};
    // No file, no court to match: the record need not be read until the court is first written.
    if (!side && !unusable) {
        savefile::setWrittenCompanion(SavedCourt::path(), std::nullopt);
        return;
    }
    bool recordUnusable = false;
    auto record =
        savefile::readIfPlain(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes, &recordUnusable);
    const std::uint64_t h = record ? savefile::recordHash(*record) : 0;
    s.recordHash = h;
    s.recordKnown = true;
    std::string why = "it cannot be read as a file";
    // The record out of reach says nothing about the court: leave the file for a later run.
    if (recordUnusable && side) {
        eng::Debug::Log("Court not read: the save file cannot be read");
        savefile::setWrittenCompanion(SavedCourt::path(), std::nullopt);
        return;
    }
    if (side && SavedCourt::parse(*side, h, s.court, &why)) {
        savefile::setWrittenCompanion(SavedCourt::path(),
                                      savefile::CompanionPart{bytesOf(payloadOf(s.court)), h});
        return;
    }
    s.blocked = !keepAside(SavedCourt::path(), why);
    savefile::setWrittenCompanion(SavedCourt::path(), std::nullopt);
}

State& loaded() {
    State& s = state();
    if (s.dir != eng::Application::persistentDataPath()) read();
    return s;
}

// A blocked court rides as an empty companion with no file behind it, which the writer leaves out.
savefile::Companion companion(const State& s) {
    return {SavedCourt::path(),
            {bytesOf(payloadOf(s.court)), s.recordHash},
            s.blocked || s.court == Court{},
            compose};
}

}  // namespace savedcourt

std::string SavedCourt::path() { return eng::Application::persistentDataPath() + "/" + kFileName; }

const Court& SavedCourt::get() { return savedcourt::loaded().court; }

double SavedCourt::multiplier() { return 1.0 + kRenovationBonus * double(get().renovations); }

void SavedCourt::change(const std::function<void(Court&)>& edit) { edit(savedcourt::loaded().court); }

void SavedCourt::update(const std::function<void(Court&)>& edit) {
    savedcourt::State& s = savedcourt::loaded();
    edit(s.court);
    if (!s.recordKnown) {
        savefile::waitForWrites();
        bool unusable = false;
        auto record = savefile::readIfPlain(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes, &unusable);
        s.recordHash = record ? savefile::recordHash(*record) : 0;
        s.recordKnown = true;
    }
    if (!s.blocked) savefile::replaceCompanionInBackground(savedcourt::companion(s));
}

savefile::Companion SavedCourt::companionFor(std::span<const std::uint8_t> record) {
    savedcourt::State& s = savedcourt::loaded();
    s.recordHash = savefile::recordHash(record);
    s.recordKnown = true;
    return savedcourt::companion(s);
}

bool SavedCourt::parse(std::span<const std::uint8_t> file, std::uint64_t recordHash, Court& out,
                       std::string* why) {
    std::string problem;
    const nlohmann::json j = nlohmann::json::parse(file.begin(), file.end(), nullptr, false);
    if (!j.is_object()) {
        problem = "it is not a JSON object";
    } else {
        problem = "it goes with another save";
        for (const char* key : {"now", "before"}) {
            auto it = j.find(key);
            if (it == j.end() || !it->is_object()) continue;
            auto r = it->find("record");
            if (r == it->end() || !r->is_string() || r->get<std::string>() != eng::hashHex(recordHash))
                continue;
            if (savedcourt::courtOf(*it, out, problem)) return true;
            break;
        }
    }
    if (why) *why = problem;
    return false;
}

std::vector<std::uint8_t> SavedCourt::text(const Court& court, std::uint64_t recordHash) {
    return savedcourt::compose({savedcourt::bytesOf(savedcourt::payloadOf(court)), recordHash}, nullptr);
}

void SavedCourt::replace(const Court& court) { savedcourt::loaded().court = court; }

void SavedCourt::forget() { savedcourt::state() = savedcourt::State{}; }

}  // namespace mc
