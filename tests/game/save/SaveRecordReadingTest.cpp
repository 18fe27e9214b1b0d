// Streams that differ from what the game writes but are valid MS-NRBF: the reader must take them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/save/Nrbf.h"
#include "game/save/NrbfBytes.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
namespace {

using savetest::arrMem;
using savetest::Bytes;
using savetest::classWithTypes;
using savetest::freshArrays;
using savetest::freshMembers;
using savetest::intMem;
using savetest::Mem;

// Copies the bits, since reading a float through an integer pointer is undefined in C++. For
// example, 1.5f gives 0x3FC00000.
std::uint32_t floatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Members of many kinds that SaveLoadSystem does not have, with the records they refer to.
struct Extras {
    // Some values here only refer to objects by id. A stream that uses these members must also
    // append the records below, or those references stay unresolved.
    std::vector<Mem> members;
    Bytes records;
};
Extras unknownMembers() {
    Extras e;
    // type is the binary type of the member, info the extra bytes some types need (a primitive
    // code or a class name) and value the bytes in the object itself.
    auto add = [&](std::string n, std::uint8_t type, Bytes info, Bytes value) {
        e.members.push_back({std::move(n), type, std::move(info), std::move(value)});
    };
    add("Extra64", 0, Bytes().u8(9), Bytes().le<std::int64_t>(std::int64_t(1) << 40));
    add("Initial", 0, Bytes().u8(3), Bytes().raw({0xC3, 0xA9}));  // a two-byte UTF-8 Char
    // A Decimal travels as text in this format, so its value is a string and not a number of fixed
    // size.
    add("Price", 0, Bytes().u8(5), Bytes().str("12.50"));
    // The string is defined in place with id 50, and the Tags array refers to it later.
    add("Name", 1, Bytes(), Bytes().u8(6).i32(50).str("hello"));
    add("Boxed", 2, Bytes(), Bytes().boxedInt(7));
    const auto vec3 = std::vector<Mem>{{"x", 0, Bytes().u8(11), Bytes().le<std::uint32_t>(floatBits(1.5f))}};
    // Defines object 51 in place. The type info names the class and its library, while the record
    // repeats the class name with the member names and types.
    add("Pos", 4, Bytes().str("Vec3").i32(2), classWithTypes(51, "Vec3", vec3, 2));
    // Record type 1 gives object 57 the metadata of object 51, so only the float follows. It must
    // come after Pos, because metadata can only be borrowed from an object already read.
    add("Again", 4, Bytes().str("Vec3").i32(2),
        Bytes().u8(1).i32(57).i32(51).le<std::uint32_t>(floatBits(2.f)));
    // A system class is described by its name alone, with no library id.
    add("When", 3, Bytes().str("System.DateTime"), Bytes().ref(52));
    add("Tags", 6, Bytes(), Bytes().ref(53));
    add("Things", 5, Bytes(), Bytes().ref(55));
    add("Grid", 7, Bytes().u8(6), Bytes().ref(56));

    // A system class with types: one member, of primitive type 13 (DateTime), stored in 8 bytes.
    e.records.u8(4).i32(52).str("System.DateTime").i32(1).str("ticks").u8(0).u8(13).le<std::uint64_t>(123);
    // Three strings in three forms: a new one with id 54, a reference to the string held by Name,
    // and a null.
    e.records.u8(17).i32(53).i32(3).u8(6).i32(54).str("a").ref(50).null();
    // 300 elements in a few bytes; one refers back to the root, a cycle the record never follows.
    e.records.u8(16).i32(55).i32(300).u8(13).u8(200).u8(14).i32(98).boxedInt(1).ref(1);
    // A rectangular array of rank 2 with lengths 2 and 3 and primitive type 6 (Double). The loop
    // below must therefore write 2 * 3 = 6 values.
    e.records.u8(7).i32(56).u8(2).i32(2).i32(2).i32(3).u8(0).u8(6);
    for (int i = 0; i < 6; ++i) e.records.le<std::uint64_t>(0x3FF0000000000000ull);  // 1.0
    e.records.u8(6).i32(58).str("a string nobody refers to");
    return e;
}

struct Accepted {
    const char* name;
    std::function<Bytes()> stream;
    std::function<void(SaveLoadSystem&)> expect;  // turns a fresh record into the expected one
};

const std::vector<Accepted>& acceptedStreams() {
    static const std::vector<Accepted> cases = {
        {"other ids and library name",
         [] {
             // The five ids go to the array members in the order UpgradeIndex, TableUnlock,
             // TableUnlockRemainMoney, upgrades, upgrades2, and must match the array records
             // below.
             auto ms = freshMembers({30, 31, 32, 33, 34});
             savetest::findMem(ms, "TotalMoney")->value = Bytes().i32(1234);
             Bytes b;
             b.header(100)
                 .library(77, "Somewhere.Else, Version=9.9.9.9")
                 .append(classWithTypes(100, "SaveLoadSystem", ms, 77));
             // Arrays 32 and 33 carry the values a fresh record already has, 61 times -1 and 22
             // zeros, so the expectation leaves those two members alone.
             b.intArray(30, {5, 6})
                 .intArray(31, std::vector<std::int32_t>(61, 1))
                 .intArray(32, std::vector<std::int32_t>(61, -1));
             b.intArray(33, std::vector<std::int32_t>(22, 0))
                 .intArray(34, std::vector<std::int32_t>(22, 2))
                 .end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.TotalMoney = 1234;
             r.UpgradeIndex = {5, 6};
             r.TableUnlock.assign(61, 1);
             r.upgrades2.assign(22, 2);
         }},
        {"arrays before the class record, in reverse order",
         [] {
             Bytes b;
             b.header(1).library(2, savetest::kLibraryName);
             // Each array holds ten times its own id, so arrays assigned to the wrong members
             // would show up in the comparison.
             b.intArray(7, {70}).intArray(6, {60}).intArray(5, {50}).intArray(4, {40}).intArray(3, {30});
             b.append(classWithTypes(1, "SaveLoadSystem", freshMembers(), 2)).end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.UpgradeIndex = {30};
             r.TableUnlock = {40};
             r.TableUnlockRemainMoney = {50};
             r.upgrades = {60};
             r.upgrades2 = {70};
         }},
        {"members in reverse order",
         [] {
             auto ms = freshMembers();
             savetest::findMem(ms, "CurrentTutorialStage")->value = Bytes().i32(4);
             savetest::findMem(ms, "tableSeatAmount")->value = Bytes().i32(3);
             // Each entry carries its name, type and value together, so reversing the list keeps
             // them in step. Only matching by name, not by position, can read the result.
             std::reverse(ms.begin(), ms.end());
             Bytes b;
             b.header(1)
                 .library(2, savetest::kLibraryName)
                 .append(classWithTypes(1, "SaveLoadSystem", ms, 2));
             b.append(freshArrays()).end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.CurrentTutorialStage = 4;
             r.setTableSeatAmount(3);
         }},
        {"unknown members of every kind, and records nobody needs",
         [] {
             auto ms = freshMembers();
             savetest::findMem(ms, "HireStaffCapacity")->value = Bytes().i32(8);
             Extras e = unknownMembers();
             // Interleave: the unknown members between the known ones.
             std::vector<Mem> all;
             // An extra goes in only while known members remain, so the known ones must number at
             // least 11 for all the extras to appear.
             for (std::size_t i = 0; i < ms.size(); ++i) {
                 all.push_back(ms[i]);
                 if (i < e.members.size()) all.push_back(e.members[i]);
             }
             Bytes b;
             b.header(1)
                 .library(2, savetest::kLibraryName)
                 .append(classWithTypes(1, "SaveLoadSystem", all, 2));
             // The arrays the record needs come last, so the reader has to get through all the
             // unneeded records first.
             b.append(e.records).append(freshArrays()).end();
             return b;
         },
         [](SaveLoadSystem& r) { r.HireStaffCapacity = 8; }},
        {"members missing from the stream keep their initial values",
         [] {
             Bytes b;
             b.header(1).library(2, "L").append(
                 classWithTypes(1, "SaveLoadSystem", {intMem("TotalMoney", 5), arrMem("upgrades2", 3)}, 2));
             b.intArray(3, {1, 2, 3}).end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.TotalMoney = 5;
             r.upgrades2 = {1, 2, 3};
         }},
        {"bytes after the message end",
         [] {
             // The last of these bytes, 0x0B, is itself the code of a message end. Reading must
             // stop at the first one, before 0xDE is taken for a record type.
             return savetest::freshStream().raw({0xDE, 0xAD, 0x00, 0x05, 0x0B});
         },
         [](SaveLoadSystem&) {}},
        {"untyped members, boxed values and a library between them",
         [] {
             Bytes b;
             b.header(1).library(2, "L");
             // Without member types, each value below must be a record that states its own type.
             b.u8(3)
                 .i32(1)
                 .str("SaveLoadSystem")
                 .i32(3)
                 .str("TotalMoney")
                 .str("MoneyCreateForTutorialBool")
                 .str("TableUnlock")
                 .i32(2);
             // The library record sits between two values but fills no member. The next three
             // bytes are a boxed primitive: record 8, type 1 (Boolean), value 1. Counting the
             // library as a value would shift the rest by one.
             b.boxedInt(42).library(9, "Other").u8(8).u8(1).u8(1).ref(3);
             b.intArray(3, {1, 1}).end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.TotalMoney = 42;
             r.MoneyCreateForTutorialBool = true;
             r.TableUnlock = {1, 1};
         }},
        {"a system class root with a run of nulls and a null array",
         [] {
             Bytes b;
             b.header(1);
             b.u8(2)
                 .i32(1)
                 .str("SaveLoadSystem")
                 .i32(4)
                 .str("a")
                 .str("b")
                 .str("CurrentTutorialStage")
                 .str("upgrades");
             // One run of 2 nulls fills a and b, so the boxed 4 lands on CurrentTutorialStage. The
             // final null belongs to upgrades, which must keep its initial value.
             b.u8(13).u8(2).boxedInt(4).null().end();
             return b;
         },
         [](SaveLoadSystem& r) { r.CurrentTutorialStage = 4; }},
        {"a root that borrows the class metadata of an earlier object",
         [] {
             auto first = freshMembers();
             savetest::findMem(first, "TotalMoney")->value = Bytes().i32(1);
             auto second = freshMembers();
             savetest::findMem(second, "TotalMoney")->value = Bytes().i32(2);
             Bytes b;
             b.header(1)
                 .library(2, savetest::kLibraryName)
                 .append(classWithTypes(50, "SaveLoadSystem", first, 2));
             // Object 1 takes its names and types from object 50. The root is chosen by its id, so
             // the result must be 2 and not the 1 of the first object.
             b.u8(1).i32(1).i32(50);
             // Only the values are written, so they must follow the member order of the first
             // object exactly.
             for (auto& m : second) b.append(m.value);
             b.append(freshArrays()).end();
             return b;
         },
         [](SaveLoadSystem& r) { r.TotalMoney = 2; }},
        {"other integer widths and other array records",
         [] {
             auto ms = freshMembers();
             *savetest::findMem(ms, "TotalMoney") = {"TotalMoney", 0, Bytes().u8(9),
                                                     Bytes().le<std::int64_t>(-5)};
             *savetest::findMem(ms, "CurrentTutorialStage") = {"CurrentTutorialStage", 0, Bytes().u8(2),
                                                               Bytes().u8(3)};
             *savetest::findMem(ms, "tableSeatAmount") = {"tableSeatAmount", 0, Bytes().u8(14),
                                                          Bytes().le<std::uint16_t>(60000)};
             *savetest::findMem(ms, "TableUnlock") = {"TableUnlock", 5, Bytes(), Bytes().ref(4)};
             *savetest::findMem(ms, "TableUnlockRemainMoney") = {"TableUnlockRemainMoney", 7, Bytes().u8(7),
                                                                 Bytes().ref(5)};
             Bytes b;
             b.header(1)
                 .library(2, savetest::kLibraryName)
                 .append(classWithTypes(1, "SaveLoadSystem", ms, 2));
             b.u8(7).i32(3).u8(0).i32(1).i32(2).u8(0).u8(8).i32(4).i32(5);  // BinaryArray, single
             // Elements of an object array are boxed one by one and may differ in type. Each is
             // converted to an Int32 by itself.
             b.u8(16).i32(4).i32(2).boxedInt(1).u8(8).u8(2).u8(9);          // objects: Int32 1, Byte 9
             b.u8(15).i32(5).i32(2).u8(7).le<std::int16_t>(-3).le<std::int16_t>(300);
             // An array with no elements must empty the member, unlike a null or a missing member,
             // which keeps the initial value.
             b.intArray(6, {}).intArray(7, {}).end();
             return b;
         },
         [](SaveLoadSystem& r) {
             r.TotalMoney = -5;
             r.CurrentTutorialStage = 3;
             // Does not fit a signed 16-bit integer. A reader that took the UInt16 as signed would
             // give -5536.
             r.setTableSeatAmount(60000);
             r.UpgradeIndex = {4, 5};
             r.TableUnlock = {1, 9};
             r.TableUnlockRemainMoney = {-3, 300};
             r.upgrades.clear();
             r.upgrades2.clear();
         }},
    };
    return cases;
}

TEST(SaveRecordReading, AcceptsEveryValidLayout) {
    for (const Accepted& c : acceptedStreams()) {
        SCOPED_TRACE(c.name);
        SaveLoadSystem expected;
        // Starts from a fresh record and changes only what the stream sets, so the comparison also
        // covers the members the stream leaves out or leaves unchanged.
        c.expect(expected);
        std::unique_ptr<SaveLoadSystem> got;
        try {
            // The bytes are a temporary that is gone after this statement, so the decoded record
            // must not point into them.
            got = SaveLoadSystem::decode(c.stream().v);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "rejected: " << e.what();
            // got is still null here, and the comparison below would dereference it.
            continue;
        }
        EXPECT_EQ(got->toJson().dump(), expected.toJson().dump());
    }
}

TEST(NrbfGraph, KeepsObjectsByIdAndNullRunsCompact) {
    Extras e = unknownMembers();
    Bytes b;
    // The class name is not SaveLoadSystem: the graph reader takes any root class, and only decode
    // insists on its own.
    b.header(1).library(2, "L").append(classWithTypes(1, "Holder", e.members, 2)).append(e.records).end();
    const nrbf::Graph g = nrbf::read(b.v);

    EXPECT_EQ(g.root().classInfo->name, "Holder");
    // The message end is the last byte written, so the reader must have used up the whole stream.
    EXPECT_EQ(g.end, b.v.size());
    const nrbf::Object* things = g.find(55);
    // Must stop the test on failure, as the lines below dereference the pointer.
    ASSERT_NE(things, nullptr);
    EXPECT_EQ(things->length, 300);
    ASSERT_EQ(things->elements.size(), 4u);  // two null runs, a boxed int, a reference
    // The runs keep their counts and are not spread out: 200 + 98 nulls, one boxed value and one
    // reference make up the 300.
    EXPECT_EQ(things->elements[0].nullCount, 200u);
    EXPECT_EQ(things->elements[3].ref, 1);
    // An object defined inside a member value can be found by its id just like a top-level record.
    EXPECT_EQ(g.find(50)->text, "hello");
    // 1.5 has an exact binary form, so comparing the widened float with == is reliable.
    EXPECT_EQ(g.find(51)->members[0].real, 1.5);
    EXPECT_EQ(g.find(57)->members[0].real, 2.0);  // ClassWithId borrowed Vec3's member types
    EXPECT_EQ(g.find(56)->lengths, (std::vector<std::int32_t>{2, 3}));
    // The two bytes C3 A9 are decoded to a single code point and kept as an integer. The index
    // follows the order in which the extras were added.
    EXPECT_EQ(g.root().members[1].integer, 0xE9);  // 'é'
    EXPECT_EQ(g.root().members[2].text, "12.50");
}

}  // namespace
}  // namespace mc
