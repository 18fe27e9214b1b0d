#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "autoplay/Report.h"
#include "runner/CheckContentCommand.h"
#include "runner/Options.h"
#include "runner/SaveCommand.h"
#include "runner/SimCommand.h"
#include "runner/Usage.h"

#if __has_include("platform/Desktop.h") && defined(MC_WITH_RENDER)
#include "platform/Desktop.h"
#include "platform/Shot.h"
#define MC_HAVE_DESKTOP 1
#endif

namespace {

int runCommand(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "play";
    if (cmd == "sim") return mc::runSimCommand(argc - 1, argv + 1);
    if (cmd == "check-content") return mc::runCheckContentCommand(argc - 1, argv + 1);
    if (cmd == "save") return mc::runSaveCommand(argc - 1, argv + 1);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::cout << mc::mealcourtUsage();
        return 0;
    }
#ifdef MC_HAVE_DESKTOP
    if (cmd == "shot") return mc::runShotCommand(argc - 1, argv + 1);
    if (cmd == "play") return mc::runDesktop(argc - 1, argv + 1);
    if (cmd.rfind("--", 0) == 0) return mc::runDesktop(argc, argv);
#else
    // Without a renderer the window commands still answer --help, and say why they cannot run.
    if (cmd == "shot" || cmd == "play") {
        std::vector<std::string> args(argv + 2, argv + argc);
        const char* usage = cmd == "shot" ? mc::shotUsage() : mc::playUsage();
        if (mc::wantsHelp(args)) {
            std::cout << usage;
            return 0;
        }
        std::cerr << "mealcourt " << cmd << ": this build has no renderer\n";
        return 1;
    }
#endif
    std::cerr << "mealcourt: unknown command \"" << cmd << "\"\n" << mc::mealcourtUsage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The commands answer their own failures; this is for what none of them foresaw (the file system
    // refusing a look at a folder, say): a message and exit 1 rather than an abort.
    mc::setAutoplayReportWriter(&mc::autoplay::writeReport);
    try {
        return runCommand(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mealcourt: " << e.what() << "\n";
        return 1;
    }
}
