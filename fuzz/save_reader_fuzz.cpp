// libFuzzer target for the save file reader. Any input must end in a record or in one of the reader's
// two errors; anything else (a crash, another exception, a runaway allocation) is a finding. A record
// that was read must also survive its own round trip.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/save/Nrbf.h"
#include "game/save/SaveLoadSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        (void)mc::nrbf::read(bytes);
    } catch (const mc::NrbfError&) {
    }
    try {
        const auto record = mc::SaveLoadSystem::decode(bytes);
        const auto again = mc::SaveLoadSystem::decode(record->encode());
        if (!(*again == *record)) __builtin_trap();
    } catch (const mc::NrbfError&) {
    } catch (const mc::InvalidCastError&) {
    }
    return 0;
}
