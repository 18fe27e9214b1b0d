#include "engine/Debug.h"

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
    store().push_back(line);
    if (sink()) sink()(line);
}
const std::vector<std::string>& Debug::lines() { return store(); }
void Debug::clear() { store().clear(); }
void Debug::setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

}  // namespace eng
