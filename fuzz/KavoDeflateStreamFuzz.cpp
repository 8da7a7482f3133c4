// libFuzzer target for the serializer's raw DEFLATE input: arbitrary bytes through the compression manager, through
// a DeflateStream read in small pieces over a segment, and, when they inflate, back through the compressor. Every
// input must end in the result or in Platform::IOException; any other error, a crash or a sanitizer report is a
// finding. Seeds: the serializer tests' hostile-input fixtures (client/serialization/tests/fixtures/deflate).
// Built twice: with the inflate limit cut to 4 MiB, so that a bomb ends quickly, and as
// fuzz_kavo_deflate_stream_production_limit (VOREX_FUZZ_PRODUCTION_LIMITS) with the stream's own 256 MiB. An input
// of a few KiB inflates to a few MiB at most, so there an input whose first byte has its top bit set continues a
// fixed stream that stops 1 MiB short of the limit: it must be kept exactly when the whole stays within the limit,
// and the bytes before it must stay as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/io/IOException.h"

#ifdef VOREX_FUZZ_PRODUCTION_LIMITS
#include <zlib.h>
#endif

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

#ifdef VOREX_FUZZ_PRODUCTION_LIMITS

// A raw DEFLATE stream of 8 MiB of noise and then zeros, 1 MiB short of the limit, left open at a byte boundary
// (a sync flush) so that an input's blocks continue it. The noise makes the stream large, and the inflated block
// grows in steps of ten times the stream's size: a few steps, not hundreds, keep each run near a second.
struct NearLimit {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> noise;
    std::size_t inflated = 0;
};

const NearLimit& Prefix() {
    static const NearLimit prefix = [] {
        NearLimit p;
        p.inflated = static_cast<std::size_t>(kMaxInflated) - (1 << 20);
        p.noise.resize(8 << 20);
        std::minstd_rand random(1);
        for (auto& b : p.noise)
            b = static_cast<std::uint8_t>(random());
        z_stream z{};
        Vorex::Fuzz::Check(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK,
                           "deflateInit2 failed");
        const std::vector<std::uint8_t> zeros(1 << 20, 0);
        std::vector<std::uint8_t> out(1 << 20);
        auto feed = [&](const std::uint8_t* bytes, std::size_t n, int flush) {
            z.next_in = const_cast<std::uint8_t*>(bytes);
            z.avail_in = static_cast<uInt>(n);
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                p.stream.insert(p.stream.end(), out.data(), z.next_out);
            } while (z.avail_out == 0);
        };
        feed(p.noise.data(), p.noise.size(), Z_NO_FLUSH);
        for (std::size_t left = p.inflated - p.noise.size(); left > 0;) {
            const std::size_t n = std::min(left, zeros.size());
            left -= n;
            feed(zeros.data(), n, left == 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH);
        }
        deflateEnd(&z);
        return p;
    }();
    return prefix;
}

// Byte comparisons through memcmp: an instrumented loop over 255 MiB would take seconds.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

bool Zeros(const std::uint8_t* bytes, std::size_t n) {
    static const std::vector<std::uint8_t> zeros(1 << 20, 0);
    for (std::size_t at = 0; at < n; at += zeros.size())
        if (!SameBytes(bytes + at, zeros.data(), std::min(zeros.size(), n - at)))
            return false;
    return true;
}

void BehindThePrefix(std::span<const std::uint8_t> tail) {
    using Vorex::Fuzz::Check;
    const NearLimit& prefix = Prefix();
    std::vector<std::uint8_t> joined = prefix.stream;
    joined.insert(joined.end(), tail.begin(), tail.end());
    bool inflated = false;
    const std::vector<std::uint8_t> whole = ThroughManager(joined, inflated);
    if (inflated) {
        Check(whole.size() <= static_cast<std::size_t>(kMaxInflated), "a buffer past the limit is handed out");
        Check(whole.size() >= prefix.inflated && SameBytes(whole.data(), prefix.noise.data(), prefix.noise.size()) &&
                  Zeros(whole.data() + prefix.noise.size(), prefix.inflated - prefix.noise.size()),
              "the bytes before the input are not the fixed stream's");
    }
    // An input that inflates on its own refers to nothing before it, so behind the prefix it gives the same bytes.
    // (No input at all is no stream: it reads as nothing on its own, while the prefix alone has no last block.)
    bool alone = false;
    const std::vector<std::uint8_t> own = ThroughManager(tail, alone);
    if (!alone || tail.empty())
        return;
    Check(inflated == (prefix.inflated + own.size() <= static_cast<std::size_t>(kMaxInflated)),
          inflated ? "a stream past the limit is kept" : "a stream within the limit is refused");
    if (inflated)
        Check(whole.size() == prefix.inflated + own.size() &&
                  SameBytes(whole.data() + prefix.inflated, own.data(), own.size()),
              "the input behind the fixed stream inflates to other bytes than on its own");
}

#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = (DeflateStream::SetMaxInflatedLength(kMaxInflated), true);
    (void)limited;
    const std::span<const std::uint8_t> input(data, size);
#ifdef VOREX_FUZZ_PRODUCTION_LIMITS
    if (size > 0 && (data[0] & 0x80) != 0) {
        BehindThePrefix(input.subspan(1));
        return 0;
    }
#endif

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
