/*
 * Two checkers look over the content folder, one for content and one for model files, and their
 * findings go into a single problem list that decides the exit code.
 */
#include "runner/CheckContentCommand.h"

#include <iostream>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ModelFile.h"
#include "runner/Usage.h"

namespace mc {

int runCheckContentCommand(int argc, char** argv) {
    const char* usage = checkContentUsage();
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc > 1) {
        std::cerr << "mealcourt check-content: unknown option \"" << argv[1] << "\"\n" << usage;
        return 2;
    }
    // Warnings are printed to stderr beside the problems but never change the exit code.
    std::vector<std::string> warnings;
    auto problems = eng::Content::shared().check(&warnings);
    for (auto& p : render::checkModels(eng::Content::shared().dir())) problems.push_back(p);
    for (auto& p : problems) std::cerr << p << "\n";
    for (auto& w : warnings) std::cerr << "warning: " << w << "\n";
    if (problems.empty()) {
        std::cout << "content OK: " << eng::Content::shared().dir() << "\n";
        return 0;
    }
    return 1;
}

}  // namespace mc
