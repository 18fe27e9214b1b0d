#pragma once
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace autoplaytest {

// The first fault in the nesting of a page or an <svg>, or "" when every element closes in order. A raw
// '<' in text shows up as a tag that is no name.
inline std::string nestingFault(const std::string& s) {
    static const std::set<std::string> kVoid = {"meta", "br", "hr", "img", "link", "input"};
    static const std::regex kName("[a-zA-Z][a-zA-Z0-9]*");
    std::vector<std::string> open;
    for (size_t i = s.find('<'); i != std::string::npos; i = s.find('<', i + 1)) {
        if (s.compare(i, 2, "<!") == 0) continue;
        size_t end = s.find('>', i);
        if (end == std::string::npos) return "unterminated tag at " + std::to_string(i);
        bool closing = s[i + 1] == '/';
        size_t from = i + 1 + closing;
        std::string name = s.substr(from, s.find_first_of(" \t\n/>", from) - from);
        if (!std::regex_match(name, kName)) return "not a tag: " + s.substr(i, end - i + 1);
        if (closing) {
            if (open.empty() || open.back() != name)
                return "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
            open.pop_back();
        } else if (s[end - 1] != '/' && !kVoid.count(name)) {
            open.push_back(name);
        }
        i = end;
    }
    return open.empty() ? "" : "<" + open.back() + "> left open";
}

// A number printf could not print: "nan", "-nan", "inf", "-inf" standing as a word of their own.
inline bool hasNonFinite(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto letter = [&](size_t i) { return i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); };
    for (const char* word : {"nan", "inf"})
        for (size_t i = s.find(word); i != std::string::npos; i = s.find(word, i + 1))
            if ((i == 0 || !letter(i - 1)) && !letter(i + 3)) return true;
    return false;
}

inline size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
    return n;
}

}  // namespace autoplaytest
