// Feeds outside bytes to the profiler transport's frame reader, in reads of the sizes the input's first byte picks,
// and every whole body to DeSerialize. Invariants: no body beyond the cap or other than its declared length, a
// refused length is one outside 0..cap, and DeSerialize fails only with its own errors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "devops/performance/TqSession.h"
#include "devops/performance/TqTool.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonException.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::int32_t kCap = 1 << 16;
    const std::size_t chunk = 1 + data[0] % 16;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    TqNet::TqPkg pkg;
    while (!rest.empty()) {
        auto space = pkg.ReadSpace();
        const std::size_t n = std::min({chunk, space.size(), rest.size()});
        std::memcpy(space.data(), rest.data(), n);
        rest = rest.subspan(n);
        std::string refusal;
        const auto step = pkg.Advance(n, kCap, refusal);
        if (step == TqNet::TqPkgStep::Refused) {
            Check(pkg.bodyLen < 0 || pkg.bodyLen > kCap, "only lengths outside 0..cap are refused");
            return 0;
        }
        if (step == TqNet::TqPkgStep::Closed)
            return 0;
        if (step == TqNet::TqPkgStep::Message) {
            Check(pkg.bodyLen >= 1 && pkg.bodyLen <= kCap &&
                      pkg.bodyBuff.size() == static_cast<std::size_t>(pkg.bodyLen),
                  "a whole body of its declared length");
            try {
                (void)TqNet::TqTool::DeSerialize<TqNet::TqMsg>(pkg.bodyBuff);
            } catch (const TqNet::TqNetError&) {
            } catch (const Platform::JsonException&) {
            }
            pkg.ResetData();
        }
    }
    return 0;
}
