#include "engine/Debug.h"

#include "engine/Limits.h"

namespace eng {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> lines;
    return lines;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void Debug::Log(const std::string& line) {
    // Kept up to the limit (a line logged every frame, for hours, must not fill memory); the echo sees all.
    auto& lines = store();
    if (lines.size() < limits::kMaxDebugLogLines)
        lines.push_back(line);
    else if (lines.size() == limits::kMaxDebugLogLines)
        lines.push_back("Debug log full: later lines are not kept (at most " +
                        std::to_string(limits::kMaxDebugLogLines) + ")");
    if (sink()) sink()(line);
}
const std::vector<std::string>& Debug::lines() { return store(); }
void Debug::clear() { store().clear(); }
void Debug::setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

}  // namespace eng
