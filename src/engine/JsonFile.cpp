/*
 * Turns content files into JSON values, with refusals thrown as a ContentError that starts with
 * the file's name. A read passes through three stages: the text is loaded under a byte limit,
 * scanned for depth and entry counts, and then handed to the JSON library, whose own exceptions
 * are reworded here. Text already in memory enters at the scan. The scan has to come before the
 * parse, because the parse builds the nested values that the scan is there to bound.
 */
#include "engine/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Limits.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

std::string lineAndColumn(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// One pass over the text: nesting depth and entry counts, strings skipped. Malformed text passes through
// to the parser, which names what is wrong with it.
void scan(const std::string& text, const std::string& file) {
    struct Level {
        bool list;
        std::size_t commas = 0;
    };
    std::vector<Level> open;
    // The depth check below keeps the stack within this size, so it does not reallocate.
    open.reserve(limits::kMaxJsonDepth);
    bool inString = false, escape = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // A backslash covers exactly one following character, so an escaped quote does not end
            // the string, while a quote after two backslashes does.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // Tested before the push: with a limit of 64, the 65th bracket open at once is
                // refused.
                if (open.size() >= size_t(limits::kMaxJsonDepth))
                    throw ContentError(file + ": " + lineAndColumn(text, i) +
                                       ": lists and objects nest more than " +
                                       std::to_string(limits::kMaxJsonDepth) + " deep (at most " +
                                       std::to_string(limits::kMaxJsonDepth) + ")");
                open.push_back({c == '['});
                break;
            case ']':
            case '}':
                // The closer's kind is not compared with the opener's, and a stray closer is
                // ignored; both are left to the parser.
                if (!open.empty()) open.pop_back();
                break;
            case ',':
                if (!open.empty()) {
                    Level& l = open.back();
                    std::size_t most = l.list ? limits::kMaxJsonListEntries : limits::kMaxJsonObjectMembers;
                    // Entries are one more than commas: a list of 20000 has 19999 commas and
                    // passes, and the 20000th comma announces entry 20001 and throws.
                    if (++l.commas + 1 > most)
                        throw ContentError(file + ": " + lineAndColumn(text, i) + ": " +
                                           (l.list ? "a list has more than " : "an object has more than ") +
                                           std::to_string(most) + (l.list ? " entries" : " members") +
                                           " (at most " + std::to_string(most) + ")");
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

json parseContentJson(const std::string& text, const std::string& file) {
    scan(text, file);
    try {
        // json::exception is the base of the other two types caught below, so its handler has to
        // stay last.
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("error: ");
        std::string detail = pos != std::string::npos ? what.substr(pos + 7) : what;
        // The parser counts bytes from 1 and lineAndColumn takes an offset from 0, hence the
        // subtraction; a byte of 0 is kept from wrapping round.
        throw ContentError(file + ": malformed JSON at " +
                           lineAndColumn(text, e.byte > 0 ? size_t(e.byte - 1) : 0) + ": " + detail);
    } catch (const json::out_of_range& e) {
        // A number beyond a double (1e999): the parser names its text, which finds its place.
        std::string what = e.what();
        auto q0 = what.find('\''), q1 = what.rfind('\'');
        std::string number = q0 != std::string::npos && q1 > q0 ? what.substr(q0 + 1, q1 - q0 - 1) : "";
        size_t at = number.empty() ? std::string::npos : text.find(number);
        throw ContentError(file + ": " + (at != std::string::npos ? lineAndColumn(text, at) + ": " : "") +
                           "the number " + number + " is beyond any number a field can hold");
    } catch (const json::exception& e) {
        throw ContentError(file + ": malformed JSON: " + e.what());
    }
}

json readContentJson(const std::string& file, std::size_t maxBytes, const char* kind) {
    return parseContentJson(readContentText(file, maxBytes, kind), file);
}

std::string readContentText(const std::string& file, std::size_t maxBytes, const char* kind) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    // A missing file may set the error code too; it is let through here and refused by the next
    // check as not a file.
    if (ec && st.type() != fs::file_type::not_found)
        throw ContentError(file + ": cannot be read (" + ec.message() + ")");
    // Only plain files: a pipe or a device under a content name would block or never end.
    if (!fs::is_regular_file(st)) throw ContentError(file + ": cannot be read (not a file)");
    auto size = fs::file_size(file, ec);
    auto tooLarge = [&](std::uintmax_t n) {
        return ContentError(file + ": " + std::to_string(n) + " bytes is too large for " + kind +
                            " (at most " + std::to_string(maxBytes) + " bytes)");
    };
    // Must come before the size comparison: on failure file_size returns the largest possible
    // value, which would be reported as a file that is too large.
    if (ec) throw ContentError(file + ": cannot be read");
    if (size > maxBytes) throw tooLarge(size);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot be read");
    // Read no more than the limit even if the file grew since it was measured.
    std::string text(size_t(size) + 1, '\0');
    // The buffer is one byte longer than the measured size, so this read normally stops short and
    // gcount gives the real length. A file measured at exactly maxBytes that has since grown fills
    // the extra byte and fails the check below.
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > maxBytes) throw tooLarge(text.size());
    return text;
}

}  // namespace eng
