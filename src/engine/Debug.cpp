/*
 * Keeps recent log lines in one process-wide state and echoes each to an optional sink; the
 * exchange calls swap either out whole, so a caller can restore it later.
 */
#include "engine/Debug.h"

namespace eng {
namespace {
using Store = Debug::State;
Store& store() {
    static Store s;
    return s;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
void trim(Store& s) {
    // With capacity 0 even the newest line is removed, and counted as dropped.
    while (s.lines.size() > s.capacity) {
        s.lines.pop_front();
        ++s.dropped;
    }
}
}  // namespace

void Debug::Log(const std::string& line) {
    Store& s = store();
    s.lines.push_back(line);
    trim(s);
    // Passes the argument, since `trim` may already have removed the stored copy.
    if (sink()) sink()(line);
}
const std::deque<std::string>& Debug::lines() { return store().lines; }
std::uint64_t Debug::dropped() { return store().dropped; }
void Debug::clear() {
    store().lines.clear();
    store().dropped = 0;
}
void Debug::setCapacity(std::size_t lines) {
    store().capacity = lines;
    trim(store());
}
void Debug::setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }
Debug::State Debug::exchangeState(State state) {
    // After the swap the by-value parameter holds the old state.
    std::swap(store(), state);
    return state;
}
std::function<void(const std::string&)> Debug::exchangeSink(std::function<void(const std::string&)> s) {
    std::swap(sink(), s);
    return s;
}

}  // namespace eng
