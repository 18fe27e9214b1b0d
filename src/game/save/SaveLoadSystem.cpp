#include "game/save/SaveLoadSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/SaveStatus.h"
#include "game/save/Nrbf.h"
#include "game/save/SaveFile.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"

namespace mc {

std::unique_ptr<SaveLoadSystem> SaveLoadSystem::instance;

namespace {
constexpr const char* kClassName = "SaveLoadSystem";
constexpr const char* kLibraryName = "Mealcourt, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}  // namespace

struct SaveLoadSystem::Field {
    enum class Kind { Bool, Int, IntArray };
    const char* name;
    Kind kind;
    bool SaveLoadSystem::*boolean = nullptr;
    std::int32_t SaveLoadSystem::*integer = nullptr;
    std::vector<std::int32_t> SaveLoadSystem::*array = nullptr;
};

std::span<const SaveLoadSystem::Field> SaveLoadSystem::fields() {
    using K = Field::Kind;
    using S = SaveLoadSystem;
    static const std::array<Field, 22> table{{
        {"MoneyCreateForTutorialBool", K::Bool, &S::MoneyCreateForTutorialBool},
        {"CurrentTutorialStage", K::Int, nullptr, &S::CurrentTutorialStage},
        {"UpgradeIndex", K::IntArray, nullptr, nullptr, &S::UpgradeIndex},
        {"TableUnlock", K::IntArray, nullptr, nullptr, &S::TableUnlock},
        {"TableUnlockRemainMoney", K::IntArray, nullptr, nullptr, &S::TableUnlockRemainMoney},
        {"tableSeatAmount", K::Int, nullptr, &S::tableSeatAmount},
        {"TotalMoney", K::Int, nullptr, &S::TotalMoney},
        {"HireStaffUpgrades", K::Int, nullptr, &S::HireStaffUpgrades},
        {"HireStaffCapacity", K::Int, nullptr, &S::HireStaffCapacity},
        {"HireStaffMoveSpeed", K::Int, nullptr, &S::HireStaffMoveSpeed},
        {"upgrades", K::IntArray, nullptr, nullptr, &S::upgrades},
        {"CharacterCarryCapacity", K::Int, nullptr, &S::CharacterCarryCapacity},
        {"CollectChargeSpeed", K::Int, nullptr, &S::CollectChargeSpeed},
        {"HotDogLineCapacity", K::Int, nullptr, &S::HotDogLineCapacity},
        {"HamburgerLineCapacity", K::Int, nullptr, &S::HamburgerLineCapacity},
        {"PizzaLineCapacity", K::Int, nullptr, &S::PizzaLineCapacity},
        {"HotDogTruckDecoration", K::Int, nullptr, &S::HotDogTruckDecoration},
        {"HamburgerTruckDecoration", K::Int, nullptr, &S::HamburgerTruckDecoration},
        {"PizzaTruckDecoration", K::Int, nullptr, &S::PizzaTruckDecoration},
        {"CustomerEatSpeed", K::Int, nullptr, &S::CustomerEatSpeed},
        {"CustomerMoveSpeed", K::Int, nullptr, &S::CustomerMoveSpeed},
        {"upgrades2", K::IntArray, nullptr, nullptr, &S::upgrades2},
    }};
    return table;
}

SaveLoadSystem::SaveLoadSystem()
    : UpgradeIndex{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0},
      TableUnlock(61, -1),
      TableUnlockRemainMoney(61, -1),
      upgrades(22, 0),
      upgrades2(22, 0) {}

std::vector<std::uint8_t> SaveLoadSystem::encode() const {
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    constexpr std::int32_t kRootId = 1, kLibraryId = 2;

    std::array<nrbf::Writer::MemberDecl, 22> decls{};
    const auto fs = fields();
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const Field& f = fs[i];
        decls[i] = {f.name,
                    f.kind == Field::Kind::IntArray ? BinaryType::PrimitiveArray : BinaryType::Primitive,
                    f.kind == Field::Kind::Bool ? PrimitiveType::Boolean : PrimitiveType::Int32};
    }

    nrbf::Writer w;
    w.header(kRootId);
    w.library(kLibraryId, kLibraryName);
    w.classWithMembersAndTypes(kRootId, kClassName, decls, kLibraryId);
    // Ids follow the order in which the writer meets things: after the root and its library, the arrays.
    std::int32_t nextId = 3;
    for (const Field& f : fs) {
        switch (f.kind) {
            case Field::Kind::Bool:
                w.boolean(this->*f.boolean);
                break;
            case Field::Kind::Int:
                w.int32(this->*f.integer);
                break;
            case Field::Kind::IntArray:
                w.memberReference(nextId++);
                break;
        }
    }
    nextId = 3;
    for (const Field& f : fs) {
        if (f.kind == Field::Kind::IntArray) w.arraySingleInt32(nextId++, this->*f.array);
    }
    w.messageEnd();
    return w.take();
}

namespace {

std::string describe(const nrbf::Value& v) {
    switch (v.kind) {
        case nrbf::Value::Kind::Null:
            return "null";
        case nrbf::Value::Kind::NullRun:
            return "a run of nulls";
        case nrbf::Value::Kind::Reference:
            return "an object reference";
        case nrbf::Value::Kind::Primitive: {
            const std::string t = nrbf::primitiveTypeName(v.primitive);
            return (std::string("AEIOU").find(t[0]) != std::string::npos ? "an " : "a ") + t;
        }
    }
    return "a value";
}

std::int32_t toInt32(const nrbf::Value& v, const std::string& what) {
    if (!v.isInteger()) throw NrbfError(v.offset, what + " is " + describe(v) + ", not an integer");
    const bool fits =
        v.primitive == nrbf::PrimitiveType::UInt64
            ? v.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            : v.integer >= std::numeric_limits<std::int32_t>::min() &&
                  v.integer <= std::numeric_limits<std::int32_t>::max();
    if (!fits) {
        throw NrbfError(v.offset,
                        what + " (" +
                            (v.primitive == nrbf::PrimitiveType::UInt64 ? std::to_string(v.unsignedInteger)
                                                                        : std::to_string(v.integer)) +
                            ") does not fit an Int32");
    }
    return static_cast<std::int32_t>(v.integer);
}

// Any single-dimension, zero-based array of integers. Elements never refer onwards, so a reference
// cycle through an array is caught here as an element of the wrong kind, never followed.
std::vector<std::int32_t> toInt32Array(const nrbf::Graph& g, const nrbf::Value& v, const std::string& name) {
    if (v.kind != nrbf::Value::Kind::Reference) {
        throw NrbfError(v.offset, "member " + name + " is " + describe(v) + ", not an Int32 array");
    }
    const nrbf::Object& o = g.objects.at(v.ref);
    if (o.kind != nrbf::Object::Kind::Array) {
        throw NrbfError(v.offset, "member " + name + " refers to object " + std::to_string(v.ref) + ", a " +
                                      (o.kind == nrbf::Object::Kind::String ? "string" : "class") +
                                      ", not an Int32 array");
    }
    if (o.lengths.size() != 1 || o.lowerBounds[0] != 0) {
        throw NrbfError(o.offset, "member " + name + " is not a single-dimension array starting at 0");
    }
    std::vector<std::int32_t> out;
    out.reserve(o.elements.size());
    for (std::size_t i = 0; i < o.elements.size(); ++i) {
        out.push_back(toInt32(o.elements[i], name + "[" + std::to_string(i) + "]"));
    }
    return out;
}

}  // namespace

std::unique_ptr<SaveLoadSystem> SaveLoadSystem::decode(std::span<const std::uint8_t> bytes) {
    const nrbf::Graph g = nrbf::read(bytes);
    const nrbf::Object& root = g.root();
    if (root.kind != nrbf::Object::Kind::Class) {
        throw InvalidCastError(root.offset,
                               std::string("the root object is ") +
                                   (root.kind == nrbf::Object::Kind::String ? "a string" : "an array") +
                                   ", not a " + kClassName);
    }
    if (root.classInfo->name != kClassName) {
        throw InvalidCastError(
            root.offset, "the root object is of class '" + root.classInfo->name + "', not " + kClassName);
    }

    auto r = std::make_unique<SaveLoadSystem>();
    const auto fs = fields();
    std::array<bool, 22> seen{};
    for (std::size_t m = 0; m < root.members.size(); ++m) {
        const std::string& name = root.classInfo->members[m].name;
        const nrbf::Value& v = root.members[m];
        std::size_t i = 0;
        while (i < fs.size() && name != fs[i].name) ++i;
        if (i == fs.size()) continue;
        if (seen[i]) throw NrbfError(v.offset, "member " + name + " appears twice");
        seen[i] = true;
        const Field& f = fs[i];
        switch (f.kind) {
            case Field::Kind::Bool:
                if (v.kind != nrbf::Value::Kind::Primitive || v.primitive != nrbf::PrimitiveType::Boolean) {
                    throw NrbfError(v.offset, "member " + name + " is " + describe(v) + ", not a Boolean");
                }
                (*r).*f.boolean = v.integer != 0;
                break;
            case Field::Kind::Int:
                (*r).*f.integer = toInt32(v, "member " + name);
                break;
            case Field::Kind::IntArray:
                if (v.kind == nrbf::Value::Kind::Null) break;
                (*r).*f.array = toInt32Array(g, v, name);
                break;
        }
    }
    return r;
}

namespace {

// What the readers of a member can use, for every element of an array member.
struct Bound {
    const char* member;
    std::int32_t lo, hi;
    bool flag;  // 1 or -1 only; anything else reads as locked
    std::string rule;
};

const std::vector<Bound>& bounds() {
    using S = SaveLoadSystem;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::string levels = "an upgrade level runs from 0 to " + std::to_string(S::kMaxUpgradeLevel);
    static const std::vector<Bound> table{
        {"CurrentTutorialStage", 0, S::kTutorialStages, false,
         "the tutorial's stages run from 0 to " + std::to_string(S::kTutorialStages) + " (done)"},
        {"TableUnlock", -1, 1, true, "a spot is 1 (paid) or -1 (locked)"},
        {"TableUnlockRemainMoney", -1, S::kMaxPaid, false,
         "what was paid into a spot runs from -1 (nothing) to " + std::to_string(S::kMaxPaid)},
        {"TotalMoney", 0, kMax, false, "the wallet never holds less than 0"},
        // Read as a 1-based bot number.
        {"HireStaffUpgrades", 0, S::kMaxUpgradeLevel, false,
         "a bot number runs from 0 to " + std::to_string(S::kMaxUpgradeLevel)},
        {"upgrades", 0, S::kMaxUpgradeLevel, false, levels},
        {"upgrades2", 0, S::kMaxUpgradeLevel, false, levels},
    };
    return table;
}

}  // namespace

void SaveLoadSystem::walkBounds(bool fix, std::vector<std::string>& out) {
    for (const Field& f : fields()) {
        const auto b = std::find_if(bounds().begin(), bounds().end(),
                                    [&](const Bound& x) { return std::string(x.member) == f.name; });
        if (b == bounds().end()) continue;
        auto check = [&](std::int32_t& v, const std::string& what) {
            const bool in = b->flag ? (v == 1 || v == -1) : (v >= b->lo && v <= b->hi);
            if (in) return;
            out.push_back(what + " is " + std::to_string(v) + ": " + b->rule);
            if (fix) v = b->flag ? -1 : std::clamp(v, b->lo, b->hi);
        };
        if (f.kind == Field::Kind::Int) check(this->*f.integer, f.name);
        if (f.kind == Field::Kind::IntArray) {
            auto& a = this->*f.array;
            for (std::size_t i = 0; i < a.size(); ++i)
                check(a[i], std::string(f.name) + "[" + std::to_string(i) + "]");
        }
    }
}

std::vector<std::string> SaveLoadSystem::outOfBounds() const {
    std::vector<std::string> out;
    SaveLoadSystem copy(*this);
    copy.walkBounds(false, out);
    return out;
}

std::vector<std::string> SaveLoadSystem::clampToBounds() {
    std::vector<std::string> out;
    // Readers index these arrays by spot and slot: a short one would leave a spot that writes nothing.
    const SaveLoadSystem fresh;
    for (const Field& f : fields()) {
        if (f.kind != Field::Kind::IntArray) continue;
        auto& a = this->*f.array;
        const auto& initial = fresh.*f.array;
        if (a.size() >= initial.size()) continue;
        out.push_back(std::string(f.name) + " holds " + std::to_string(a.size()) + " entries, completed to " +
                      std::to_string(initial.size()));
        a.insert(a.end(), initial.begin() + std::ptrdiff_t(a.size()), initial.end());
    }
    walkBounds(true, out);
    return out;
}

nlohmann::ordered_json SaveLoadSystem::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const Field& f : fields()) {
        switch (f.kind) {
            case Field::Kind::Bool:
                j[f.name] = this->*f.boolean;
                break;
            case Field::Kind::Int:
                j[f.name] = this->*f.integer;
                break;
            case Field::Kind::IntArray:
                j[f.name] = this->*f.array;
                break;
        }
    }
    return j;
}

std::string SaveLoadSystem::path() { return eng::Application::persistentDataPath() + "/save.dat"; }

namespace {

// What the save file holds, as far as this process knows.
struct Known {
    std::string path;
    // The record the file holds (or, while `pending`, should hold).
    std::optional<SaveLoadSystem> record;
    std::optional<savefile::FileStamp> key;
    // `record` is newer than the file: its write is still to come, or failed.
    bool pending = false;
    // The ticket of the newest record handed to the writer.
    std::uint64_t handedOver = 0;
    // The file exists but could not be read: never write over it, it may be the only copy of the
    // player's progress. Saves report why.
    bool unreadable = false;
    std::string unreadableReason, unreadableDetail;
    // The file went bad during play: the next save keeps it aside before writing.
    bool damaged = false;
};
Known& known() {
    static Known k;
    return k;
}
// The newest ticket whose write has an outcome (its own, or that of a newer record that replaced it).
std::uint64_t settled = 0;
Known& knownFor(const std::string& file) {
    Known& k = known();
    if (k.path != file) {
        k = Known{};
        k.path = file;
    }
    return k;
}

// A few words the player can act on.
std::string reasonFor(int err, bool reading) {
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "the disk is full";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return reading ? "save.dat cannot be read (permission denied)" : "the save folder is read-only";
        case EISDIR:
            return "save.dat is a folder";
        case ENOENT:
        case ENOTDIR:
            return "the save folder is missing";
        case EIO:
            return reading ? "save.dat cannot be read (disk error)" : "disk error";
        default:
            return (reading ? "save.dat cannot be read: " : "") + std::generic_category().message(err);
    }
}

void reportFailure(const std::string& reason, const std::string& detail) {
    if (eng::SaveStatus::reportFailure(reason, detail))
        eng::Debug::Log("SaveLoadSystem: progress not saved: " + detail);
}

// Takes in what the writer finished since the last look: the first place a failed write is heard of.
void takeWriteResults() {
    for (savefile::WriteResult& r : savefile::takeWriteResults()) {
        // The piles' file written alone: not a save of the record.
        if (r.ticket == 0) {
            if (r.error)
                reportFailure(reasonFor(r.error, false), r.what);
            else
                eng::Application::notifyFileWritten(r.path, 0);
            continue;
        }
        const std::uint64_t saves = r.ticket - std::min(settled, r.ticket);
        settled = std::max(settled, r.ticket);
        if (r.error) {
            reportFailure(reasonFor(r.error, false), r.what);
            continue;
        }
        Known& k = known();
        if (k.path == r.path && k.handedOver == r.ticket) {
            k.pending = false;
            k.key = r.stamp;
        }
        eng::SaveStatus::reportSuccess();
        eng::Application::notifyFileWritten(r.path, saves);
    }
    if (auto late = savefile::takeFlushError()) {
        eng::Debug::Log("SaveLoadSystem: an earlier save may not survive a power cut: " + *late);
    }
}

std::unique_ptr<SaveLoadSystem> copyOf(const SaveLoadSystem& r) {
    return std::make_unique<SaveLoadSystem>(r);
}

// The file is there but out of reach: play on with what this process has, or a fresh record.
void standIn(Known& k, const std::string& reason, const std::string& detail) {
    if (k.record)
        SaveLoadSystem::instance = copyOf(*k.record);
    else if (!SaveLoadSystem::instance)
        SaveLoadSystem::instance = std::make_unique<SaveLoadSystem>();
    k.unreadable = true;
    k.unreadableReason = reason;
    k.unreadableDetail = detail;
    reportFailure(reason, detail);
}

// What the player reads when the file went bad under a running game.
constexpr const char* kDamagedNotice = "Save file damaged on disk: your progress is kept";

// The file went bad during play (another program wrote it, or the disk did): the record this process
// last read or saved is the player's. Play on with it, and say so once until a save puts it back.
void keepThroughDamage(Known& k, const savefile::FileStamp& stamp, const std::string& reason) {
    if (!k.record) k.record = *SaveLoadSystem::instance;
    SaveLoadSystem::instance = copyOf(*k.record);
    // Loads restore the record quietly while the damaged file stays as it is.
    k.key = stamp;
    if (k.damaged) return;
    k.damaged = true;
    eng::Notices::post(kDamagedNotice);
    eng::Debug::Log("SaveLoadSystem: " + k.path + " cannot be read (" + reason +
                    "); playing on with the record in memory, which the next save writes");
}

std::string joinChanges(const std::vector<std::string>& changes) {
    constexpr std::size_t kShown = 6;
    std::string out;
    for (std::size_t i = 0; i < changes.size() && i < kShown; ++i) out += (i ? "; " : "") + changes[i];
    if (changes.size() > kShown) out += "; and " + std::to_string(changes.size() - kShown) + " more";
    return out;
}

}  // namespace

void SaveLoadSystem::Save() {
    if (!instance) throw std::logic_error("SaveLoadSystem::Save called before any Load");
    const std::string file = path();
    Known& k = knownFor(file);
    k.record = *instance;
    k.pending = true;
    std::vector<std::uint8_t> bytes = instance->encode();
    // The bills on piles go with this record, written or not: a bill credited to it has left them. So
    // does the court: an absence paid into it is paid, a renovation made.
    std::vector<savefile::Companion> companions;
    companions.push_back(SavedCourt::companionFor(bytes));
    companions.push_back(SavedPiles::companionFor(bytes));
    // Someone else's damaged file is evidence, and may be all that is left of a record: never write
    // over it.
    if (k.damaged && !k.unreadable) {
        try {
            const std::string kept = savefile::moveAside(file, "damaged");
            eng::Debug::Log("SaveLoadSystem: kept the damaged save file as " + kept);
        } catch (const std::system_error& e) {
            if (e.code().value() != ENOENT) {
                standIn(k, reasonFor(e.code().value(), false),
                        std::string("keep the damaged save aside: ") + e.what());
                return;
            }
        }
        k.damaged = false;
    }
    if (k.unreadable) {
        takeWriteResults();
        // The same failure as the Load's, so it is reported once.
        reportFailure(k.unreadableReason, k.unreadableDetail);
        return;
    }
    k.handedOver = savefile::replaceInBackground(file, std::move(bytes), std::move(companions));
    // Earlier writes' outcomes; without threads, this one's too unless it waits out a hold.
    takeWriteResults();
}

void SaveLoadSystem::poll() { takeWriteResults(); }

void SaveLoadSystem::waitForWrites() {
    savefile::waitForWrites();
    takeWriteResults();
}

void SaveLoadSystem::Load() {
    const std::string file = path();
    Known& k = knownFor(file);
    // No record yet is a start: whatever this process knew of the file belongs to an earlier one, and
    // so do the writes still under way (a test's or a replay's earlier run): let them land unheard.
    if (!instance) {
        if (savefile::lastTicket() != settled) {
            savefile::waitForWrites();
            (void)savefile::takeWriteResults();
            settled = savefile::lastTicket();
        }
        k = Known{};
        k.path = file;
    } else {
        takeWriteResults();
    }
    // The record still being written, or that failed to save, is the player's latest; the file is older.
    if (k.pending && !k.unreadable && k.record) {
        instance = copyOf(*k.record);
        return;
    }
    const std::optional<savefile::FileStamp> stamp = savefile::stampOf(file);
    if (!stamp) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            // A file gone during play does not take the player's progress with it: save it again.
            instance = k.record ? copyOf(*k.record) : std::make_unique<SaveLoadSystem>();
            k.unreadable = false;
            Save();
            return;
        }
        standIn(k, reasonFor(err, true), "look for " + file + ": " + std::generic_category().message(err));
        return;
    }
    // Unchanged since this process read or wrote it: the copy is what a read would give. That holds
    // even if it can no longer be read.
    if (instance && k.record && k.key == stamp) {
        instance = copyOf(*k.record);
        k.unreadable = false;
        return;
    }
    std::string reason;
    try {
        if (static_cast<std::uintmax_t>(stamp->size) > kMaxFileBytes)
            throw NrbfError(0, "the file holds " + std::to_string(stamp->size) +
                                   " bytes, more than any save record (" + std::to_string(kMaxFileBytes) +
                                   ")");
        std::vector<std::uint8_t> bytes;
        try {
            bytes = savefile::readAll(file, kMaxFileBytes);
        } catch (const savefile::TooLargeError& e) {
            throw NrbfError(0, std::string("the file grew past any save record while read: ") + e.what());
        } catch (const savefile::NotAFileError& e) {
            // Not a record at all, and not ours to move: it stays, and nothing is saved over it.
            standIn(k, "save.dat is not a regular file", e.what());
            return;
        } catch (const std::system_error& e) {
            standIn(k, reasonFor(e.code().value(), true), e.what());
            return;
        }
        auto decoded = decode(bytes);
        const std::vector<std::string> changes = decoded->clampToBounds();
        if (!changes.empty())
            eng::Debug::Log("SaveLoadSystem: read " + file +
                            " within the game's bounds: " + joinChanges(changes));
        k.record = *decoded;
        k.key = stamp;
        k.unreadable = false;
        k.pending = false;
        k.damaged = false;
        instance = std::move(decoded);
        return;
    } catch (const NrbfError& e) {
        reason = e.what();
    } catch (const InvalidCastError& e) {
        reason = e.what();
    }
    if (instance && !k.unreadable) {
        keepThroughDamage(k, *stamp, reason);
        return;
    }
    // Nothing loaded yet, so every reader downstream needs a record: keep the evidence, start afresh
    // (or go on with what was played while the file could not be read).
    const bool playedOn = k.unreadable && instance;
    std::string kept;
    try {
        kept = savefile::moveAside(file, "damaged");
    } catch (const std::system_error& e) {
        standIn(k, reasonFor(e.code().value(), false),
                std::string("keep the damaged save aside: ") + e.what());
        return;
    }
    k.unreadable = false;
    if (!playedOn) instance = std::make_unique<SaveLoadSystem>();
    Save();
    eng::Debug::Log("SaveLoadSystem: kept the unreadable save file as " + kept + " (" + reason +
                    ") and started a fresh record");
}

SaveLoadSystem& SaveLoadSystem::current() {
    Load();
    if (!instance) throw std::logic_error("SaveLoadSystem::Load left no record");
    return *instance;
}

SaveLoadSystem& SaveLoadSystem::held() {
    if (!instance) return current();
    return *instance;
}

}  // namespace mc
