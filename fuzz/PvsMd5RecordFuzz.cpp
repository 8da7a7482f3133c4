// Feeds outside bytes to the MD5 record reader. Invariants: no read past the bytes, and a string it returns is
// the bytes right after the length prefix (which may be written with more groups than needed).
#include <algorithm>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "world/pvs/PVSMD5.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = PVS::PVSMD5::ReadMD5(std::span(data, size));
    if (text.empty())
        return 0;
    std::size_t prefix = 0;
    while (prefix < size && (data[prefix] & 0x80))
        ++prefix;
    ++prefix;
    Check(prefix + text.size() <= size &&
              std::equal(text.begin(), text.end(), data + prefix,
                         [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }),
          "the string is the bytes after the prefix");
    return 0;
}
