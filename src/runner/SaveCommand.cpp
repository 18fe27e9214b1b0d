/*
 * Prints a save file as JSON or writes a fresh one, and turns each outcome into an exit code. The
 * command line is checked in full before a file is touched, then control goes to one of two
 * workers. The reading one first decides between an exported bundle and a plain record, since the
 * two have different size limits and print differently. Results go to stdout and problems to
 * stderr, so the JSON can be piped.
 */
#include "runner/SaveCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "game/save/Nrbf.h"
#include "game/save/SaveBundle.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "runner/Usage.h"

namespace mc {
namespace {

// The 2 marks a wrong command line, apart from the 1 that a failing file gives.
int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "save: " << problem << "\n";
    std::cerr << saveUsage();
    return 2;
}

// An exported bundle: each of its files, the record as `show` prints a record.
int showBundle(const std::string& file, const SaveBundle& b) {
    // The ordered kind prints the keys in the order they are added here, the record first; a part
    // the bundle lacks gets no key.
    nlohmann::ordered_json j;
    try {
        j["save.dat"] = SaveLoadSystem::decode(b.record)->toJson();
    } catch (const std::exception& e) {
        std::cerr << "save show: " << file << ": bad bundle: save.dat: " << e.what() << "\n";
        return 1;
    }
    const std::uint64_t h = savefile::recordHash(b.record);
    // The text is JSON with the wanted value under "now": "court" for the court, "scenes" for the
    // piles. Whatever else the text holds is not shown.
    auto partOf = [](const std::vector<std::uint8_t>& text, const char* key) {
        return nlohmann::ordered_json::parse(text.begin(), text.end())["now"][key];
    };
    if (b.court) j["court.json"] = partOf(SavedCourt::text(*b.court, h), "court");
    if (b.piles) j["piles.json"] = partOf(SavedPiles::text(*b.piles, h), "scenes");
    if (b.level) j["level.json"] = {{"scene", *b.level}};
    std::cout << j.dump(2) << "\n";
    return 0;
}

int show(const std::string& file) {
    try {
        // No record is larger; a larger file is refused before anything is allocated for it, unless it
        // is an exported bundle, which may be.
        std::vector<std::uint8_t> bytes;
        try {
            bytes = savefile::readAll(file, SaveLoadSystem::kMaxFileBytes);
        } catch (const savefile::TooLargeError&) {
            bytes = savefile::readAll(file, SaveBundle::kMaxBytes);
            // The rethrow passes on the first read's error, so a large file that is no bundle is
            // reported against the record's limit, by the last TooLargeError handler below.
            if (!SaveBundle::looksLikeOne(bytes)) throw;
        }
        if (SaveBundle::looksLikeOne(bytes)) {
            SaveBundle b;
            std::string part, why;
            if (SaveBundle::decode(bytes, b, part, why)) return showBundle(file, b);
            // Not a bundle after all: read on as a record, which says where it goes wrong.
            if (!part.empty()) {
                std::cerr << "save show: " << file << ": bad bundle: " << part << ": " << why << "\n";
                return 1;
            }
        }
        const auto record = SaveLoadSystem::decode(bytes);
        std::cout << record->toJson().dump(2) << "\n";
        return 0;
    } catch (const NrbfError& e) {
        std::cerr << "save show: " << file << ": damaged save file: " << e.what() << "\n";
    } catch (const InvalidCastError& e) {
        std::cerr << "save show: " << file << ": not a save record: " << e.what() << "\n";
    } catch (const savefile::TooLargeError& e) {
        std::cerr << "save show: not a save record: " << e.what() << "\n";
    } catch (const std::system_error& e) {
        std::cerr << "save show: " << e.what() << "\n";
    }
    return 1;
}

int create(const std::string& file) {
    try {
        // The bytes come from a default-constructed system, not from the shared instance, so a
        // record already loaded in the process has no effect on the new file.
        const auto bytes = SaveLoadSystem().encode();
        // A tool has no frame to keep: make the file durable before returning.
        savefile::replaceAtomically(file, bytes, savefile::Durability::Now);
        return 0;
    } catch (const std::system_error& e) {
        std::cerr << "save new: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int runSaveCommand(int argc, char** argv) {
    // Help counts only as the sole argument: "save --help x" goes on to the loop below and is
    // refused as an unknown option.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") && argc == 2) {
        std::cout << saveUsage();
        return 0;
    }
    if (argc < 2) return usage("missing subcommand");
    const std::string sub = argv[1];
    // Starts at the subcommand itself, so a FILE that begins with a dash is refused too. A lone
    // "-" passes, being one character long.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 1 && a[0] == '-') return usage("unknown option " + a);
    }
    if (sub != "show" && sub != "new") return usage("unknown subcommand " + sub);
    // The three are "save", the subcommand and FILE; "save show" alone has two and stops here.
    if (argc != 3) return usage(sub + " takes exactly one FILE");
    return sub == "show" ? show(argv[2]) : create(argv[2]);
}

}  // namespace mc
