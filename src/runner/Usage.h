#pragma once

// Every command's usage text, in one place so that every build can answer --help, with or without a window,
// and so that the flags each text names can be held against the option table (runner/Options.h).
namespace mc {

// The program's: every command, one or two lines each.
const char* mealcourtUsage();
const char* simUsage();
const char* shotUsage();
const char* playUsage();
const char* saveUsage();
const char* checkContentUsage();

}  // namespace mc
