#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "app/cli/Sim.h"

#if __has_include("app/cli/SaveCommand.h")
#include "app/cli/SaveCommand.h"
#define MC_HAVE_SAVE_COMMAND 1
#endif
#if __has_include("platform/Desktop.h") && defined(MC_WITH_RENDER)
#include "platform/Desktop.h"
#define MC_HAVE_DESKTOP 1
#endif

static const char* kUsage =
    "usage: mealcourt [play] [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N]\n"
    "                        [--input FILE | --autoplay] [--record FILE]\n"
    "                                      play in a window (no scene: the player's level)\n"
    "       mealcourt sim --scene NAME [--seconds T] [--dt S] [--input FILE] [--record FILE] [--seed N]\n"
    "                     [--data-dir DIR] [--size WxH] [--dump FILE | --hash] [--profile]\n"
    "                     [--autoplay [--report FILE.html]]\n"
    "                                      run a scene without a window and dump the world\n"
    "       mealcourt shot --scene NAME --seconds T --out F.png [--input FILE] [--size WxH] [--dt S]\n"
    "                      [--seed N] [--data-dir DIR] [--sound F.wav] [--settings]\n"
    "                                      run a scene without a window and draw its last frame\n"
    "       mealcourt save show FILE | save new FILE\n"
    "                                      print a save file as JSON, or write a new one\n"
    "       mealcourt check-content        check every scene, template and model of the content\n"
    "       mealcourt --help               this list; each command takes --help for its own\n"
    "in the window: WASD or the arrows walk, a drag is the joystick, Esc the settings, P pauses,\n"
    "F11 full screen\n";

namespace {

int runCommand(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "play";
    if (cmd == "sim") return mc::runSimCommand(argc - 1, argv + 1);
    if (cmd == "check-content") return mc::runCheckContentCommand(argc - 1, argv + 1);
#ifdef MC_HAVE_SAVE_COMMAND
    if (cmd == "save") return mc::runSaveCommand(argc - 1, argv + 1);
#endif
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::cout << kUsage;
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
    std::cerr << "mealcourt: unknown command \"" << cmd << "\"\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The commands answer their own failures; this is for what none of them foresaw (the file system
    // refusing a look at a folder, say): a message and exit 1 rather than an abort.
    try {
        return runCommand(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mealcourt: " << e.what() << "\n";
        return 1;
    }
}
