/*
 * Builds save-record streams byte by byte: Bytes appends numbers, strings and whole records, and
 * its append calls return the builder, so a stream reads as one chain. A class member is kept as a
 * Mem in separate parts because classWithTypes writes those parts in separate runs. freshMembers
 * and freshArrays must get the same ids, since the members only refer to arrays that follow the
 * class. Ids, counts and order are not checked here, so the caller has to keep them consistent.
 */
#pragma once
// A byte builder for hand-made MS-NRBF streams, kept apart from the game's writer so that tests
// compare the writer against an independent encoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mc::savetest {

class Bytes {
public:
    std::vector<std::uint8_t> v;

    // The offset the next appended byte will have; take it before an append to find those bytes in
    // v later.
    std::size_t mark() const { return v.size(); }
    Bytes& u8(std::uint8_t b) {
        v.push_back(b);
        return *this;
    }
    Bytes& raw(std::initializer_list<std::uint8_t> bs) {
        v.insert(v.end(), bs);
        return *this;
    }
    template <typename T>
    Bytes& le(T x) {
        // Low byte first whatever the host's byte order: a 32-bit 300 gives 2C 01 00 00. Widening
        // to 64 bits first keeps every shift defined for types of up to eight bytes.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v.push_back(static_cast<std::uint8_t>(std::uint64_t(x) >> (8 * i)));
        return *this;
    }
    Bytes& i32(std::int32_t x) { return le<std::uint32_t>(static_cast<std::uint32_t>(x)); }
    Bytes& str(std::string_view s) {
        std::size_t n = s.size();
        // The length counts bytes, not characters, and goes out seven bits at a time, lowest
        // first, with the top bit set while more follow: 300 gives AC 02. Testing at the end of
        // the loop makes an empty string still write its single 0 length byte.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            v.push_back(n ? (b | 0x80) : b);
        } while (n);
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    // Pass a different builder: inserting a vector's own range into itself is undefined.
    Bytes& append(const Bytes& o) {
        v.insert(v.end(), o.v.begin(), o.v.end());
        return *this;
    }

    // Records
    Bytes& header(std::int32_t root, std::int32_t headerId = -1) {
        // The closing 1 and 0 are the format's major and minor version; root has to equal the id
        // of the outermost object's record.
        return u8(0).i32(root).i32(headerId).i32(1).i32(0);
    }
    Bytes& library(std::int32_t id, std::string_view name) { return u8(12).i32(id).str(name); }
    // The reference may come before the record it points to, as the array members of a fresh
    // record do.
    Bytes& ref(std::int32_t id) { return u8(9).i32(id); }
    Bytes& null() { return u8(10); }
    Bytes& end() { return u8(11); }
    Bytes& intArray(std::int32_t id, const std::vector<std::int32_t>& xs) {
        // The 8 is the Int32 type code, given once for the whole array, so the elements follow as
        // bare four-byte values without tags.
        u8(15).i32(id).i32(static_cast<std::int32_t>(xs.size())).u8(8);
        for (auto x : xs) i32(x);
        return *this;
    }
    // MemberPrimitiveTyped Int32, for untyped members and object arrays.
    Bytes& boxedInt(std::int32_t x) { return u8(8).u8(8).i32(x); }
};

// One member of a ClassWithMembersAndTypes record: name, binary type, additional info, value bytes.
struct Mem {
    std::string name;
    std::uint8_t type;
    // One byte in the helpers below: the primitive type code, or for an array that of its
    // elements.
    Bytes info;
    Bytes value;
};

inline Mem boolMem(std::string name, bool x) { return {std::move(name), 0, Bytes().u8(1), Bytes().u8(x)}; }
inline Mem intMem(std::string name, std::int32_t x) {
    return {std::move(name), 0, Bytes().u8(8), Bytes().i32(x)};
}
// Only the reference is stored as the value; the array itself must be written as its own record
// under the same id.
inline Mem arrMem(std::string name, std::int32_t id) {
    return {std::move(name), 7, Bytes().u8(8), Bytes().ref(id)};
}

inline Bytes classWithTypes(std::int32_t id, std::string_view cls, const std::vector<Mem>& ms,
                            std::int32_t lib) {
    Bytes b;
    // The values come last and carry no names or tags, so a reader matches them by position alone.
    // An int 5 and a bool true give types 00 00, infos 08 01, the library id, then 05 00 00 00 01.
    b.u8(5).i32(id).str(cls).i32(static_cast<std::int32_t>(ms.size()));
    for (auto& m : ms) b.str(m.name);
    for (auto& m : ms) b.u8(m.type);
    for (auto& m : ms) b.append(m.info);
    b.i32(lib);
    for (auto& m : ms) b.append(m.value);
    return b;
}

// The record's members in the order the file lays them out: the golden list the writer and the save
// command are held to, written out here rather than taken from the game.
inline const std::vector<std::string> kRecordMembers{"MoneyCreateForTutorialBool",
                                                     "CurrentTutorialStage",
                                                     "UpgradeIndex",
                                                     "TableUnlock",
                                                     "TableUnlockRemainMoney",
                                                     "tableSeatAmount",
                                                     "TotalMoney",
                                                     "HireStaffUpgrades",
                                                     "HireStaffCapacity",
                                                     "HireStaffMoveSpeed",
                                                     "upgrades",
                                                     "CharacterCarryCapacity",
                                                     "CollectChargeSpeed",
                                                     "HotDogLineCapacity",
                                                     "HamburgerLineCapacity",
                                                     "PizzaLineCapacity",
                                                     "HotDogTruckDecoration",
                                                     "HamburgerTruckDecoration",
                                                     "PizzaTruckDecoration",
                                                     "CustomerEatSpeed",
                                                     "CustomerMoveSpeed",
                                                     "upgrades2"};

// The 22 members of a fresh record, arrays referring to ids[0..4].
inline std::vector<Mem> freshMembers(const std::vector<std::int32_t>& ids = {3, 4, 5, 6, 7}) {
    // ids needs at least five entries, as the indexing is unchecked.
    return {boolMem("MoneyCreateForTutorialBool", false),
            intMem("CurrentTutorialStage", 0),
            arrMem("UpgradeIndex", ids[0]),
            arrMem("TableUnlock", ids[1]),
            arrMem("TableUnlockRemainMoney", ids[2]),
            intMem("tableSeatAmount", 1),
            intMem("TotalMoney", 0),
            intMem("HireStaffUpgrades", 0),
            intMem("HireStaffCapacity", 0),
            intMem("HireStaffMoveSpeed", 0),
            arrMem("upgrades", ids[3]),
            intMem("CharacterCarryCapacity", 0),
            intMem("CollectChargeSpeed", 0),
            intMem("HotDogLineCapacity", 0),
            intMem("HamburgerLineCapacity", 0),
            intMem("PizzaLineCapacity", 0),
            intMem("HotDogTruckDecoration", 0),
            intMem("HamburgerTruckDecoration", 0),
            intMem("PizzaTruckDecoration", 0),
            intMem("CustomerEatSpeed", 0),
            intMem("CustomerMoveSpeed", 0),
            arrMem("upgrades2", ids[4])};
}

inline const std::vector<std::int32_t> kFreshUpgradeIndex{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0};

// The five arrays of a fresh record, with the given ids, in member order.
inline Bytes freshArrays(const std::vector<std::int32_t>& ids = {3, 4, 5, 6, 7}) {
    Bytes b;
    // Same index for the same array as in freshMembers; swapping two ids in one place only would
    // attach the wrong contents to a member.
    b.intArray(ids[0], kFreshUpgradeIndex);
    b.intArray(ids[1], std::vector<std::int32_t>(61, -1));
    b.intArray(ids[2], std::vector<std::int32_t>(61, -1));
    b.intArray(ids[3], std::vector<std::int32_t>(22, 0));
    b.intArray(ids[4], std::vector<std::int32_t>(22, 0));
    return b;
}

inline constexpr std::string_view kLibraryName =
    "Mealcourt, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A whole stream of a fresh record as the game writes it.
inline Bytes freshStream() {
    Bytes b;
    // The 1 ties the header's root to the class and the 2 ties the class to its library; the
    // default array ids start at 3 to stay clear of both.
    b.header(1).library(2, kLibraryName).append(classWithTypes(1, "SaveLoadSystem", freshMembers(), 2));
    b.append(freshArrays()).end();
    return b;
}

// Gives the first match, or null when no name fits. The pointer goes into ms, so it is invalid
// once the vector reallocates.
inline Mem* findMem(std::vector<Mem>& ms, std::string_view name) {
    for (auto& m : ms)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace mc::savetest
