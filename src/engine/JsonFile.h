#pragma once
#include <cstddef>
#include <string>

#include "engine/Reflect.h"

namespace eng {

// Reads one content file as JSON, held to the limits of engine/Limits.h: at most `maxBytes`, a regular
// file, lists and objects nested at most kMaxJsonDepth deep and with at most kMaxJsonListEntries /
// kMaxJsonObjectMembers entries, numbers that fit a double. The nesting and the sizes are checked on the
// text before any value is built. Throws ContentError naming the file, and the line and column for what is
// inside it; `kind` names what the file is ("a scene file") in the size message.
json readContentJson(const std::string& file, std::size_t maxBytes, const char* kind);
// The file's text under the same file and size rules, not yet parsed.
std::string readContentText(const std::string& file, std::size_t maxBytes, const char* kind);

// The same checks on text already in memory; `file` only names it in messages.
json parseContentJson(const std::string& text, const std::string& file);

}  // namespace eng
