// Damaged and hostile streams: each must end in a clear error naming the byte where it went wrong.
#include <gtest/gtest.h>

#include <functional>

#include "game/save/Nrbf.h"
#include "game/save/NrbfBytes.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {
namespace {

using savetest::Bytes;
using savetest::classWithTypes;
using savetest::intMem;
using savetest::Mem;

// One damaged stream with the error it must cause. The test below builds each stream, decodes it
// and checks the kind of error, its offset and its wording.
struct Bad {
    const char* name;
    // Builds the stream and sets `at` to the offset the error must name.
    std::function<Bytes(std::size_t& at)> make;
    // Must directly follow "at byte N: " in the message. The text after it is not checked, so a
    // phrase may stop short of the full message.
    const char* phrase;
    // True for streams that decode as NRBF but whose root is the wrong thing, which must raise
    // InvalidCastError. The other cases must raise NrbfError, and the two are not interchangeable.
    bool invalidCast = false;
};

// A header and a library, then an untyped SaveLoadSystem class with one member whose value follows.
Bytes oneMember(const char* member) {
    Bytes b;
    b.header(1).library(2, "L");
    // Record type 3 (ClassWithMembers) carries names but no member types, so the value the caller
    // appends must be a record of its own, such as a reference. The id 1 matches the root id in
    // the header.
    b.u8(3).i32(1).str("SaveLoadSystem").i32(1).str(member).i32(2);
    return b;
}

const std::vector<Bad>& badStreams() {
    static const std::vector<Bad> cases = {
        {"empty",
         [](std::size_t& at) {
             at = 0;
             return Bytes();
         },
         "the stream is empty"},
        {"header cut short",
         [](std::size_t& at) {
             // A whole header is 17 bytes: the record type and four Int32 fields. Here the type
             // and the root id fill bytes 0 to 4, so the next field would start at 5.
             at = 5;
             return Bytes().u8(0).i32(1);
         },
         "stream ends inside the serialization header"},
        {"no header",
         [](std::size_t& at) {
             at = 0;
             return Bytes().library(2, "L");
         },
         "the stream starts with BinaryLibrary (12), not a SerializedStreamHeader"},
        {"unsupported version",
         [](std::size_t& at) {
             // The major version follows the type byte, the root id and the header id, so it
             // starts at 1 + 4 + 4 = 9.
             at = 9;
             return Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end();
         },
         "unsupported format version 2.0"},
        {"root id 0",
         [](std::size_t& at) {
             // The root id comes right after the record type byte.
             at = 1;
             return Bytes().header(0).end();
         },
         "the header names no root object"},
        {"unknown record type",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L");
             at = b.mark();
             return b.u8(99).i32(0);
         },
         "unknown record type 99"},
        {"method call record",
         [](std::size_t& at) {
             Bytes b;
             b.header(1);
             at = b.mark();
             return b.u8(21).i32(0);
         },
         "MethodCall (21) records are not supported"},
        {"reference between objects",
         [](std::size_t& at) {
             Bytes b;
             b.header(1);
             // A reference is valid only as a member value or an array element. Here it stands
             // where a top-level record is expected.
             at = b.mark();
             return b.ref(3).end();
         },
         "MemberReference (9) cannot stand on its own"},
        {"second header",
         [](std::size_t& at) {
             Bytes b;
             b.header(1);
             at = b.mark();
             return b.header(1).end();
         },
         "a second SerializedStreamHeader"},
        {"negative member count",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").u8(5).i32(1).str("SaveLoadSystem");
             at = b.mark();
             return b.i32(-1);
         },
         "the member count is negative (-1)"},
        {"member count beyond the stream",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").u8(5).i32(1).str("SaveLoadSystem");
             at = b.mark();
             // Every member name takes at least its length byte, so the count alone sets a minimum
             // size. The string "a" leaves 2 bytes, its length and its letter. A reader that
             // reserved room from the count first would ask for billions of entries.
             return b.i32(0x7FFFFFFF).str("a");
         },
         "the member count 2147483647 needs at least 2147483647 bytes, only 2 left"},
        {"negative array length",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(15).i32(3);
             at = b.mark();
             return b.i32(-2).u8(8);
         },
         "array length is negative (-2)"},
        {"array length beyond the stream",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(15).i32(3);
             at = b.mark();
             // The size check needs the element type, so it comes after the type byte is read,
             // with 4 + 1 = 5 bytes left, yet the error points back at the length. 1000000000 * 4
             // does not fit a signed 32-bit integer, so the product must be computed in a wider
             // type.
             return b.i32(1000000000).u8(8).i32(1).end();
         },
         "array length 1000000000 of Int32 needs at least 4000000000 bytes, only 5 left"},
        {"string length beyond the stream",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(12).i32(2);
             at = b.mark();
             // String lengths are stored 7 bits per byte, low bits first, with the high bit
             // meaning that more follows. Four FF bytes give 28 one bits and 07 adds three more,
             // making 2147483647, the largest legal length, with only 'a' behind it.
             return b.raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'});
         },
         "the length of a library name (2147483647) exceeds the 1 bytes left"},
        {"string length over 31 bits",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(12).i32(2);
             at = b.mark();
             // Same prefix as above, but a fifth byte of 7F sets bits 28 to 34, four more than 31
             // bits can hold.
             return b.raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
         },
         "the length of a library name does not fit 31 bits"},
        {"reference to an id that never comes",
         [](std::size_t& at) {
             Bytes b = oneMember("upgrades");
             // A missing target is known only once the stream has ended, since references may
             // point forward. The error still names the reference record itself, starting at its
             // type byte.
             at = b.mark();
             return b.ref(99).end();
         },
         "reference to object id 99, which the stream never defines"},
        {"reference to id 0",
         [](std::size_t& at) {
             Bytes b = oneMember("upgrades");
             // Id 0 is wrong as soon as it is read, so the offset is that of the id, one byte past
             // the record type, unlike the case above.
             at = b.mark() + 1;
             return b.ref(0).end();
         },
         "a reference to object id 0"},
        {"duplicate object id",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).intArray(3, {});
             // Skips the record type byte, so that the offset is the repeated id in the second
             // record.
             at = b.mark() + 1;
             return b.intArray(3, {}).end();
         },
         "object id 3 is defined twice"},
        {"duplicate library id",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L");
             at = b.mark() + 1;
             return b.library(2, "M").end();
         },
         "library id 2 is defined twice"},
        {"root never defined",
         [](std::size_t& at) {
             Bytes b;
             b.header(5)
                 .library(2, "L")
                 .append(classWithTypes(1, "SaveLoadSystem", {intMem("TotalMoney", 1)}, 2))
                 .end();
             // No single record is at fault here, so the error points at the root id in the
             // header, the number that nothing matched.
             at = 1;
             return b;
         },
         "the root object id 5 is never defined"},
        {"class of an undefined library",
         [](std::size_t& at) {
             Bytes b;
             // With a member count of 0 there are no names or types, and the library id follows at
             // once.
             b.header(1).u8(5).i32(1).str("SaveLoadSystem").i32(0);
             at = b.mark();
             return b.i32(9).end();
         },
         "library id 9 has not been defined"},
        {"ClassWithId without metadata",
         [](std::size_t& at) {
             Bytes b;
             // A ClassWithId record holds its own id and then the id of an object whose names and
             // types it reuses. The offset is that of the second id, as no object 5 came before.
             b.header(1).u8(1).i32(1);
             at = b.mark();
             return b.i32(5).end();
         },
         "ClassWithId refers to class metadata of object 5"},
        {"invalid primitive type",
         [](std::size_t& at) {
             Bytes b;
             // Binary type 0 says the member is a primitive, so the next byte must name which one.
             // 4 is a gap in the list of primitive types.
             b.header(1).library(2, "L").u8(5).i32(1).str("S").i32(1).str("a").u8(0);
             at = b.mark();
             return b.u8(4).i32(2).end();
         },
         "invalid primitive type 4"},
        {"String as a primitive member type",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").u8(5).i32(1).str("S").i32(1).str("a").u8(0);
             // 18 is a listed primitive type in the format, but a string member must use binary
             // type 1, so it is refused here.
             at = b.mark();
             return b.u8(18).i32(2).end();
         },
         "invalid primitive type 18"},
        {"invalid binary type",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").u8(5).i32(1).str("S").i32(1).str("a");
             // Binary types run from 0 to 7, so 8 is the first value past the end.
             at = b.mark();
             return b.u8(8).i32(2).end();
         },
         "invalid binary type 8 for member a"},
        {"objects nested too deep",
         [](std::size_t& at) {
             Bytes inner = Bytes().null();
             // Builds from the inside out, each round wrapping the previous record as the value of
             // "next". The last round uses id 2, which makes the outermost object the root named
             // in the header. Its number equals the library's, which must not count as a clash.
             for (int id = 100; id > 0; --id) {
                 inner = classWithTypes(id + 1, "N", {Mem{"next", 2, Bytes(), inner}}, 2);
             }
             Bytes b;
             b.header(2).library(2, "L");
             // Each level's record up to its member value takes 21 bytes; the top level is not nested.
             at = b.mark() + 21 * 65;
             // Level 0 is the root and level 64 the deepest allowed, so the error falls on the
             // record at level 65, which starts 21 * 65 bytes in. Renaming the class or the member
             // changes the 21.
             return b.append(inner).end();
         },
         "objects nested deeper than 64"},
        {"more nulls than array elements",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(16).i32(3).i32(2);
             // The null run is a single record that covers several elements, so its count has to
             // be checked against the space left: 3 nulls against an array of 2.
             at = b.mark();
             return b.u8(13).u8(3).end();
         },
         "3 nulls for the 2 elements left"},
        {"more nulls than members",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(2).i32(1).str("SaveLoadSystem").i32(1).str("a");
             // The same limit applies to members, where a run must not spill past the end of its
             // object.
             at = b.mark();
             return b.u8(13).u8(2).end();
         },
         "2 nulls for the 1 members left"},
        {"array of rank 0",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).u8(7).i32(3).u8(0);
             at = b.mark();
             return b.i32(0).u8(0).u8(8).end();
         },
         "array rank 0 out of 1..32"},
        {"array lengths that multiply past 2^31",
         [](std::size_t& at) {
             Bytes b;
             // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would look like an empty
             // array. The offset is the second length, where the product first goes over.
             b.header(1).u8(7).i32(3).u8(2).i32(2).i32(65536);
             at = b.mark();
             return b.i32(65536).u8(0).u8(8).end();
         },
         "the array's lengths multiply to more than 2^31-1 elements"},
        {"no message end",
         [](std::size_t& at) {
             Bytes b = savetest::freshStream();
             // Drops the last byte, the message end, so the reader looks for another record type
             // exactly where the bytes stop.
             b.v.pop_back();
             at = b.mark();
             return b;
         },
         "stream ends inside a record type"},
        {"invalid Char",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").append(
                 classWithTypes(1, "S", {Mem{"c", 0, Bytes().u8(3), Bytes().u8(0xFF)}}, 2));
             // Member values come last in a class record, so the faulty Char is the final byte
             // written. 0xFF cannot occur in UTF-8.
             at = b.mark() - 1;
             return b.end();
         },
         "a Char is not valid UTF-8"},
        // Valid streams whose content does not make a SaveLoadSystem.
        {"root of another class",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L");
             at = b.mark();
             return b.append(classWithTypes(1, "Inventory", {intMem("TotalMoney", 1)}, 2)).end();
         },
         "the root object is of class 'Inventory', not SaveLoadSystem", true},
        {"root is an array",
         [](std::size_t& at) {
             Bytes b;
             b.header(3);
             at = b.mark();
             return b.intArray(3, {1}).end();
         },
         "the root object is an array", true},
        {"integer member given a string",
         [](std::size_t& at) {
             Bytes b = oneMember("TotalMoney");
             at = b.mark();
             // A string written in place as a full record, not a reference. It still counts as an
             // object, hence the wording of the phrase.
             return b.u8(6).i32(5).str("x").end();
         },
         "member TotalMoney is an object reference, not an integer"},
        {"integer member out of Int32 range",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L");
             b.append(classWithTypes(
                 1, "SaveLoadSystem",
                 {Mem{"TotalMoney", 0, Bytes().u8(9), Bytes().le<std::int64_t>(1ll << 40)}}, 2));
             // The Int64 value fills the last 8 bytes of the record. It is 2^40, so cutting it to
             // 32 bits would silently give 0.
             at = b.mark() - 8;
             return b.end();
         },
         "member TotalMoney (1099511627776) does not fit an Int32"},
        {"Boolean member given an Int32",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").append(
                 classWithTypes(1, "SaveLoadSystem", {intMem("MoneyCreateForTutorialBool", 1)}, 2));
             // The value 1 could pass for true, but Int32 is not converted to Boolean. The offset
             // is its 4 bytes at the end of the record.
             at = b.mark() - 4;
             return b.end();
         },
         "member MoneyCreateForTutorialBool is an Int32, not a Boolean"},
        {"member that appears twice",
         [](std::size_t& at) {
             Bytes b;
             b.header(1).library(2, "L").append(
                 classWithTypes(1, "SaveLoadSystem", {intMem("TotalMoney", 1), intMem("TotalMoney", 2)}, 2));
             // Points at the second value, as the first one was still valid when read.
             at = b.mark() - 4;
             return b.end();
         },
         "member TotalMoney appears twice"},
        {"array member that refers back to the root",
         [](std::size_t& at) {
             Bytes b = oneMember("upgrades");
             at = b.mark();
             return b.ref(1).end();
         },
         "member upgrades refers to object 1, a class, not an Int32 array"},
        {"array element that refers to its own array",
         [](std::size_t& at) {
             Bytes b = oneMember("upgrades");
             // The member leads to array 3, whose only element refers to array 3 again. The
             // element is refused as it stands and not followed, so the loop cannot run forever.
             b.ref(3).u8(16).i32(3).i32(1);
             at = b.mark();
             return b.ref(3).end();
         },
         "upgrades[0] is an object reference, not an integer"},
        {"two-dimensional array as an Int32 array member",
         [](std::size_t& at) {
             Bytes b = oneMember("upgrades");
             // The offset is the array record, not the reference to it. A rank of 2 is refused
             // even though 1 by 1 holds just one element.
             b.ref(3);
             at = b.mark();
             return b.u8(7).i32(3).u8(2).i32(2).i32(1).i32(1).u8(0).u8(8).i32(7).end();
         },
         "member upgrades is not a single-dimension array starting at 0"},
    };
    return cases;
}

TEST(SaveRecordMalformed, EachFaultIsAClearErrorAtItsOffset) {
    for (const Bad& c : badStreams()) {
        SCOPED_TRACE(c.name);
        std::size_t at = 0;
        // Must run before the message prefix is built, because make is what fills in the offset.
        const Bytes b = c.make(at);
        const std::string where = "at byte " + std::to_string(at) + ": ";
        try {
            // Any other exception type is not caught here, so it fails the test and ends the loop
            // before the later cases run.
            SaveLoadSystem::decode(b.v);
            ADD_FAILURE() << "accepted";
        } catch (const NrbfError& e) {
            EXPECT_FALSE(c.invalidCast) << e.what();
            EXPECT_EQ(e.offset(), at) << e.what();
            EXPECT_NE(std::string(e.what()).find(where + c.phrase), std::string::npos) << e.what();
        } catch (const InvalidCastError& e) {
            EXPECT_TRUE(c.invalidCast) << e.what();
            EXPECT_EQ(e.offset(), at) << e.what();
            EXPECT_NE(std::string(e.what()).find(where + c.phrase), std::string::npos) << e.what();
        }
    }
}

// Cutting a stream anywhere must fail cleanly, and never point past the cut.
TEST(SaveRecordMalformed, EveryTruncationFailsWithinTheBytesGiven) {
    const auto full = savetest::freshStream().v;
    // Stops short of the full size, so each stream lacks at least its last byte. The first round
    // has no bytes at all.
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A separate copy holds none of the later bytes, so a reader that runs past the cut cannot
        // carry on with valid data.
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            SaveLoadSystem::decode(cut);
            ADD_FAILURE() << "a stream cut to " << n << " bytes was accepted";
        } catch (const NrbfError& e) {
            // An offset equal to n is right when the reader runs out exactly at the cut.
            ASSERT_LE(e.offset(), n) << e.what();
        }
    }
}

// Any single corrupted byte gives a record or one of the two errors, nothing else.
TEST(SaveRecordMalformed, CorruptedBytesNeverEscapeAsOtherFailures) {
    const auto full = savetest::freshStream().v;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and all eight. None is zero, so the byte
        // really changes each time.
        for (std::uint8_t x : {0x01, 0x80, 0xFF}) {
            // Starts from the intact stream each time, so that only one byte is ever wrong.
            auto bytes = full;
            bytes[i] ^= x;
            try {
                // Either outcome is fine, as some changed bytes still make a valid record. Only an
                // exception of another type or a crash fails the test.
                SaveLoadSystem::decode(bytes);
            } catch (const NrbfError&) {
            } catch (const InvalidCastError&) {
            }
        }
    }
}

}  // namespace
}  // namespace mc
