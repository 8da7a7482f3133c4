// libFuzzer target for the local data store's stored texts: arbitrary bytes as the text kept under "ld1_<key>",
// read back as each kind of value the store keeps (an integer, a bool, a string, a double, a big integer). Every
// input must end in a value (the type's default on failure, logged); an error that escapes, a crash or a sanitizer
// report is a finding. Seeds: the shell tests' hostile stored texts (client/shell/tests/fixtures/ldata).
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/serialization/io/DeflateStream.h"
#include "client/shell/data/ASerializer.h"
#include "client/shell/data/BigInteger.h"

namespace {

// Small enough that a bomb in the corpus ends quickly in the limit's error.
constexpr std::int32_t kMaxInflated = 4 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready =
        (Kavo::Shared::IO::DeflateStream::SetMaxInflatedLength(kMaxInflated), Vorex::Shell::ASerializer::Init(), true);
    (void)ready;
    using Vorex::Shell::ASerializer;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ASerializer::DeserializeNoJson<std::int32_t>(text);
    (void)ASerializer::DeserializeNoJson<bool>(text);
    (void)ASerializer::DeserializeNoJson<std::string>(text);
    (void)ASerializer::DeserializeNoJson<double>(text);
    (void)ASerializer::DeserializeNoJson<Vorex::Shell::BigInteger>(text);
    return 0;
}
