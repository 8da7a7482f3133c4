// Feeds outside bytes to the test runner's command framing, in reads of the sizes the input's first byte picks,
// and every start command's case list to the record reader. Invariants: a refusal names a length outside 0..cap
// and ends the input, every text is at most the cap, and reading a case list fails only with the reader's error.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"
#include "devops/test/SocketHelper.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::int32_t kCap = 1 << 16;
    const std::size_t chunk = 1 + data[0] % 16;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    Devops::Test::CommandFramer framer(kCap);
    while (!rest.empty()) {
        const std::size_t n = std::min(chunk, rest.size());
        std::vector<std::string> frames;
        const bool good = framer.Feed(rest.first(n), frames);
        rest = rest.subspan(n);
        for (const auto& text : frames) {
            Check(text.size() <= static_cast<std::size_t>(kCap), "a text within the cap");
            const auto first = text.find('$');
            if (text.find("vexa_Start") == std::string::npos || first == std::string::npos)
                continue;
            const auto second = text.find('$', first + 1);
            try {
                (void)Platform::JsonRecord::FromJson<Devops::Test::CaseNetList>(
                    text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
            } catch (const Platform::JsonException&) {
            }
        }
        if (!good) {
            Check(framer.Error().rfind(Devops::Test::OTestTexts::kBadLength, 0) == 0, "a refusal names the length");
            Check(!framer.Feed(rest, frames), "nothing taken after a refusal");
            return 0;
        }
    }
    return 0;
}
