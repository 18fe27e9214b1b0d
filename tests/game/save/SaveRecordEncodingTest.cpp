/*
 * Pins the save record's encoding from two sides. One test compares the bytes of a
 * default-constructed record with a stream built here by hand, so a change to layout, order or
 * defaults shows up at an exact byte. The other changes a record, encodes and decodes it, and
 * compares the result with the source, covering values and array lengths that a fresh record does
 * not have.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/save/NrbfBytes.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
namespace {

using savetest::Bytes;

// The stream of a fresh record, byte by byte in the order the file format lays it out.
std::vector<std::uint8_t> expectedFreshStream() {
    Bytes b;
    // Serialization header: type 0, RootId 1, HeaderId -1, version 1.0.
    b.u8(0).i32(1).i32(-1).i32(1).i32(0);
    // One type byte plus four 4-byte integers: 1 + 4 * 4 = 17.
    EXPECT_EQ(b.mark(), 17u);
    // BinaryLibrary 2.
    b.u8(12).i32(2).str("Mealcourt, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // ClassWithMembersAndTypes for the root object 1.
    b.u8(5).i32(1).str("SaveLoadSystem").i32(22);
    for (const std::string& n : savetest::kRecordMembers) b.str(n);
    // Zero-based, and they must match the order of the values below: position 10 is upgrades,
    // after the four integers at 6 to 9, and 21 is upgrades2, after the ten at 11 to 20.
    const std::vector<int> arrays = {2, 3, 4, 10, 21};  // member positions of the five arrays
    auto isArray = [&](int i) { return std::find(arrays.begin(), arrays.end(), i) != arrays.end(); };
    // Binary type of each member: 7 is a primitive array, 0 a single primitive.
    for (int i = 0; i < 22; ++i) b.u8(isArray(i) ? 7 : 0);
    // Both kinds carry an element type, so no member is skipped here: 1 is Boolean, for the first
    // member only, and 8 is Int32.
    for (int i = 0; i < 22; ++i) b.u8(i == 0 ? 1 : 8);
    // The class belongs to library 2, the id declared by the BinaryLibrary record above.
    b.i32(2);
    // Member values; arrays by reference to ids 3..7 in member order.
    b.u8(0);                                // MoneyCreateForTutorialBool
    b.i32(0);                               // CurrentTutorialStage
    // Record type 9 is a reference: only the id stands here, and the array itself follows after
    // the last member.
    b.u8(9).i32(3);                         // UpgradeIndex
    b.u8(9).i32(4);                         // TableUnlock
    b.u8(9).i32(5);                         // TableUnlockRemainMoney
    b.i32(1);                               // tableSeatAmount
    for (int i = 0; i < 4; ++i) b.i32(0);   // TotalMoney .. HireStaffMoveSpeed
    b.u8(9).i32(6);                         // upgrades
    for (int i = 0; i < 10; ++i) b.i32(0);  // CharacterCarryCapacity .. CustomerMoveSpeed
    b.u8(9).i32(7);                         // upgrades2
    // ArraySinglePrimitive records of Int32.
    b.u8(15).i32(3).i32(12).u8(8);
    // Eight of -1 and four of 0 fill the declared length of 12.
    for (int i = 0; i < 8; ++i) b.i32(-1);
    for (int i = 0; i < 4; ++i) b.i32(0);
    for (int id : {4, 5}) {
        b.u8(15).i32(id).i32(61).u8(8);
        for (int i = 0; i < 61; ++i) b.i32(-1);
    }
    for (int id : {6, 7}) {
        b.u8(15).i32(id).i32(22).u8(8);
        for (int i = 0; i < 22; ++i) b.i32(0);
    }
    // MessageEnd, the record that closes the stream.
    b.u8(11);
    return b.v;
}

TEST(SaveRecordEncoding, FreshRecordIsTheFileFormatsStreamByteForByte) {
    const auto expected = expectedFreshStream();
    const auto actual = SaveLoadSystem().encode();
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the expected
    // size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i;
    }
    // The test-side builder used by the other tests agrees with it too.
    EXPECT_EQ(savetest::freshStream().v, expected);
}

TEST(SaveRecordEncoding, EveryMemberSurvivesARoundTrip) {
    struct Case {
        const char* name;
        void (*change)(SaveLoadSystem&);
    };
    const Case cases[] = {
        {"fresh", [](SaveLoadSystem&) {}},
        {"every scalar set",
         [](SaveLoadSystem& r) {
             r.MoneyCreateForTutorialBool = true;
             r.CurrentTutorialStage = 6;
             r.setTableSeatAmount(3);
             // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit
             // an int before the minus applies.
             r.TotalMoney = -2147483647 - 1;
             r.HireStaffUpgrades = 1;
             r.HireStaffCapacity = 2;
             r.HireStaffMoveSpeed = 3;
             r.CharacterCarryCapacity = 2;
             r.CollectChargeSpeed = 5;
             r.HotDogLineCapacity = 6;
             r.HamburgerLineCapacity = 7;
             r.PizzaLineCapacity = 8;
             r.HotDogTruckDecoration = 9;
             r.HamburgerTruckDecoration = 10;
             r.PizzaTruckDecoration = 11;
             r.CustomerEatSpeed = 12;
             r.CustomerMoveSpeed = 2147483647;
         }},
        {"array elements set",
         [](SaveLoadSystem& r) {
             r.TableUnlock[0] = 1;
             // Index 60 is the last of the 61 elements, as 21 is for upgrades2 and 11 for
             // UpgradeIndex.
             r.TableUnlock[60] = 1;
             r.TableUnlockRemainMoney[7] = 250;
             r.upgrades[10] = 4;
             r.upgrades2[1] = 3;
             r.upgrades2[21] = 9;
             r.UpgradeIndex[11] = 5;
         }},
        {"arrays of other lengths",
         [](SaveLoadSystem& r) {
             // Empty, longer than the fresh 61 and shorter than the fresh 22: decoding has to take
             // each length from the stream.
             r.UpgradeIndex.clear();
             r.TableUnlock.assign(300, 1);
             r.upgrades.resize(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLoadSystem r;
        c.change(r);
        const auto back = SaveLoadSystem::decode(r.encode());
        EXPECT_TRUE(*back == r);
        EXPECT_EQ(back->TableSeatAmount(), r.TableSeatAmount());
        // Encoding the decoded record again also catches a difference that the equality operator
        // might not compare.
        EXPECT_EQ(back->encode(), r.encode());
    }
}

}  // namespace
}  // namespace mc
