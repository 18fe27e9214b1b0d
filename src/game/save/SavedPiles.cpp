#include "game/save/SavedPiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Hash.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
namespace {

using Scenes = SavedPiles::Scenes;

struct State {
    std::string dir;  // the data folder `scenes` belongs to; empty until it is read
    Scenes scenes;
    // The record the piles go with: the one handed over last, or the one on disk when the file was read.
    std::uint64_t recordHash = 0;
    bool recordKnown = false;  // recordHash is set (the record is read only when there are piles to keep)
    std::uint64_t world = 0;   // the world whose first pile read the file
    // Something that is not a file stands at the file's place and could not be moved: the piles are left
    // out of the saves this run, rather than hold back every save of the record behind a rename that
    // cannot land.
    bool blocked = false;
};
State& state() {
    static State s;
    return s;
}

std::string payloadThroughJson(const Scenes& scenes) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [scene, piles] : scenes) {
        nlohmann::ordered_json s = nlohmann::ordered_json::object();
        for (const auto& [pile, bills] : piles)
            if (bills > 0) s[pile] = bills;
        if (!s.empty()) j[scene] = std::move(s);
    }
    return j.dump();
}

// The same text as payloadThroughJson, written out directly (every save carries it): names that the
// library would escape, or could refuse, still go through it.
std::string payloadOf(const Scenes& scenes) {
    auto plain = [](const std::string& name) {
        for (unsigned char ch : name)
            if (ch < 0x20 || ch > 0x7e || ch == '"' || ch == '\\') return false;
        return true;
    };
    std::string out = "{";
    for (const auto& [scene, piles] : scenes) {
        bool opened = false;
        for (const auto& [pile, bills] : piles) {
            if (bills <= 0) continue;
            if (!plain(pile) || !plain(scene)) return payloadThroughJson(scenes);
            if (!opened) {
                if (out.size() > 1) out += ',';
                out += '"';
                out += scene;
                out += "\":{";
                opened = true;
            } else {
                out += ',';
            }
            out += '"';
            out += pile;
            out += "\":";
            out += std::to_string(bills);
        }
        if (opened) out += '}';
    }
    out += '}';
    return out;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Runs on the writer's thread: plain text around the two payloads, which are JSON already.
std::vector<std::uint8_t> compose(const savefile::CompanionPart& fresh,
                                  const savefile::CompanionPart* written) {
    auto part = [](const savefile::CompanionPart& p) {
        return "{\"record\": \"" + eng::hashHex(p.recordHash) +
               "\", \"scenes\": " + std::string(p.payload.begin(), p.payload.end()) + "}";
    };
    std::string text = "{\"now\": " + part(fresh);
    if (written) text += ",\n \"before\": " + part(*written);
    text += "}\n";
    return bytesOf(text);
}

// The piles of one part of the file; entries that are not counts of bills are left out.
Scenes scenesOf(const nlohmann::json& part) {
    Scenes out;
    auto it = part.find("scenes");
    if (it == part.end() || !it->is_object()) return out;
    for (auto s = it->begin(); s != it->end(); ++s) {
        if (!s->is_object()) continue;
        for (auto p = s->begin(); p != s->end(); ++p)
            if (p->is_number_integer() && p->get<std::int64_t>() > 0 &&
                p->get<std::int64_t>() <= SavedPiles::kMaxBills)
                out[s.key()][p.key()] = p->get<std::int64_t>();
    }
    return out;
}

// Takes in the file and the record beside it: the part that goes with the record on disk, else nothing.
void read() {
    State& s = state();
    const std::string dir = eng::Application::persistentDataPath();
    // A write of ours still to land would be read half-old.
    savefile::waitForWrites();
    bool sideUnreadable = false;
    auto side = savefile::readIfPlain(SavedPiles::path(), SavedPiles::kMaxBytes, &sideUnreadable);
    // No file, no piles: the record need not be looked at until a bill lands.
    if (!side && !sideUnreadable) {
        s = State{dir};
        savefile::setWrittenCompanion(SavedPiles::path(), std::nullopt);
        return;
    }
    bool recordUnreadable = false;
    auto record = savefile::readIfPlain(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes, &recordUnreadable);
    // Out of reach for now: what this process knows stays the best account of the piles.
    if (recordUnreadable && s.dir == dir) return;
    const std::uint64_t h = record ? savefile::recordHash(*record) : 0;
    Scenes scenes;
    std::string problem;
    if (side) {
        const auto j = nlohmann::json::parse(side->begin(), side->end(), nullptr, false);
        bool matched = false;
        if (j.is_object() && record)
            for (const char* key : {"now", "before"}) {
                auto it = j.find(key);
                if (it != j.end() && it->is_object() && it->value("record", "") == eng::hashHex(h)) {
                    scenes = scenesOf(*it);
                    matched = true;
                    break;
                }
            }
        if (!j.is_object())
            problem = "it is not a JSON object";
        else if (!matched && record)
            problem = "it goes with another save";
    } else if (sideUnreadable) {
        problem = "it cannot be read";
    }
    // A folder there would fail every rename over it (and the record waits for its companions), a pipe or
    // a link is not ours to write over: kept aside, as the court's file is.
    bool blocked = false;
    if (sideUnreadable) {
        try {
            problem += "; kept as " + savefile::moveAside(SavedPiles::path(), "ignored");
        } catch (const std::exception& e) {
            problem += ", and it could not be kept aside (" + std::string(e.what()) +
                       "): piles are not kept this run";
            blocked = true;
        }
    }
    if (!problem.empty())
        eng::Debug::Log("Money piles start empty: " + SavedPiles::path() + " ignored, " + problem);
    s = State{dir, std::move(scenes), h, true};
    s.blocked = blocked;
    // Whatever is there goes with the record on disk as read; the next write replaces it.
    if (sideUnreadable)
        savefile::setWrittenCompanion(SavedPiles::path(), std::nullopt);
    else
        savefile::setWrittenCompanion(SavedPiles::path(),
                                      savefile::CompanionPart{bytesOf(payloadOf(s.scenes)), h});
}

// The record on disk, for a pile that changes before the first save of the run.
void knowRecord(State& s) {
    if (s.recordKnown) return;
    savefile::waitForWrites();
    bool unreadable = false;
    auto record = savefile::readIfPlain(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes, &unreadable);
    s.recordHash = record ? savefile::recordHash(*record) : 0;
    s.recordKnown = true;
}

State& loaded() {
    State& s = state();
    if (s.dir != eng::Application::persistentDataPath()) read();
    return s;
}

savefile::Companion companion(const State& s) {
    const std::string payload = payloadOf(s.scenes);
    // Blocked piles ride as an empty companion with no file behind it, which the writer leaves out.
    return {SavedPiles::path(), {bytesOf(payload), s.recordHash}, s.blocked || payload == "{}", compose};
}

}  // namespace

std::string SavedPiles::path() { return eng::Application::persistentDataPath() + "/" + kFileName; }

std::int64_t SavedPiles::restore(std::uint64_t worldSerial, const std::string& scene,
                                 const std::string& pile) {
    State& s = state();
    if (s.world != worldSerial || s.dir != eng::Application::persistentDataPath()) {
        // After a failed write the file is older than the record this process holds, and so are its piles.
        if (s.dir != eng::Application::persistentDataPath() || !savefile::companionUnwritten(path())) read();
        s.world = worldSerial;
    }
    auto sc = s.scenes.find(scene);
    if (sc == s.scenes.end()) return 0;
    auto p = sc->second.find(pile);
    return p == sc->second.end() ? 0 : p->second;
}

void SavedPiles::add(const std::string& scene, const std::string& pile, std::int64_t bills) {
    State& s = loaded();
    std::int64_t& n = s.scenes[scene][pile];
    n = std::max<std::int64_t>(0, std::min(kMaxBills, n + bills));
    knowRecord(s);
    if (!s.blocked) savefile::replaceCompanionInBackground(companion(s));
}

void SavedPiles::collected(const std::string& scene, const std::string& pile) {
    State& s = loaded();
    auto sc = s.scenes.find(scene);
    if (sc == s.scenes.end()) return;
    auto p = sc->second.find(pile);
    if (p != sc->second.end() && p->second > 0) --p->second;
}

savefile::Companion SavedPiles::companionFor(std::span<const std::uint8_t> record) {
    State& s = loaded();
    s.recordHash = savefile::recordHash(record);
    s.recordKnown = true;
    return companion(s);
}

bool SavedPiles::parse(std::span<const std::uint8_t> file, std::uint64_t recordHash, Scenes& out,
                       std::string* why) {
    const auto j = nlohmann::json::parse(file.begin(), file.end(), nullptr, false);
    auto fail = [&](const std::string& p) {
        if (why) *why = p;
        return false;
    };
    if (!j.is_object()) return fail("it is not a JSON object");
    for (const char* key : {"now", "before"}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_object() || it->value("record", "") != eng::hashHex(recordHash))
            continue;
        auto sc = it->find("scenes");
        if (sc == it->end() || !sc->is_object()) return fail("it has no scenes");
        Scenes scenes;
        for (auto s = sc->begin(); s != sc->end(); ++s) {
            if (!s->is_object())
                return fail("scene \"" + s.key().substr(0, 64) + "\" is not a list of piles");
            for (auto p = s->begin(); p != s->end(); ++p) {
                if (!p->is_number_integer() || p->get<std::int64_t>() < 0 ||
                    p->get<std::int64_t>() > kMaxBills)
                    return fail("pile \"" + p.key().substr(0, 64) + "\" does not hold from 0 to " +
                                std::to_string(kMaxBills) + " bills");
                if (p->get<std::int64_t>() > 0) scenes[s.key()][p.key()] = p->get<std::int64_t>();
            }
        }
        out = std::move(scenes);
        return true;
    }
    return fail("it goes with another save");
}

std::vector<std::uint8_t> SavedPiles::text(const Scenes& scenes, std::uint64_t recordHash) {
    return compose({bytesOf(payloadOf(scenes)), recordHash}, nullptr);
}

void SavedPiles::clear() { loaded().scenes.clear(); }

void SavedPiles::replace(Scenes scenes) {
    State& s = loaded();
    s.scenes = std::move(scenes);
    for (auto& [scene, piles] : s.scenes)
        for (auto& [pile, bills] : piles) bills = std::clamp<std::int64_t>(bills, 0, kMaxBills);
}

void SavedPiles::forget() { state() = State{}; }

std::int64_t SavedPiles::total() {
    std::int64_t n = 0;
    for (const auto& [scene, piles] : loaded().scenes)
        for (const auto& [pile, bills] : piles) n += bills;
    return n;
}

}  // namespace mc
