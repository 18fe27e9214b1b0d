#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The debug log: one line of text per call. Tests and the runner read the lines back; past
// limits::kMaxDebugLogLines one last line says the log is full and later ones are only echoed.
class Debug {
public:
    static void Log(const std::string& line);
    static const std::vector<std::string>& lines();
    static void clear();
    // Optional echo (stderr in the window build); called for each line after it is recorded.
    static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace eng
