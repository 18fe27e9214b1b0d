/*
 * Holds the help text of the program and of its commands as string literals built into the
 * program. The functions take no input, read no file and allocate nothing: each hands out a
 * pointer to constant text that stays valid for the whole run, so a caller prints it and must not
 * free or change it. The synopses of sim, shot and play stand twice, in the program's list and in
 * the command's own text, so a flag that is added, renamed or dropped has to be edited in both
 * places.
 */
#include "runner/Usage.h"

namespace mc {

namespace {
// Neighbouring literals are joined with nothing between them, so a printed line ends only where a
// \n is written and the indent of a continued line is part of the text. The brackets around play
// mean that the word can be left out.
const char* const kMealcourtUsage =
    "usage: mealcourt [play] [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N]\n"
    "                        [--input FILE | --autoplay] [--record FILE]\n"
    "                                      play in a window (no scene: the player's level)\n"
    "       mealcourt sim --scene NAME [--seconds T] [--dt S] [--input FILE] [--record FILE] [--seed N]\n"
    "                     [--data-dir DIR] [--size WxH] [--dump FILE | --hash] [--profile]\n"
    "                     [--autoplay [--report FILE.html]] [--away SECONDS[@AT]]...\n"
    "                                      run a scene without a window and dump the world\n"
    "       mealcourt shot --scene NAME --seconds T --out F.png [--input FILE] [--size WxH] [--dt S]\n"
    "                      [--seed N] [--data-dir DIR] [--sound F.wav] [--settings]\n"
    "                      [--away SECONDS[@AT]]...\n"
    "                                      run a scene without a window and draw its last frame\n"
    "       mealcourt save show FILE | save new FILE\n"
    "                                      print a save file as JSON, or write a new one\n"
    "       mealcourt check-content        check every scene, template and model of the content\n"
    "       mealcourt --help               this list; each command takes --help for its own\n"
    "in the window: WASD or the arrows walk, a drag is the joystick, Esc the settings, P pauses,\n"
    "F11 full screen\n";
}  // namespace

const char* mealcourtUsage() { return kMealcourtUsage; }

// The descriptions start at column 20. The --away SECONDS[@AT] flag is too long to end before that
// column, so its description begins on the next line. Where a piece ends without \n, as before
// "[--profile]", the source is wrapped but the printed line is not.
const char* simUsage() {
    // The stated limits hang together: 36000 s at the default 1/60 s a frame is exactly 2160000
    // frames, so the longest run fits the frame cap at the default step, while at --dt 0.001 the
    // cap is reached after 2160 s. The seed's upper end is the largest signed 64-bit integer, and
    // ten years are counted as 3650 days of 86400 s.
    return "usage: mealcourt sim --scene NAME [--seconds T] [--dt S] [--input FILE] [--record FILE]\n"
           "                     [--seed N] [--data-dir DIR] [--size WxH] [--dump FILE | --hash] "
           "[--profile]\n"
           "                     [--autoplay [--report FILE.html]] [--away SECONDS[@AT]]...\n"
           "  --scene NAME     scene of the content folder to run\n"
           "  --seconds T      game time to run, 0 to 36000 (default 1)\n"
           "  --dt S           fixed frame time, 0.000001 to 1 (default 1/60); at most 2160000 frames in "
           "all\n"
           "  --input FILE     JSON lines of input events (joy, key, press, tap), at most 16 MB\n"
           "  --record FILE    write the run's input to FILE as an input script; --input FILE replays it\n"
           "  --seed N         whole number, 0 to 9223372036854775807 (default 1)\n"
           "  --data-dir DIR   private data folder (the save and level.json) for the run\n"
           "  --size WxH       screen size the run lays its UI out for, each 16 to 8192 (default 1280x720)\n"
           "  --dump FILE      write the world's JSON dump to FILE (default: standard output)\n"
           "  --hash           print only the 64-bit FNV-1a hash (hex) of the dump instead of the dump\n"
           "  --profile        print mean and max milliseconds per frame phase to standard error\n"
           "  --autoplay       the built-in player plays (from the tutorial on, through the exits), and the\n"
           "                   run's checks are kept every frame: a broken one ends it with exit code 1\n"
           "  --report FILE    with --autoplay: write the economy report page (plots, milestones) to FILE\n"
           "  --away SECONDS[@AT]\n"
           "                   the player is away SECONDS (negative: the clock runs backwards; at most\n"
           "                   315360000, ten years): before the run, or at game time AT of it, where the\n"
           "                   game is closed as a quit closes it and started again on the player's level;\n"
           "                   repeatable. The run's wall clock moves with its frames, from when the data\n"
           "                   folder's court was last seen (else the real time)\n"
           "  --help           print this\n";
}
// Explains just the flags that differ from sim's and sends the reader there for --away, so sim's
// text has to keep the full account of absences.
const char* shotUsage() {
    return "usage: mealcourt shot --scene NAME --seconds T --out F.png [--input FILE] [--size WxH] [--dt S] "
           "[--seed N] [--data-dir DIR]\n"
           "                      [--sound F.wav] [--settings] [--away SECONDS[@AT]]...\n"
           "  --away SECONDS[@AT]  an absence, as sim takes it\n"
           "  --sound F.wav  also write what the run's speakers would have played (cues and music)\n"
           "  --settings     draw the settings card open, as the window shows it\n";
}
// The --input line also leans on sim's text, which lists the kinds of event a script holds. At
// 1/60 s a frame, the limit of 1000000 frames is a little over four and a half hours of play.
const char* playUsage() {
    return "usage: mealcourt [play] [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N]\n"
           "                        [--input FILE | --autoplay] [--record FILE]\n"
           "  --scene NAME  the scene to open; without it, the level the player was on (level 1 at first)\n"
           "  --size WxH    window size, each 16 to 8192\n"
           "  --frames N    draw N frames at 1/60 s, 1 to 1000000, then print frame times\n"
           "  --input FILE  play an input script (as sim takes) in the window at 1/60 s a frame, to two\n"
           "                seconds past its last event, then print frame times\n"
           "  --record FILE write the play's input to FILE as an input script, the game stepping at 1/60 s;\n"
           "                on quit, print the sim command that replays it\n"
           "  --autoplay    the built-in player plays, as a demo (the keys and a drag still steer when it "
           "stops)\n";
}
// The two forms differ in what they do to FILE: show reads it, and takes a bundle as well as a
// plain save, while new writes it.
const char* saveUsage() {
    return "usage: mealcourt save show FILE   print a save file (or an exported bundle) as JSON\n"
           "       mealcourt save new FILE    write a fresh save record to FILE\n";
}
const char* checkContentUsage() {
    return "usage: mealcourt check-content   check every scene, template and model file\n";
}

}  // namespace mc
