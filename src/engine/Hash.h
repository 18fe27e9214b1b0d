#pragma once
// 64-bit FNV-1a, and a hash as 16 lower-case hex digits: the replay tests' fingerprint of a dump, and the
// name a side file gives the save record it goes with. Header-only, so that tools built from a few files
// (the save reader's fuzzer) have it too.

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

inline std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

inline std::string hashHex(std::uint64_t hash) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) s[size_t(i)] = digits[hash & 15];
    return s;
}

}  // namespace eng
