#pragma once
// A reader and a writer of the MS-NRBF binary serialization format, the encoding of the save file.
//
// The reader is generic: it decodes every record a stream may carry into a small object graph
// (objects by id, member values, array elements) and leaves the meaning to the caller. It never trusts a
// length or count from the stream: each one is checked against the bytes that remain, so a damaged or
// hostile stream costs at most memory proportional to its own size. Every failure is an NrbfError that
// names the byte offset where the fault was found.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mc {

// A stream that is not valid MS-NRBF, or whose content does not fit where it is used.
class NrbfError : public std::runtime_error {
public:
    NrbfError(std::size_t offset, const std::string& detail);
    std::size_t offset() const { return offset_; }
    const std::string& detail() const { return detail_; }

private:
    std::size_t offset_;
    std::string detail_;
};

// A valid stream whose root object is not of the expected class. Kept apart from NrbfError because the
// file is intact, only not ours.
class InvalidCastError : public std::runtime_error {
public:
    InvalidCastError(std::size_t offset, const std::string& detail);
    std::size_t offset() const { return offset_; }
    const std::string& detail() const { return detail_; }

private:
    std::size_t offset_;
    std::string detail_;
};

namespace nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    None = 0,  // not a primitive: used for arrays of objects
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

const char* primitiveTypeName(PrimitiveType t);

// One member value or array element.
struct Value {
    enum class Kind : std::uint8_t {
        Null,       // ObjectNull
        NullRun,    // ObjectNullMultiple(256) inside an array: `nullCount` consecutive nulls
        Primitive,  // a raw or MemberPrimitiveTyped value
        Reference,  // a MemberReference, or an object written in place (it has an id of its own)
    };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    // Signed integers, Boolean, Char (code point), TimeSpan and DateTime ticks; unsigned ones widen.
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;  // UInt64 keeps its full range here
    double real = 0;                    // Single and Double
    std::string text;                   // Decimal, as written
    std::int32_t ref = 0;
    std::uint32_t nullCount = 0;
    std::size_t offset = 0;  // where the value starts in the stream

    bool isInteger() const;
};

struct Member {
    std::string name;
    BinaryType type = BinaryType::Object;  // Object when the record carries no type information
    PrimitiveType primitive = PrimitiveType::None;
    std::string className;  // for SystemClass and Class members
};

struct ClassInfo {
    std::string name;
    std::vector<Member> members;
    bool hasTypes = false;
    bool system = false;
    std::int32_t libraryId = 0;
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    std::int32_t id = 0;
    std::size_t offset = 0;  // where its record starts
    RecordType record = RecordType::ClassWithMembersAndTypes;

    // Class
    std::shared_ptr<const ClassInfo> classInfo;
    std::vector<Value> members;  // one per classInfo->members

    // Array. `elements` holds null runs compactly, so its size can be below `length`.
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> lowerBounds;
    PrimitiveType elementPrimitive = PrimitiveType::None;
    std::int64_t length = 0;
    std::vector<Value> elements;

    // String
    std::string text;
};

struct Graph {
    std::int32_t rootId = 0;
    std::unordered_map<std::int32_t, Object> objects;
    std::unordered_map<std::int32_t, std::string> libraries;
    std::size_t end = 0;  // offset just past the MessageEnd record; later bytes are ignored

    const Object& root() const { return objects.at(rootId); }
    const Object* find(std::int32_t id) const;
};

// Decodes one stream from the start of `bytes`. Throws NrbfError.
Graph read(std::span<const std::uint8_t> bytes);

// Appends records to a byte buffer. It encodes exactly what it is told; ids are the caller's business.
class Writer {
public:
    struct MemberDecl {
        std::string_view name;
        BinaryType type;
        PrimitiveType info;  // additional info for Primitive and PrimitiveArray members
    };

    void header(std::int32_t rootId, std::int32_t headerId = -1);
    void library(std::int32_t libraryId, std::string_view name);
    void classWithMembersAndTypes(std::int32_t objectId, std::string_view className,
                                  std::span<const MemberDecl> members, std::int32_t libraryId);
    void memberReference(std::int32_t idRef);
    void objectNull();
    void arraySingleInt32(std::int32_t objectId, std::span<const std::int32_t> values);
    void messageEnd();

    // Raw values, for member values of primitive type and for hand-made records.
    void u8(std::uint8_t v);
    void boolean(bool v) { u8(v ? 1 : 0); }
    void int32(std::int32_t v);
    void lengthPrefixedString(std::string_view s);

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace nrbf
}  // namespace mc
