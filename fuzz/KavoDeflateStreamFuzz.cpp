// libFuzzer target for the serializer's raw DEFLATE input: arbitrary bytes through the compression manager, through
// a DeflateStream read in small pieces over a segment, and, when they inflate, back through the compressor. Every
// input must end in the result or in Platform::IOException; any other error, a crash or a sanitizer report is a
// finding. Seeds: the serializer tests' hostile-input fixtures (client/serialization/tests/fixtures/deflate).
// Built twice: with the inflate limit cut to 4 MiB, so that a bomb ends quickly, and as
// fuzz_kavo_deflate_stream_production_limit (VOREX_FUZZ_PRODUCTION_LIMITS) with the stream's own 256 MiB.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/io/IOException.h"

namespace {

using Kavo::Shared::IO::CompressionMode;
using Kavo::Shared::IO::DeflateStream;
using Kavo::Shared::IO::FlexibleStream;
using Kavo::Shared::Mgr::CompressMgr;

// What the stream read in pieces takes at most: small, since pieces of one byte are slow.
constexpr std::int32_t kMaxInPieces = 4 << 20;
#ifdef VOREX_FUZZ_PRODUCTION_LIMITS
constexpr std::int32_t kMaxInflated = DeflateStream::kDefaultMaxInflatedLength;
#else
// Small enough that a bomb in the corpus ends quickly in the limit's error.
constexpr std::int32_t kMaxInflated = kMaxInPieces;
#endif

std::vector<std::uint8_t> ThroughManager(std::span<const std::uint8_t> input, bool& inflated) {
    try {
        std::vector<std::uint8_t> out = CompressMgr::Decompress(input);
        inflated = true;
        return out;
    } catch (const Platform::IOException&) {
        inflated = false;
        return {};
    }
}

// Reads the stream in pieces of 1 to 64 bytes, the piece size taken from the first input byte; the segment leaves
// one byte of the array on each side, so a read past it would show.
std::vector<std::uint8_t> InPieces(std::span<const std::uint8_t> input, bool& inflated) {
    std::vector<std::uint8_t> framed(input.size() + 2, 0xA5);
    std::copy(input.begin(), input.end(), framed.begin() + 1);
    const std::int32_t piece = input.empty() ? 1 : 1 + input[0] % 64;
    FlexibleStream memory(framed, 1, static_cast<std::int32_t>(input.size()));
    DeflateStream stream(&memory, CompressionMode::Decompress, true);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(piece));
    try {
        while (true) {
            const std::int32_t n = stream.Read(&chunk, 0, piece);
            if (n == 0)
                break;
            out.insert(out.end(), chunk.begin(), chunk.begin() + n);
            if (out.size() > static_cast<std::size_t>(kMaxInPieces)) {
                inflated = false;
                return {};
            }
        }
    } catch (const Platform::IOException&) {
        inflated = false;
        return {};
    }
    inflated = true;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = (DeflateStream::SetMaxInflatedLength(kMaxInflated), true);
    (void)limited;
    const std::span<const std::uint8_t> input(data, size);

    bool managerInflated = false;
    const std::vector<std::uint8_t> whole = ThroughManager(input, managerInflated);
    bool piecesInflated = false;
    const std::vector<std::uint8_t> pieces = InPieces(input, piecesInflated);
    // Both paths read one stream: where both finish, they agree.
    Vorex::Fuzz::Check(!managerInflated || !piecesInflated || whole == pieces,
                       "the manager and the stream read in pieces inflate to different bytes");
    Vorex::Fuzz::Check(!managerInflated || CompressMgr::Decompress(CompressMgr::Compress(whole)) == whole,
                       "inflated bytes compressed again inflate to other bytes");
    return 0;
}
