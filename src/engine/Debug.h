#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The debug log: one line of text per call. Tests and the runner read the lines back.
// It keeps the most recent lines only, so a long run's log stays bounded; the rest are counted.
class Debug {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    static void Log(const std::string& line);
    static const std::deque<std::string>& lines();
    // Lines that fell out of the log since it was last cleared.
    static std::uint64_t dropped();
    static void clear();
    static void setCapacity(std::size_t lines);
    // Optional echo (stderr in the window build); called for each line after it is recorded.
    static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace eng
