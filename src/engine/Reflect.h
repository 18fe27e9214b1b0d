#pragma once
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Limits.h"
#include "engine/Prefab.h"

namespace eng {

using json = nlohmann::ordered_json;

// A content error: names the file, the object and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves what a field value names while a scene or template is loaded, and names it back for dumps.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual Object* resolve(const std::string& path) { return nullptr; }
    virtual Prefab loadTemplate(const std::string& name) { throw std::runtime_error("no templates here"); }
    virtual std::string pathOf(const Object* o) const;
};

// Layer masks are bit sets of layer numbers.
struct LayerMask {
    std::uint32_t value = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
};

// Names of an enumeration's values in order, for scene files and dumps. Declare one per enum with
// ENG_ENUM_NAMES(Type, "A", "B", ...) at namespace scope of the enum.
template <class E>
struct EnumNames;
#define ENG_ENUM_NAMES(Type, ...)                                 \
    template <>                                                   \
    struct eng::EnumNames<Type> {                                 \
        static const std::vector<std::string>& names() {          \
            static const std::vector<std::string> n{__VA_ARGS__}; \
            return n;                                             \
        }                                                         \
        static const char* typeName() { return #Type; }           \
    }

// A value's name for messages and summaries; its number when the enumeration has no name for it.
template <class E>
std::string enumName(E v) {
    const auto& names = EnumNames<E>::names();
    return size_t(v) < names.size() ? names[size_t(v)] : std::to_string(int(v));
}

// The values a number field may take from content, both ends included: io("cellSize", cellSize, {0.05, 10}).
// Lists and vectors are held to it entry by entry. Every number is within kMaxMagnitude (whole numbers
// kMaxWholeNumber) whether or not its field names a range.
struct Range {
    double lo, hi;
};

// A number as messages show it: whole numbers without a fraction or an exponent.
std::string formatNumber(double v);

// Visits a component's fields: reads them from a scene file's JSON or writes them to a dump.
class FieldIO {
public:
    enum class Mode { Read, Write };
    FieldIO(Mode mode, json& data, FieldContext* ctx) : mode_(mode), data_(data), ctx_(ctx) {}
    // Reading only: the data is never written. `trackFields` off where the fields are known to be
    // fields the component has (an instance of a template read before), so unknownFields is not asked.
    FieldIO(const json& data, FieldContext* ctx, bool trackFields = true)
        : mode_(Mode::Read), data_(const_cast<json&>(data)), ctx_(ctx), track_(trackFields) {}

    template <class T>
    FieldIO& operator()(const char* name, T& value);
    // A number field (or a list or vector of them) read only within `range`.
    template <class T>
    FieldIO& operator()(const char* name, T& value, Range range);

    bool reading() const { return mode_ == Mode::Read; }
    FieldContext* context() const { return ctx_; }
    // A dump-only field already in dump form (run-time state with no field type of its own).
    FieldIO& written(const char* name, json value) {
        see(name);
        if (mode_ == Mode::Write) data_[name] = std::move(value);
        return *this;
    }
    // Field names of the data that no visited field took (unknown fields).
    std::vector<std::string> unknownFields() const;

private:
    // Field names are literals: kept as pointers, compared as texts only when the unknown ones are asked.
    void see(const char* name) {
        if (mode_ == Mode::Read && track_) seen_.push_back(name);
    }
    Mode mode_;
    json& data_;
    FieldContext* ctx_;
    bool track_ = true;
    std::vector<const char*> seen_;
};

// ---- codecs: one per field type; read throws std::runtime_error with a short message on bad input

template <class T, class Enable = void>
struct FieldCodec;

#define ENG_SIMPLE_CODEC(T)                                       \
    template <>                                                   \
    struct FieldCodec<T> {                                        \
        static void read(const json& j, T& v, FieldContext* ctx); \
        static json write(const T& v, FieldContext* ctx);         \
    };
ENG_SIMPLE_CODEC(bool)
ENG_SIMPLE_CODEC(int)
ENG_SIMPLE_CODEC(float)
ENG_SIMPLE_CODEC(std::string)
ENG_SIMPLE_CODEC(Vec2)
ENG_SIMPLE_CODEC(Vec3)
ENG_SIMPLE_CODEC(Vec4)
ENG_SIMPLE_CODEC(Quat)
ENG_SIMPLE_CODEC(ObjRef)
ENG_SIMPLE_CODEC(Prefab)
ENG_SIMPLE_CODEC(AnimationCurve)
ENG_SIMPLE_CODEC(LayerMask)
#undef ENG_SIMPLE_CODEC

// The object a path field names; null for a null field. Throws for anything that names no object.
Object* readObjectPath(const json& j, FieldContext* ctx);

// Floats are dumped rounded to six significant digits so dumps compare across platforms.
json dumpFloat(double v);

// Content's number rules: a finite number within kMaxMagnitude, and a whole number within kMaxWholeNumber.
// Throw std::runtime_error with the allowed range.
double readContentNumber(const json& j);
std::int64_t readContentWholeNumber(const json& j);

// Throws std::runtime_error when a value read from content is outside its field's range.
void checkRange(double v, Range r);
void checkRange(int v, Range r);
// Floats against the ends as floats, so that a field of 0.2 given 0.2 is in.
void checkRange(float v, Range r);
inline void checkRange(const Vec2& v, Range r) {
    for (int i = 0; i < 2; ++i) checkRange(v[i], r);
}
inline void checkRange(const Vec3& v, Range r) {
    for (int i = 0; i < 3; ++i) checkRange(v[i], r);
}
inline void checkRange(const Vec4& v, Range r) {
    for (int i = 0; i < 4; ++i) checkRange(v[i], r);
}
template <class T>
void checkRange(const std::vector<T>& v, Range r) {
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            checkRange(v[i], r);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
        }
    }
}

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const json& j, E& v, FieldContext*) {
        const auto& names = EnumNames<E>::names();
        if (j.is_string()) {
            const std::string& given = j.get_ref<const std::string&>();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == given) {
                    v = E(int(i));
                    return;
                }
            std::string all;
            for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
            throw std::runtime_error("\"" + j.get<std::string>() + "\" is not a value of " +
                                     EnumNames<E>::typeName() + " (" + all + ")");
        }
        if (j.is_number_integer()) {
            std::int64_t i = j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                                 ? INT64_MAX
                                 : j.get<std::int64_t>();
            if (i < 0 || i >= std::int64_t(names.size()))
                throw std::runtime_error(formatNumber(double(i)) + " is outside " + EnumNames<E>::typeName() +
                                         " (0 to " + std::to_string(names.size() - 1) + ")");
            v = E(int(i));
            return;
        }
        throw std::runtime_error(std::string("expected a name of ") + EnumNames<E>::typeName());
    }
    static json write(const E& v, FieldContext*) {
        const auto& names = EnumNames<E>::names();
        int i = int(v);
        if (i >= 0 && i < int(names.size())) return names[i];
        return i;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const json& j, std::vector<T>& v, FieldContext* ctx) {
        if (!j.is_array()) throw std::runtime_error("expected a list, found " + std::string(j.type_name()));
        if (j.size() > limits::kMaxListEntries)
            throw std::runtime_error("a list of " + std::to_string(j.size()) + " entries (at most " +
                                     std::to_string(limits::kMaxListEntries) + ")");
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::read(j[i], out[i], ctx);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
            }
        }
        v = std::move(out);
    }
    static json write(const std::vector<T>& v, FieldContext* ctx) {
        json a = json::array();
        for (const auto& x : v) a.push_back(FieldCodec<T>::write(x, ctx));
        return a;
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    // The component class's name where it has one (interfaces have none).
    static std::string kindName() {
        if constexpr (requires { T::kTypeName; })
            return T::kTypeName;
        else
            return "component of the needed kind";
    }
    static void read(const json& j, Ref<T>& v, FieldContext* ctx) {
        Object* o = readObjectPath(j, ctx);
        if (!o) {
            v.reset();
            return;
        }
        T* c = o->GetComponent<T>();
        if (!c)
            throw std::runtime_error("missing reference: \"" + j.get<std::string>() + "\" has no " +
                                     kindName() + ", the kind of component this field refers to");
        v.reset(c);
    }
    static json write(const Ref<T>& v, FieldContext* ctx) {
        T* p = v.get();
        if (!p) return nullptr;
        auto* c = dynamic_cast<Component*>(p);
        return ctx ? ctx->pathOf(c->gameObject()) : c->gameObject()->path();
    }
};

// Out of line: one copy per field type, not one per field of every component's reflect (a read or a dump
// costs a call more per field; the page's download a tenth of its code less).
template <class T>
[[gnu::noinline]] FieldIO& FieldIO::operator()(const char* name, T& value) {
    see(name);
    if (mode_ == Mode::Read) {
        auto it = data_.find(name);
        if (it == data_.end()) return *this;
        try {
            FieldCodec<T>::read(*it, value, ctx_);
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            throw ContentError(std::string("field \"") + name + "\": " + e.what());
        }
    } else {
        data_[name] = FieldCodec<T>::write(value, ctx_);
    }
    return *this;
}

template <class T>
[[gnu::noinline]] FieldIO& FieldIO::operator()(const char* name, T& value, Range range) {
    if (mode_ != Mode::Read || !data_.contains(name)) return (*this)(name, value);
    T read = value;
    (*this)(name, read);
    try {
        checkRange(read, range);
    } catch (const std::exception& e) {
        throw ContentError(std::string("field \"") + name + "\": " + e.what());
    }
    value = std::move(read);
    return *this;
}

}  // namespace eng
