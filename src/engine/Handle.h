#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// An object handle: slot index plus a process-wide unique serial, so a handle can never
// resolve to a later object that happens to reuse the slot, even in another scene. Zero is null.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t serial = 0;
    bool isNull() const { return serial == 0; }
    explicit operator bool() const { return serial != 0; }
    bool operator==(const ObjectId&) const = default;
};

}  // namespace eng

template <>
struct std::hash<eng::ObjectId> {
    size_t operator()(const eng::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t(id.serial) << 32) | id.index);
    }
};
