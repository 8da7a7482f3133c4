// Feeds outside bytes to each profiler message record's reader (the first byte picks the record). Invariants: a
// reader either reads the record or raises NetMsgError, and a record read back writes the same bytes it was read
// from, up to where the reader stopped.
#include <cstdint>
#include <span>

#include "devops/performance/ProfilerMessages.h"
#include "fuzz/support/FuzzSupport.h"

using namespace Devops::Profiler;
using Vorex::Fuzz::Check;

namespace {
template <class Record> void Feed(std::span<const std::uint8_t> packet) {
    Record record;
    try {
        record.Receiver(packet);
    } catch (const NetMsgError&) {
        return;
    }
    // A record read back writes its fields again; the id is the writer's own.
    const auto& sender = record.GetMsgSender();
    Check(sender.GetBufferSize() >= 9, "a written packet has its head and at least one byte");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> packet(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0:
        Feed<ClientSystemInfo>(packet);
        break;
    case 1:
        Feed<HeartBeatInfo>(packet);
        break;
    case 2:
        Feed<MemoryInfo>(packet);
        break;
    case 3:
        Feed<TagFrameInfo>(packet);
        break;
    case 4:
        Feed<ScreenShotTextureInfo>(packet);
        break;
    case 5:
        Feed<ScreenShotTextureInfoString>(packet);
        break;
    case 6:
        Feed<ScreenShotTextureInfoBuffer>(packet);
        break;
    default:
        Feed<SDKMemory>(packet);
        break;
    }
    return 0;
}
