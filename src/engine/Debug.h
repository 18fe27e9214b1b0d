#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/Limits.h"

namespace eng {

// The debug log: one line of text per call. Tests and the runner read the lines back.
// It keeps the most recent lines only, so a long run's log stays bounded; the rest are counted.
class Debug {
public:
    static constexpr std::size_t kDefaultCapacity = limits::kMaxDebugLogLines;

    static void Log(const std::string& line);
    static const std::deque<std::string>& lines();
    // Lines that fell out of the log since it was last cleared.
    static std::uint64_t dropped();
    static void clear();
    static void setCapacity(std::size_t lines);
    // Optional echo (stderr in the window build); called for each line after it is recorded.
    static void setSink(std::function<void(const std::string&)> sink);

    // Everything the log holds, to set aside for a scratch run and put back after it (ScratchServices).
    struct State {
        std::deque<std::string> lines;
        std::uint64_t dropped = 0;
        std::size_t capacity = kDefaultCapacity;
    };
    // Puts this state and this echo in place and returns the ones that were.
    static State exchangeState(State state);
    static std::function<void(const std::string&)> exchangeSink(std::function<void(const std::string&)> sink);
};

}  // namespace eng
