#pragma once
// A build of two scenes, "first" and "second", and a demo "outside" it, for the runner's tests of what
// happens across a scene change: each scene holds a button "Go" whose press leads on to the next scene of
// the build, as an exit does, the loading overlay, and whatever `extra` adds for it. `tmp` gets the input
// script "press.jsonl" that presses the button at once.
#include <functional>
#include <string>

#include "engine/Recorder.h"
#include "support/TempDir.h"

namespace runnertest {

inline void writeTwoSceneBuild(enginetest::TempContent& content, testsupport::TempDir& tmp,
                               const std::function<eng::json(const char* scene)>& extra) {
    using eng::json;
    content.write("build.json", R"({"scenes": ["first", "second"]})");
    for (const char* s : {"first", "second", "outside"}) {
        json go = {
            {"name", "Go"},
            {"components",
             {{{"type", "SceneLoad"}},
              {{"type", "Button"},
               {"onClick", {{{"target", "Go"}, {"component", "SceneLoad"}, {"method", "NextScene"}}}}}}}};
        json overlay = {
            {"name", "Loading"},
            {"components",
             {{{"type", "Canvas"}}, {{"type", "LoadingScreen"}, {"LoadingText", "Loading/Text"}}}},
            {"children",
             {{{"name", "Text"}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}, {"text", ""}}}}}}}};
        content.scene(s, json{{"objects", {go, overlay, extra(s)}}}.dump());
    }
    tmp.write("press.jsonl", R"({"t": 0, "press": "Go"})"
                             "\n");
}

}  // namespace runnertest
