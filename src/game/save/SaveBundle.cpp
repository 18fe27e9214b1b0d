/*
 * Packs the save record and its side files into one JSON text and unpacks it again. ofDataFolder
 * gathers the files, encode writes them out, and decode checks a text part by part before handing
 * anything over. The hash of the record's bytes ties the parts together: the court and the piles
 * are read and written against it, so the record has to be in hand before either of them. The
 * base64 helpers carry the binary record through the JSON.
 */
#include "game/save/SaveBundle.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Limits.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
// Named, not anonymous: the save folder builds as one unity batch.
namespace savebundle {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(std::span<const std::uint8_t> in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        // Three bytes make 24 bits, cut into four characters of 6 bits; bytes missing at the end
        // count as zero and their characters become "=". The two bytes 4D 61 (hex) give 4D6100, so
        // the values 19, 22 and 4, written "TWE=".
        const std::uint32_t n = std::uint32_t(in[i]) << 16 |
                                (i + 1 < in.size() ? std::uint32_t(in[i + 1]) << 8 : 0) |
                                (i + 2 < in.size() ? std::uint32_t(in[i + 2]) : 0);
        out += kBase64[n >> 18 & 63];
        out += kBase64[n >> 12 & 63];
        out += i + 1 < in.size() ? kBase64[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Strict: whole groups of four, padding only at the end; std::nullopt for anything else.
std::optional<std::vector<std::uint8_t>> fromBase64(const std::string& in) {
    if (in.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const bool last = i + 4 == in.size();
        // Only the last group may be padded, by one or two "=". A "=" anywhere else reaches
        // value(), which returns -1, and the whole text is refused.
        const int pad = last ? (in[i + 3] == '=') + (in[i + 2] == '=' && in[i + 3] == '=') : 0;
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            // Padding adds zero bits, so the other characters keep their places: "TWE=" gives
            // 4D6100 again, and with pad 1 only 4D and 61 are kept.
            const int v = k >= 4 - pad ? 0 : value(in[i + std::size_t(k)]);
            if (v < 0) return std::nullopt;
            n = n << 6 | std::uint32_t(v);
        }
        out.push_back(std::uint8_t(n >> 16));
        if (pad < 2) out.push_back(std::uint8_t(n >> 8 & 0xff));
        if (pad < 1) out.push_back(std::uint8_t(n & 0xff));
    }
    return out;
}

// A plain file's bytes within `maxBytes`; std::nullopt for a missing one or anything else in its place.
std::optional<std::vector<std::uint8_t>> plainFileBytes(const std::string& file, std::size_t maxBytes) {
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as something else even when it leads
    // to a plain file. With the error code passed in, a missing file gives a type to compare, not
    // an exception.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::regular)
        return std::nullopt;
    try {
        return savefile::readAll(file, maxBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::uint8_t> bytesOfText(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace savebundle

// The first byte that is not white space decides. Empty or blank input is not a bundle.
bool SaveBundle::looksLikeOne(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r') continue;
        return b == '{';
    }
    return false;
}

std::optional<SaveBundle> SaveBundle::ofDataFolder() {
    // Must come before the reads: a write still under way could leave the record and its side
    // files from different saves.
    SaveLoadSystem::waitForWrites();
    SaveBundle b;
    try {
        b.record = savefile::readAll(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes);
    } catch (const std::exception& e) {
        eng::Debug::Log(std::string("Export save: ") + e.what());
        return std::nullopt;
    }
    // Taken from the very bytes that go into the bundle, so a court or piles file that parse does
    // not accept for this record is dropped while the export goes on.
    const std::uint64_t h = savefile::recordHash(b.record);
    if (auto f = savebundle::plainFileBytes(SavedCourt::path(), SavedCourt::kMaxBytes)) {
        Court c;
        if (SavedCourt::parse(*f, h, c)) b.court = c;
    }
    if (auto f = savebundle::plainFileBytes(SavedPiles::path(), SavedPiles::kMaxBytes)) {
        SavedPiles::Scenes s;
        if (SavedPiles::parse(*f, h, s)) b.piles = std::move(s);
    }
    if (auto f = savebundle::plainFileBytes(CurrentLevel::path(), CurrentLevel::kMaxBytes)) {
        const auto j = eng::json::parse(f->begin(), f->end(), nullptr, false);
        if (j.is_object() && j.contains("scene") && j["scene"].is_string())
            b.level = j["scene"].get<std::string>();
    }
    return b;
}

std::vector<std::uint8_t> SaveBundle::encode() const {
    const std::uint64_t h = savefile::recordHash(record);
    // Ordered, so the keys stay as inserted and the kind and version stand at the top of the text.
    nlohmann::ordered_json j;
    j["mealcourt"] = kKind;
    j["version"] = kVersion;
    j["save.dat"] = savebundle::toBase64(record);
    auto asJson = [](const std::vector<std::uint8_t>& text) {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    };
    // Written afresh under this record's hash instead of copying the file, so only the part that
    // belongs to the record travels.
    if (court) j["court.json"] = asJson(SavedCourt::text(*court, h));
    if (piles) j["piles.json"] = asJson(SavedPiles::text(*piles, h));
    if (level) j["level.json"] = nlohmann::ordered_json{{"scene", *level}};
    return savebundle::bytesOfText(j.dump(1) + "\n");
}

bool SaveBundle::decode(std::span<const std::uint8_t> bytes, SaveBundle& out, std::string& part,
                        std::string& why) {
    auto bad = [&](const std::string& p, const std::string& w) {
        part = p;
        why = w;
        return false;
    };
    // Checked before parsing, so the size limit also bounds the work the parser does.
    if (bytes.size() > kMaxBytes) return bad("", "the file is too large");
    const eng::json j = eng::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object() || j.value("mealcourt", "") != kKind)
        return bad("", "the file is damaged or of another kind");
    // The type is tested before the value is taken: 1 passes, while "1" and 1.0 are refused.
    if (!j.contains("version") || !j["version"].is_number_integer() ||
        j["version"].get<std::int64_t>() != kVersion)
        return bad("", "it is of a version this game does not know");
    // An unknown key refuses the whole bundle, so nothing in it is dropped without the player
    // hearing of it. The key is cut to 32 bytes to keep the message short.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "mealcourt" && it.key() != "version" && it.key() != "save.dat" &&
            it.key() != "court.json" && it.key() != "piles.json" && it.key() != "level.json")
            return bad("", "it holds \"" + it.key().substr(0, 32) + "\", which this game does not know");
    SaveBundle b;
    auto record = j.find("save.dat");
    if (record == j.end()) return bad("save.dat", "it is missing");
    if (!record->is_string()) return bad("save.dat", "it is not base64 text");
    auto bytesOfRecord = savebundle::fromBase64(record->get<std::string>());
    if (!bytesOfRecord) return bad("save.dat", "it is not base64 text");
    // Empty text passes fromBase64 as zero bytes, so it needs a refusal of its own.
    if (bytesOfRecord->empty()) return bad("save.dat", "it is empty");
    if (bytesOfRecord->size() > SaveLoadSystem::kMaxFileBytes) return bad("save.dat", "it is too large");
    b.record = std::move(*bytesOfRecord);
    const std::uint64_t h = savefile::recordHash(b.record);
    if (auto c = j.find("court.json"); c != j.end()) {
        Court court;
        std::string w;
        // Turned back into bytes so that the parser used for the file in the data folder judges
        // this part too, against the hash of the record just unpacked.
        if (!SavedCourt::parse(savebundle::bytesOfText(c->dump()), h, court, &w)) return bad("court.json", w);
        b.court = court;
    }
    if (auto p = j.find("piles.json"); p != j.end()) {
        SavedPiles::Scenes scenes;
        std::string w;
        if (!SavedPiles::parse(savebundle::bytesOfText(p->dump()), h, scenes, &w))
            return bad("piles.json", w);
        b.piles = std::move(scenes);
    }
    if (auto l = j.find("level.json"); l != j.end()) {
        auto s = l->is_object() ? l->find("scene") : l->end();
        // The order matters: get_ref throws on a value that is not a string, so the type tests
        // stand first. Whether the build has the scene is not asked here; CurrentLevel::read falls
        // back to the first level when it does not.
        if (!l->is_object() || s == l->end() || !s->is_string() ||
            s->get_ref<const std::string&>().size() > eng::limits::kMaxNameBytes ||
            s->get_ref<const std::string&>().empty())
            return bad("level.json", "it names no scene");
        b.level = s->get<std::string>();
    }
    // Filled only once every part has passed, so a refused bundle leaves the caller's `out` as it
    // was.
    out = std::move(b);
    return true;
}

}  // namespace mc
