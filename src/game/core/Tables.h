#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mc {

// Per-level tuning tables are indexed by a saved upgrade level. A level past the end of its table reads the
// last entry (content checks report such short tables); an empty table reads `fallback`.
template <class T>
T atLevel(const std::vector<T>& table, int level, T fallback = T{}) {
    if (table.empty()) return fallback;
    if (level < 0) level = 0;
    if (std::size_t(level) >= table.size()) return table.back();
    return table[std::size_t(level)];
}

// A slot of the save record's upgrade arrays, as every reader takes it: the price and label of a row, its
// effect and the level a purchase raises all agree. A record read from a file with shorter arrays counts
// the missing slots as level 0, and so does a damaged record's negative level.
inline int upgradeLevel(const std::vector<std::int32_t>& slots, int slot) {
    if (slot < 0 || std::size_t(slot) >= slots.size()) return 0;
    return slots[std::size_t(slot)] < 0 ? 0 : slots[std::size_t(slot)];
}

// Content check of one per-level table: non-empty, and one entry per level from 0 to `highestLevel`
// when the seller of that level is known (highestLevel < 0: not known yet).
template <class T>
void checkLevelTable(std::vector<std::string>& problems, const char* name, const std::vector<T>& table,
                     int highestLevel = -1) {
    if (table.empty()) {
        problems.push_back(std::string(name) + " is empty: it needs an entry for level 0");
        return;
    }
    if (highestLevel >= 0 && table.size() < std::size_t(highestLevel) + 1)
        problems.push_back(std::string(name) + " has " + std::to_string(table.size()) +
                           " entries but levels up to " + std::to_string(highestLevel) +
                           " can be bought (needs " + std::to_string(highestLevel + 1) + ")");
}

}  // namespace mc
