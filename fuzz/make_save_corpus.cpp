// Writes the fuzzer's seed streams into a folder: what the game writes, and valid variants that take
// the reader's other paths (other ids and lengths, untyped members, null runs, strings, trailing bytes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/save/Nrbf.h"
#include "game/save/SaveLoadSystem.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(const std::filesystem::path& dir, const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// An untyped root with boxed values, a run of nulls, an object array, a string array and a BinaryArray.
Bytes untypedVariant() {
    mc::nrbf::Writer w;
    w.header(10, 0);
    w.library(20, "Elsewhere");
    w.u8(3);  // ClassWithMembers
    w.int32(10);
    w.lengthPrefixedString("SaveLoadSystem");
    const char* names[] = {"TotalMoney", "Unknown1", "Unknown2", "Things", "Name", "Tags", "upgrades"};
    w.int32(7);
    for (const char* n : names) w.lengthPrefixedString(n);
    w.int32(20);
    w.u8(8), w.u8(9);  // MemberPrimitiveTyped Int64
    for (int i = 0; i < 8; ++i) w.u8(i == 0 ? 42 : 0);
    w.u8(13), w.u8(2);  // ObjectNullMultiple256
    w.memberReference(30);
    w.u8(6), w.int32(31), w.lengthPrefixedString("name");
    w.memberReference(32);
    w.memberReference(33);
    w.u8(16), w.int32(30), w.int32(3);  // ArraySingleObject
    w.u8(8), w.u8(8), w.int32(1);
    w.u8(14), w.int32(2);               // ObjectNullMultiple
    w.u8(17), w.int32(32), w.int32(2);  // ArraySingleString
    w.u8(6), w.int32(34), w.lengthPrefixedString("a");
    w.objectNull();
    w.u8(7), w.int32(33), w.u8(0), w.int32(1), w.int32(4), w.u8(0), w.u8(8);  // BinaryArray
    for (int i = 0; i < 4; ++i) w.int32(i);
    w.messageEnd();
    return w.take();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    mc::SaveLoadSystem fresh;
    put(dir, "fresh", fresh.encode());

    mc::SaveLoadSystem played;
    played.TotalMoney = 12340;
    played.CurrentTutorialStage = 6;
    played.setTableSeatAmount(3);
    played.TableUnlock[5] = 1;
    played.upgrades2[12] = 3;
    played.UpgradeIndex.clear();
    played.upgrades.resize(40, 7);
    put(dir, "played", played.encode());

    Bytes trailing = fresh.encode();
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    put(dir, "trailing", trailing);

    Bytes cut = fresh.encode();
    cut.resize(cut.size() / 2);
    put(dir, "cut", cut);

    put(dir, "untyped", untypedVariant());
    return 0;
}
