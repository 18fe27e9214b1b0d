#pragma once
// The save record: everything the player owns, in one object written to "<data folder>/save.dat" as an
// MS-NRBF stream after every change. Reach it through current() (which loads it first) right before using
// the record and write it with Save() right after changing it.
//
// Save only encodes the record and hands it to a background writer (savefile::replaceInBackground); the
// record saved last is the truth, in memory until the writer has put it in the file, and Load gives it
// back without looking at the file while a write of ours is waiting, under way or failed. Outcomes of the
// writer come back to the game thread: Save, Load and poll() take them in, report them to eng::SaveStatus
// (which stays a game-thread object) and log new failures. The front-ends call poll() every frame, so a
// failure shows even when no save follows, and waitForWrites() before exit. Without threads (the web
// build) the game thread writes: inside Save, or, right after another write, at a later Save, Load or poll
// (savefile::replaceInBackground).

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

namespace mc {

class SaveLoadSystem {
public:
    // The current record; empty until the first Load of the process.
    static std::unique_ptr<SaveLoadSystem> instance;

    // Replaces the current record with the file's, brought within the bounds below (clampToBounds; one
    // debug line says what changed). A missing file is created with a fresh record (or with the record
    // last loaded, when the file vanished during play).
    // Load never raises. A file that does not decode or holds another class is damaged: when there is no
    // record yet, the file is kept aside as "save.dat.damaged-N", a fresh record is installed and saved,
    // and one debug line says why. Damaged during play (another program wrote it), it leaves the record
    // this process last read or saved as the current one; the player hears of it once (an eng::Notices
    // notice, and one debug line), and the next Save keeps the damaged file aside before writing. A file
    // larger than any record (kMaxFileBytes) counts as damaged without being read.
    // The file is read only when it changed on disk since it was last read or written (by device,
    // inode, size and modification time); otherwise the record is restored from the copy kept then.
    // A file that exists but cannot be read never raises: the current record stays, or a fresh one
    // stands in that Save will not write over the unreadable file, and eng::SaveStatus reports it.
    // While a save is waiting for the writer or being written, and after one failed, Load restores
    // the record saved last, not the older file.
    static void Load();
    // The current record, read with Load first: the way to the record for a step about to use it.
    // Throws std::logic_error should Load leave no record (it leaves a stand-in when the file cannot be
    // read), so that nothing reads or writes through nothing.
    static SaveLoadSystem& current();
    // The record in memory, loaded only when there is none yet: for the steps taken often (each bill into
    // the wallet, each redraw of a station's rows), which write or show what this process holds without
    // looking at the file.
    static SaveLoadSystem& held();
    // Hands the current record to the writer, which replaces the file atomically; a record waiting to
    // be written is replaced by this newer one. Throws std::logic_error before any Load. A failure to
    // write (the old file then stays as it was) is reported to eng::SaveStatus and logged once per
    // distinct failure when the game thread next takes in the writer's outcomes; the record stays in
    // memory and the next Save tries again.
    static void Save();
    // Takes in the writer's finished work: cheap enough for every frame.
    static void poll();
    // Blocks until every record saved so far is written or has failed, and takes the outcomes in.
    // Before exit, and wherever the file itself must be looked at.
    static void waitForWrites();
    static std::string path();

    // No record encodes to more: with its initial array lengths a record is about 1.4 KB, and this
    // leaves room for every array at 40 times its length.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // The bounds of the values the game's readers use. A level past its price table reads "MAX": the
    // cap only keeps arithmetic on levels far from overflow, well above any table a scene sells.
    static constexpr std::int32_t kMaxUpgradeLevel = 1000;
    // The most a spot may ask for, and so the most ever paid into one.
    static constexpr std::int32_t kMaxPaid = 1000000000;
    // Stages 0 to kTutorialStages - 1 lead the player; kTutorialStages means the tutorial is done.
    static constexpr std::int32_t kTutorialStages = 7;

    SaveLoadSystem();

    // Each value outside those bounds, naming its member: "TotalMoney is -5: the wallet never holds
    // less than 0". Arrays shorter than their initial lengths are not out of bounds (clampToBounds
    // completes them with nothing lost).
    std::vector<std::string> outOfBounds() const;
    // Puts the record within the bounds, so that no reader meets a value it cannot use: each array
    // shorter than its initial length is completed with the initial values (a longer one keeps its
    // extra entries), and each value outside its bounds becomes the nearest one inside (a paid flag
    // other than 1 becomes -1, locked). Returns what it changed, in outOfBounds' words.
    std::vector<std::string> clampToBounds();

    // Members in the order of the file.
    bool MoneyCreateForTutorialBool = false;
    std::int32_t CurrentTutorialStage = 0;
    std::vector<std::int32_t> UpgradeIndex;
    std::vector<std::int32_t> TableUnlock;
    std::vector<std::int32_t> TableUnlockRemainMoney;

private:
    std::int32_t tableSeatAmount = 1;

public:
    std::int32_t TotalMoney = 0;
    std::int32_t HireStaffUpgrades = 0;
    std::int32_t HireStaffCapacity = 0;
    std::int32_t HireStaffMoveSpeed = 0;
    std::vector<std::int32_t> upgrades;
    std::int32_t CharacterCarryCapacity = 0;
    std::int32_t CollectChargeSpeed = 0;
    std::int32_t HotDogLineCapacity = 0;
    std::int32_t HamburgerLineCapacity = 0;
    std::int32_t PizzaLineCapacity = 0;
    std::int32_t HotDogTruckDecoration = 0;
    std::int32_t HamburgerTruckDecoration = 0;
    std::int32_t PizzaTruckDecoration = 0;
    std::int32_t CustomerEatSpeed = 0;
    std::int32_t CustomerMoveSpeed = 0;
    std::vector<std::int32_t> upgrades2;

    std::int32_t TableSeatAmount() const { return tableSeatAmount; }
    void setTableSeatAmount(std::int32_t v) { tableSeatAmount = v; }

    // The record as one MS-NRBF stream: root object 1, library 2, arrays 3 to 7 in member order.
    std::vector<std::uint8_t> encode() const;
    // Reads any valid stream whose root is a class named "SaveLoadSystem": members are taken by name,
    // unknown ones skipped, integer members may be of any integer type whose value fits, and arrays keep
    // the lengths of the file. A member the stream lacks, or an array member that is null, keeps its
    // initial value, as a record written by an older build would want.
    // Throws NrbfError, or InvalidCastError when the root is anything else.
    static std::unique_ptr<SaveLoadSystem> decode(std::span<const std::uint8_t> bytes);

    // Member names as keys, in member order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const SaveLoadSystem&) const = default;

private:
    struct Field;
    static std::span<const Field> fields();
    // Each bounded value outside its bounds, described; with `fix`, set to the nearest bound.
    void walkBounds(bool fix, std::vector<std::string>& out);
};

}  // namespace mc
