/*
 * Decodes a .NET binary serialization stream into a Graph of objects keyed by id, and encodes a
 * small set of the same records. The Reader checks the header, then takes top-level records until
 * MessageEnd; class members and array elements go through valueRecord, which can recurse into
 * another object. Nested objects land in the same id map, so the value in their place is just a
 * reference. References may point forward, so they are checked once the message ends. Malformed
 * input ends the read with an NrbfError that carries a byte offset. Writer appends bytes in call
 * order and leaves ids and order to its caller.
 */
#include "game/save/Nrbf.h"

#include <cstring>
#include <limits>

namespace mc {

// what() carries the offset in its text, while detail_ keeps the bare message for callers that
// place the offset themselves.
NrbfError::NrbfError(std::size_t offset, const std::string& detail)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + detail),
      offset_(offset),
      detail_(detail) {}

InvalidCastError::InvalidCastError(std::size_t offset, const std::string& detail)
    : std::runtime_error("invalid cast at byte " + std::to_string(offset) + ": " + detail),
      offset_(offset),
      detail_(detail) {}

namespace nrbf {

const char* primitiveTypeName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::None:
            return "none";
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
    }
    // The switch has no default, so a number cast to the enum that matches no case ends here.
    return "unknown";
}

// Boolean, Char, TimeSpan and DateTime also keep their value in `integer`, but they do not count
// as integers here.
bool Value::isInteger() const {
    if (kind != Kind::Primitive) return false;
    switch (primitive) {
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
            return true;
        default:
            return false;
    }
}

// The result points into the graph, so it must not outlive it; an unknown id gives null.
const Object* Graph::find(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

namespace {

const char* recordName(std::uint8_t t) {
    switch (t) {
        case 0:
            return "SerializedStreamHeader";
        case 1:
            return "ClassWithId";
        case 2:
            return "SystemClassWithMembers";
        case 3:
            return "ClassWithMembers";
        case 4:
            return "SystemClassWithMembersAndTypes";
        case 5:
            return "ClassWithMembersAndTypes";
        case 6:
            return "BinaryObjectString";
        case 7:
            return "BinaryArray";
        case 8:
            return "MemberPrimitiveTyped";
        case 9:
            return "MemberReference";
        case 10:
            return "ObjectNull";
        case 11:
            return "MessageEnd";
        case 12:
            return "BinaryLibrary";
        case 13:
            return "ObjectNullMultiple256";
        case 14:
            return "ObjectNullMultiple";
        case 15:
            return "ArraySinglePrimitive";
        case 16:
            return "ArraySingleObject";
        case 17:
            return "ArraySingleString";
        case 21:
            return "MethodCall";
        case 22:
            return "MethodReturn";
        default:
            // Null separates a number the format does not name from a known record in the wrong
            // place, and the Reader words its errors by that: 9 reads "MemberReference (9)", 18
            // reads "unknown record type 18".
            return nullptr;
    }
}

std::string describeRecord(std::uint8_t t) {
    const char* n = recordName(t);
    return n ? std::string(n) + " (" + std::to_string(t) + ")" : "unknown record type " + std::to_string(t);
}

// Encoded size of a fixed-size primitive; 0 for the variable-size ones (Char, Decimal).
std::size_t fixedSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        // Callers that size an array turn this 0 into one byte, the least that such an element can
        // take.
        default:
            return 0;
    }
}

// Deep enough for any sane graph written in place, shallow enough for the smallest thread stacks.
constexpr int kMaxDepth = 64;
// The format has no arrays of more dimensions than this.
constexpr std::int32_t kMaxRank = 32;

// A single forward pass over the bytes. pos_ never passes the end, because each read asks need()
// or compares with left() before it moves. One Reader serves one run(), which moves the graph out.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : d_(bytes) {}

    Graph run() {
        readHeader();
        for (;;) {
            // Taken before the type byte, so errors and Object::offset point at the start of the
            // record.
            const std::size_t at = pos_;
            const std::uint8_t t = u8("a record type");
            switch (t) {
                case 11:
                    // The end is just past the MessageEnd byte. Bytes after it are not looked at,
                    // and a caller can tell from `end` where they begin.
                    g_.end = pos_;
                    checkReferences();
                    return std::move(g_);
                case 12:
                    readLibrary();
                    break;
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                    readClass(t, at);
                    break;
                case 6:
                    readString(at);
                    break;
                case 7:
                case 15:
                case 16:
                case 17:
                    readArray(t, at);
                    break;
                case 0:
                    fail(at, "a second SerializedStreamHeader (0)");
                case 21:
                case 22:
                    fail(at, describeRecord(t) + " records are not supported");
                default:
                    // Reached by the records that only fill a slot, such as a reference or a null:
                    // they have a name but need a member or an array element to belong to.
                    if (recordName(t))
                        fail(at, describeRecord(t) + " cannot stand on its own between objects");
                    fail(at, describeRecord(t));
            }
        }
    }

private:
    // The offset is kept so that a reference found dangling at the end of the stream can still be
    // reported where it stood.
    struct PendingRef {
        std::int32_t id;
        std::size_t offset;
    };

    // Being noreturn lets switch cases end in fail without a break, and lets variables stay unset
    // on failing paths.
    [[noreturn]] void fail(std::size_t at, const std::string& what) const { throw NrbfError(at, what); }

    std::size_t left() const { return d_.size() - pos_; }

    void need(std::size_t n, const char* what) const {
        // Compares with what is left instead of adding n to pos_, so a huge n cannot wrap round
        // and pass.
        if (left() < n) {
            fail(pos_, std::string("stream ends inside ") + what + " (needs " + std::to_string(n) +
                           " bytes, " + std::to_string(left()) + " left)");
        }
    }

    std::uint8_t u8(const char* what) {
        need(1, what);
        return d_[pos_++];
    }

    template <typename T>
    T fixed(const char* what) {
        need(sizeof(T), what);
        T v;
        if constexpr (sizeof(T) == 1) {
            std::memcpy(&v, &d_[pos_], 1);
        } else {
            // Little-endian on the wire, whatever the host.
            std::make_unsigned_t<T> u = 0;
            // The first byte is the lowest: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. Building
            // in the unsigned type and copying the bits afterwards keeps negative values exact, so
            // FE FF FF FF becomes -2.
            for (std::size_t i = 0; i < sizeof(T); ++i) u |= std::make_unsigned_t<T>(d_[pos_ + i]) << (8 * i);
            std::memcpy(&v, &u, sizeof(T));
        }
        pos_ += sizeof(T);
        return v;
    }
    std::int32_t i32(const char* what) { return fixed<std::int32_t>(what); }

    // A count or length that bounds what follows; `unit` is the least number of bytes one item takes.
    std::int32_t count(const char* what, std::size_t unit) {
        const std::size_t at = pos_;
        const std::int32_t n = i32(what);
        if (n < 0) fail(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
        // The product is taken in 64 bits so that it cannot overflow. Checking it here stops a
        // short stream from claiming a huge count and having memory set aside for it. A unit of 0
        // skips the check, and the caller must then bound n in another way.
        if (unit > 0 && static_cast<std::uint64_t>(n) * unit > left()) {
            fail(at, std::string(what) + " " + std::to_string(n) + " needs at least " +
                         std::to_string(static_cast<std::uint64_t>(n) * unit) + " bytes, only " +
                         std::to_string(left()) + " left");
        }
        return n;
    }

    // The length comes in groups of seven bits, lowest group first, with the high bit set while
    // more follow. For AC 02 the first byte gives 0x2C = 44, the second adds 2 << 7 = 256, so the
    // string has 300 bytes.
    std::string lengthPrefixedString(const char* what) {
        const std::size_t at = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = u8(what);
            if (i == 4) {
                // The fifth byte carries the top bits of a 31-bit length.
                if (b & 0xF8) fail(at, std::string("the length of ") + what + " does not fit 31 bits");
                // The mask above leaves three bits here, which fill bits 28 to 30. It also refuses
                // a continuation bit, so a length never runs past five bytes.
                len |= std::uint32_t(b) << 28;
                break;
            }
            len |= std::uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a false length costs no memory.
        if (len > left()) {
            fail(at, std::string("the length of ") + what + " (" + std::to_string(len) + ") exceeds the " +
                         std::to_string(left()) + " bytes left");
        }
        std::string s(reinterpret_cast<const char*>(&d_[pos_]), len);
        pos_ += len;
        return s;
    }

    PrimitiveType primitiveType(const char* what, bool allowNullAndString = false) {
        const std::size_t at = pos_;
        const std::uint8_t b = u8(what);
        // 0 and 4 stand for no type that can be read, and the last type is 18. 17 and 18 are Null
        // and String, which have no primitive encoding, so they pass only when the caller allows
        // them.
        if (b == 0 || b == 4 || b > 18 || (!allowNullAndString && (b == 17 || b == 18))) {
            fail(at, std::string("invalid primitive type ") + std::to_string(b) + " for " + what);
        }
        return static_cast<PrimitiveType>(b);
    }

    // Reads the bare value with no type byte before it; the caller knows the type from class
    // metadata, an array header or a MemberPrimitiveTyped record. Which field of Value is filled
    // depends on that type: integer, unsignedInteger, real or text.
    Value primitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        v.offset = pos_;
        const char* what = primitiveTypeName(t);
        switch (t) {
            case PrimitiveType::Boolean:
                v.integer = u8(what) != 0;
                break;
            case PrimitiveType::Byte:
                v.integer = u8(what);
                break;
            case PrimitiveType::SByte:
                v.integer = fixed<std::int8_t>(what);
                break;
            case PrimitiveType::Int16:
                v.integer = fixed<std::int16_t>(what);
                break;
            case PrimitiveType::UInt16:
                v.integer = fixed<std::uint16_t>(what);
                break;
            case PrimitiveType::Int32:
                v.integer = fixed<std::int32_t>(what);
                break;
            case PrimitiveType::UInt32:
                v.integer = fixed<std::uint32_t>(what);
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
                v.integer = fixed<std::int64_t>(what);
                break;
            case PrimitiveType::UInt64:
            case PrimitiveType::DateTime:
                // These two use all 64 bits. The signed copy has the same bits, so a value above
                // 2^63-1 shows up negative in `integer` and must be read from `unsignedInteger`.
                v.unsignedInteger = fixed<std::uint64_t>(what);
                v.integer = static_cast<std::int64_t>(v.unsignedInteger);
                break;
            case PrimitiveType::Single: {
                // Read as an integer first so that fixed() settles the byte order; the bits are
                // then taken as a float and widened to the double in `real`.
                const std::uint32_t bits = fixed<std::uint32_t>(what);
                float f;
                std::memcpy(&f, &bits, 4);
                v.real = f;
                break;
            }
            case PrimitiveType::Double: {
                const std::uint64_t bits = fixed<std::uint64_t>(what);
                std::memcpy(&v.real, &bits, 8);
                break;
            }
            case PrimitiveType::Char:
                v.integer = utf8Char();
                break;
            case PrimitiveType::Decimal:
                v.text = lengthPrefixedString("a Decimal");
                break;
            default:
                fail(pos_, std::string("no value can be read for primitive type ") + what);
        }
        // Lets a reader use either field for a value that is not negative: an Int32 of 7 sets
        // both, while -5 leaves unsignedInteger at its default. The two types excluded here have
        // set both fields already.
        if (v.primitive != PrimitiveType::UInt64 && v.primitive != PrimitiveType::DateTime &&
            v.integer >= 0) {
            v.unsignedInteger = static_cast<std::uint64_t>(v.integer);
        }
        return v;
    }

    // Decodes one UTF-8 character to its code point. The lead byte tells how many bytes follow and
    // gives the top bits, and each later byte adds six: E2 82 AC starts with 2, then 2 * 64 + 2 =
    // 130, then 130 * 64 + 44 = 8364.
    std::int64_t utf8Char() {
        const std::size_t at = pos_;
        const std::uint8_t lead = u8("a Char");
        int extra;
        std::int64_t cp;
        if (lead < 0x80) return lead;
        if ((lead & 0xE0) == 0xC0)
            extra = 1, cp = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, cp = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, cp = lead & 0x07;
        else
            fail(at, "a Char is not valid UTF-8");
        for (int i = 0; i < extra; ++i) {
            const std::uint8_t b = u8("a Char");
            // A following byte must have the form 10xxxxxx. Otherwise the Char was cut short and
            // the byte belongs to something else.
            if ((b & 0xC0) != 0x80) fail(at, "a Char is not valid UTF-8");
            cp = (cp << 6) | (b & 0x3F);
        }
        return cp;
    }

    void readHeader() {
        if (d_.empty()) fail(0, "the stream is empty");
        const std::uint8_t t = u8("the serialization header");
        if (t != 0)
            fail(0, "the stream starts with " + describeRecord(t) + ", not a SerializedStreamHeader (0)");
        // Stands at byte 1, right after the record type, which is why errors about the root id
        // name that offset. Whether the root exists can be told only when all objects are read, in
        // checkReferences.
        g_.rootId = i32("the serialization header");
        // The value is dropped, but the read must stay: it moves the cursor on to the version
        // numbers.
        i32("the serialization header");  // HeaderId: only remoting streams give it meaning
        const std::size_t verAt = pos_;
        const std::int32_t major = i32("the serialization header");
        const std::int32_t minor = i32("the serialization header");
        if (major != 1 || minor != 0) {
            fail(verAt, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        }
        if (g_.rootId == 0) fail(1, "the header names no root object (RootId 0)");
    }

    void readLibrary() {
        const std::size_t at = pos_;
        const std::int32_t id = i32("a BinaryLibrary record");
        std::string name = lengthPrefixedString("a library name");
        // emplace does not replace an entry, so a second definition of an id is caught instead of
        // changing what earlier classes refer to.
        if (!g_.libraries.emplace(id, std::move(name)).second) {
            fail(at, "library id " + std::to_string(id) + " is defined twice");
        }
    }

    // A library has to be defined before the first record that uses it. Unlike object references,
    // library ids are checked at once.
    void knownLibrary(std::size_t at, std::int32_t id) const {
        if (!g_.libraries.count(id)) fail(at, "library id " + std::to_string(id) + " has not been defined");
    }

    // Strings, arrays and classes share one set of ids. Callers hold the returned reference while
    // nested records add more objects, so the map must keep its entries in place as it grows, as
    // the standard node-based maps do.
    Object& addObject(std::size_t idAt, std::int32_t id, Object::Kind kind, std::size_t recordAt,
                      std::uint8_t t) {
        if (id == 0) fail(idAt, "object id 0 is reserved for null");
        auto [it, fresh] = g_.objects.try_emplace(id);
        if (!fresh) fail(idAt, "object id " + std::to_string(id) + " is defined twice");
        Object& o = it->second;
        o.kind = kind;
        o.id = id;
        o.offset = recordAt;
        o.record = static_cast<RecordType>(t);
        return o;
    }

    // Record 1 borrows the layout of an earlier object, while records 2 to 5 spell out their own.
    // After that all five are alike: register the object, then read one value for each member of
    // the layout.
    void readClass(std::uint8_t t, std::size_t at) {
        const std::size_t idAt = pos_;
        const std::int32_t id = i32("a class record");
        std::shared_ptr<const ClassInfo> info;
        if (t == 1) {
            const std::size_t metaAt = pos_;
            const std::int32_t metaId = i32("a ClassWithId record");
            auto it = metadata_.find(metaId);
            if (it == metadata_.end()) {
                fail(metaAt, "ClassWithId refers to class metadata of object " + std::to_string(metaId) +
                                 ", which has not been defined");
            }
            // The layout is shared and not copied, so a thousand objects of one class hold one
            // ClassInfo between them.
            info = it->second;
        } else {
            auto ci = std::make_shared<ClassInfo>();
            ci->system = (t == 2 || t == 4);
            ci->hasTypes = (t == 4 || t == 5);
            ci->name = lengthPrefixedString("a class name");
            // Each member takes at least its one-byte name length.
            const std::int32_t n = count("the member count", 1);
            ci->members.resize(static_cast<std::size_t>(n));
            for (auto& m : ci->members) m.name = lengthPrefixedString("a member name");
            if (ci->hasTypes) {
                // The stream lists the type bytes of all members first and their extra details
                // after that, so this takes two passes; merging them would read a detail as a
                // type.
                for (auto& m : ci->members) {
                    const std::size_t bt = pos_;
                    const std::uint8_t b = u8("the member types");
                    if (b > 7) fail(bt, "invalid binary type " + std::to_string(b) + " for member " + m.name);
                    m.type = static_cast<BinaryType>(b);
                }
                for (auto& m : ci->members) {
                    switch (m.type) {
                        case BinaryType::Primitive:
                        case BinaryType::PrimitiveArray:
                            m.primitive = primitiveType("a member type");
                            break;
                        case BinaryType::SystemClass:
                            m.className = lengthPrefixedString("a member class name");
                            break;
                        case BinaryType::Class: {
                            m.className = lengthPrefixedString("a member class name");
                            // The offset is saved in its own statement, since C++ does not fix the
                            // order in which arguments are evaluated: with pos_ passed directly,
                            // the error could point past the id.
                            const std::size_t libAt = pos_;
                            knownLibrary(libAt, i32("a member's library id"));
                            break;
                        }
                        // The other member types carry no extra detail in the stream, so nothing
                        // may be read for them.
                        default:
                            break;
                    }
                }
            }
            if (t == 3 || t == 5) {
                const std::size_t libAt = pos_;
                ci->libraryId = i32("a class record's library id");
                knownLibrary(libAt, ci->libraryId);
            }
            info = std::move(ci);
        }
        // Stored before the members are read, because a member written in place may be of the same
        // class and name this id as its layout. Record 1 stores its own id too, so later records
        // can name either object.
        metadata_[id] = info;
        Object& o = addObject(idAt, id, Object::Kind::Class, at, t);
        o.classInfo = info;
        const std::size_t n = info->members.size();
        o.members.reserve(n);
        // Counts the values stored and not the turns taken, since one null run can fill several
        // members and an empty one fills none.
        while (o.members.size() < n) {
            const Member& m = info->members[o.members.size()];
            // Only typed layouts can hold bare primitives. With records 2 and 3 the types are
            // unknown, so each value must be a record that describes itself.
            if (info->hasTypes && m.type == BinaryType::Primitive) {
                o.members.push_back(primitive(m.primitive));
                continue;
            }
            Value v = valueRecord("a member value");
            if (v.kind == Value::Kind::NullRun) {
                // A run may not spill past the object: with 5 members and 2 already read, a run of
                // 4 is refused because 3 are left.
                if (v.nullCount > n - o.members.size()) {
                    fail(v.offset, std::to_string(v.nullCount) + " nulls for the " +
                                       std::to_string(n - o.members.size()) + " members left");
                }
                // Here a run is spread out to one null for each member, so that members[i] matches
                // classInfo->members[i]. The member count was checked against the stream, which
                // bounds the growth.
                Value null;
                null.offset = v.offset;
                o.members.insert(o.members.end(), v.nullCount, null);
            } else {
                o.members.push_back(std::move(v));
            }
        }
    }

    void readString(std::size_t at) {
        const std::size_t idAt = pos_;
        const std::int32_t id = i32("a BinaryObjectString record");
        std::string s = lengthPrefixedString("a string value");
        addObject(idAt, id, Object::Kind::String, at, 6).text = std::move(s);
    }

    // A value that is a record of its own: in an untyped or non-primitive member, or an array element.
    Value valueRecord(const char* what) {
        // Loops only for library records, which may stand in front of a value and are not values
        // themselves.
        for (;;) {
            const std::size_t at = pos_;
            const std::uint8_t t = u8(what);
            Value v;
            v.offset = at;
            switch (t) {
                case 12:
                    readLibrary();
                    continue;
                case 8: {
                    const PrimitiveType p = primitiveType("a MemberPrimitiveTyped record");
                    v = primitive(p);
                    // primitive() set the offset to the payload; this moves it back to the start
                    // of the record, as for the other values.
                    v.offset = at;
                    return v;
                }
                case 9: {
                    v.kind = Value::Kind::Reference;
                    v.ref = i32("a MemberReference record");
                    if (v.ref == 0) fail(at + 1, "a reference to object id 0");
                    // Not looked up yet, as the object may come later in the stream or be the very
                    // one now being read.
                    refs_.push_back({v.ref, at});
                    return v;
                }
                case 10:
                    // A default Value with just its offset set stands for null.
                    return v;
                case 13:
                    v.kind = Value::Kind::NullRun;
                    v.nullCount = u8("an ObjectNullMultiple256 record");
                    return v;
                case 14: {
                    v.kind = Value::Kind::NullRun;
                    // Nulls in a run take no bytes of their own, so there is no size to check.
                    // readClass and elementRecords compare the run with the slots they have left.
                    const std::int32_t n = count("the null count", 0);
                    v.nullCount = static_cast<std::uint32_t>(n);
                    return v;
                }
                case 6:
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                case 7:
                case 15:
                case 16:
                case 17: {
                    // An object written in place; it carries its own id, so the value refers to it.
                    if (++depth_ > kMaxDepth)
                        fail(at, "objects nested deeper than " + std::to_string(kMaxDepth));
                    // Looked at ahead of time because the read functions consume the id themselves
                    // and return nothing.
                    const std::int32_t id = peekId();
                    if (t == 6)
                        readString(at);
                    else if (t <= 5)
                        readClass(t, at);
                    else
                        readArray(t, at);
                    // Undone only on a normal return; a failure gives up the whole Reader, so the
                    // count no longer matters. Depth is what is limited, not number: 64 objects
                    // inside one another pass and the 65th fails, while siblings start again from
                    // the same level.
                    --depth_;
                    v.kind = Value::Kind::Reference;
                    v.ref = id;
                    return v;
                }
                default:
                    fail(at, describeRecord(t) + " cannot stand for " + what);
            }
        }
    }

    std::int32_t peekId() {
        need(4, "an object id");
        const std::size_t keep = pos_;
        const std::int32_t id = i32("an object id");
        pos_ = keep;
        return id;
    }

    // Handles three layouts: packed primitives (15), a single dimension of records (16 and 17),
    // and the general BinaryArray (7) with its own shape, rank and element type.
    void readArray(std::uint8_t t, std::size_t at) {
        const std::size_t idAt = pos_;
        const std::int32_t id = i32("an array record");
        Object& o = addObject(idAt, id, Object::Kind::Array, at, t);
        if (t == 15) {
            const std::size_t lenAt = pos_;
            const std::int32_t n = i32("an array length");
            const PrimitiveType p = primitiveType("an array's element type");
            const std::size_t unit = fixedSize(p) ? fixedSize(p) : 1;
            // Done by hand and not with count(), because the size of an element is known only
            // after the type byte that follows the length.
            if (n < 0) fail(lenAt, "array length is negative (" + std::to_string(n) + ")");
            if (static_cast<std::uint64_t>(n) * unit > left()) {
                fail(lenAt, "array length " + std::to_string(n) + " of " + primitiveTypeName(p) +
                                " needs at least " + std::to_string(static_cast<std::uint64_t>(n) * unit) +
                                " bytes, only " + std::to_string(left()) + " left");
            }
            o.lengths = {n};
            o.lowerBounds = {0};
            o.length = n;
            o.elementPrimitive = p;
            o.elements.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) o.elements.push_back(primitive(p));
            return;
        }
        if (t == 16 || t == 17) {
            // Cannot be held against the bytes left: a null run of a few bytes may cover millions
            // of elements. elementRecords keeps memory in line with the input instead.
            const std::int32_t n = count("an array length", 0);
            o.lengths = {n};
            o.lowerBounds = {0};
            o.length = n;
            elementRecords(o);
            return;
        }
        // BinaryArray
        const std::size_t typeAt = pos_;
        const std::uint8_t shape = u8("a BinaryArray record");
        if (shape > 5) fail(typeAt, "invalid BinaryArray type " + std::to_string(shape));
        const std::size_t rankAt = pos_;
        // Each dimension has a four-byte length, so the rank can be held against the bytes left
        // before its upper limit is tested.
        const std::int32_t rank = count("the array rank", 4);
        if (rank < 1 || rank > kMaxRank)
            fail(rankAt, "array rank " + std::to_string(rank) + " out of 1.." + std::to_string(kMaxRank));
        std::int64_t total = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            const std::size_t lenAt = pos_;
            const std::int32_t n = count("an array length", 0);
            o.lengths.push_back(n);
            // Lengths 3 and 4 give 12 elements. The total is at most 2^31-1 before each step, and
            // so is n, so the product always fits 64 bits and the check below sees its true value.
            total *= n;
            if (total > std::numeric_limits<std::int32_t>::max()) {
                fail(lenAt, "the array's lengths multiply to more than 2^31-1 elements");
            }
        }
        // Shapes 3 to 5 are the ones that store a lower bound for each dimension; for 0 to 2
        // nothing is in the stream and the bounds are 0.
        const bool offsets = shape >= 3;
        for (std::int32_t i = 0; i < rank; ++i)
            o.lowerBounds.push_back(offsets ? i32("the array's lower bounds") : 0);
        const std::size_t btAt = pos_;
        const std::uint8_t bt = u8("the array's element type");
        if (bt > 7) fail(btAt, "invalid binary type " + std::to_string(bt) + " for array elements");
        PrimitiveType p = PrimitiveType::None;
        // Type 0 means packed primitives and 7 means arrays of primitives. Both name a primitive,
        // but with 7 each element is an array record, so p is then read only to move past it. The
        // class names below are likewise checked and dropped.
        if (bt == 0 || bt == 7)
            p = primitiveType("the array's element type");
        else if (bt == 3)
            lengthPrefixedString("the array's element class name");
        else if (bt == 4) {
            lengthPrefixedString("the array's element class name");
            const std::size_t libAt = pos_;
            knownLibrary(libAt, i32("the array's element library id"));
        }
        o.length = total;
        // Only primitive elements are packed without record types, so only here can the size be
        // checked and the space reserved up front.
        if (bt == 0) {
            const std::size_t unit = fixedSize(p) ? fixedSize(p) : 1;
            if (static_cast<std::uint64_t>(total) * unit > left()) {
                fail(at, "array of " + std::to_string(total) + " " + primitiveTypeName(p) +
                             " needs at least " + std::to_string(static_cast<std::uint64_t>(total) * unit) +
                             " bytes, only " + std::to_string(left()) + " left");
            }
            o.elementPrimitive = p;
            o.elements.reserve(static_cast<std::size_t>(total));
            for (std::int64_t i = 0; i < total; ++i) o.elements.push_back(primitive(p));
            return;
        }
        elementRecords(o);
    }

    // Elements that are records. Memory grows with the bytes read, never with the declared length:
    // null runs stay one element each.
    void elementRecords(Object& o) {
        // Counts elements of the array, not entries of `elements`. With a length of 10, a value, a
        // run of 8 nulls and a value take it to 1, 9 and 10 while three entries are stored, so a
        // position in `elements` is not an array index.
        std::int64_t filled = 0;
        while (filled < o.length) {
            Value v = valueRecord("an array element");
            if (v.kind == Value::Kind::NullRun) {
                if (v.nullCount > o.length - filled) {
                    fail(v.offset, std::to_string(v.nullCount) + " nulls for the " +
                                       std::to_string(o.length - filled) + " elements left");
                }
                filled += v.nullCount;
                // An empty run covers no element and is not stored; the loop goes on with the next
                // record.
                if (v.nullCount == 0) continue;
            } else {
                ++filled;
            }
            o.elements.push_back(std::move(v));
        }
    }

    // Runs once all objects are known, which is what allows forward references and cycles. It
    // reports the first dangling one in stream order, and looks at the root last.
    void checkReferences() const {
        for (const PendingRef& r : refs_) {
            if (!g_.objects.count(r.id)) {
                fail(r.offset,
                     "reference to object id " + std::to_string(r.id) + ", which the stream never defines");
            }
        }
        if (!g_.objects.count(g_.rootId)) {
            fail(1, "the root object id " + std::to_string(g_.rootId) + " is never defined");
        }
    }

    std::span<const std::uint8_t> d_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    Graph g_;
    std::vector<PendingRef> refs_;
    // Keyed by the id of each class object read so far, not by class name, because that is how
    // record 1 names its layout.
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata_;
};

}  // namespace

// The bytes are needed only during the call: names and texts are copied into the graph.
Graph read(std::span<const std::uint8_t> bytes) { return Reader(bytes).run(); }

void Writer::u8(std::uint8_t v) { out_.push_back(v); }

void Writer::int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first, whatever the host: 300 is written as 2C 01 00 00, the order in which the
    // Reader puts it together.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::lengthPrefixedString(std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    // Writes seven bits at a time, so 300 becomes AC 02. The test comes at the end because an
    // empty string still needs its single zero byte.
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::header(std::int32_t rootId, std::int32_t headerId) {
    u8(0);
    int32(rootId);
    int32(headerId);
    // Format version 1.0, the only one readHeader accepts.
    int32(1);
    int32(0);
}

void Writer::library(std::int32_t libraryId, std::string_view name) {
    u8(12);
    int32(libraryId);
    lengthPrefixedString(name);
}

// Writes the layout alone. The caller must follow it with one value for each member, in the same
// order: bare bytes for a Primitive, a record for the rest. The library has to be written earlier,
// or reading the result back fails.
void Writer::classWithMembersAndTypes(std::int32_t objectId, std::string_view className,
                                      std::span<const MemberDecl> members, std::int32_t libraryId) {
    u8(5);
    int32(objectId);
    lengthPrefixedString(className);
    int32(static_cast<std::int32_t>(members.size()));
    for (const auto& m : members) lengthPrefixedString(m.name);
    // Names, types and details go out as three separate blocks, in the order in which readClass
    // takes them.
    for (const auto& m : members) u8(static_cast<std::uint8_t>(m.type));
    for (const auto& m : members) {
        if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray) {
            u8(static_cast<std::uint8_t>(m.info));
        }
    }
    int32(libraryId);
}

// The object may be written before or after this, but it must be in the stream by the time
// messageEnd is called.
void Writer::memberReference(std::int32_t idRef) {
    u8(9);
    int32(idRef);
}

void Writer::objectNull() { u8(10); }

void Writer::arraySingleInt32(std::int32_t objectId, std::span<const std::int32_t> values) {
    u8(15);
    int32(objectId);
    int32(static_cast<std::int32_t>(values.size()));
    // The element type stands once in front of the values, which then follow as bare four-byte
    // integers with no record around them.
    u8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    for (std::int32_t v : values) int32(v);
}

// Must come last: the Reader stops at this byte and leaves whatever follows unread.
void Writer::messageEnd() { u8(11); }

}  // namespace nrbf
}  // namespace mc
