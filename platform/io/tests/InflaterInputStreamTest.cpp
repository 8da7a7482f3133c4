/*
 * Checks that InflaterInputStream restores compressed data in the raw, zlib and gzip formats and
 * raises IOException on damaged input. Compress makes the packed bytes with the platform's own
 * deflater, TrickleStream feeds them in tiny pieces, and ReadLikeTheFramework drains the result
 * and compares it with the original. A further test takes its input straight from zlib, so a
 * mistake shared by the platform's two streams would not go unseen.
 */
#include "platform/io/InflaterInputStream.h"

#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

#include "platform/io/DeflaterOutputStream.h"
#include "platform/io/IOException.h"
#include "platform/io/MemoryStream.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/NamedCase.h"

using namespace Platform;
using Vorex::Testing::CompressibleBytes;

namespace {

// Hands out at most `step` bytes per read, as a slow source (a socket, a file read in pieces) does.
class TrickleStream : public MemoryStream {
public:
    TrickleStream(std::vector<std::uint8_t> data, std::size_t step) : MemoryStream(std::move(data)), m_step(step) {}
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        // Only the front of the caller's buffer is passed on, so a request for 2048 bytes with a
        // step of 7 returns at most 7. A step of 0 would look like the end of the data.
        return MemoryStream::Read(buffer.first(std::min(buffer.size(), m_step)));
    }

private:
    std::size_t m_step;
};

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& data, DeflateFormat format) {
    auto sink = std::make_shared<MemoryStream>();
    DeflaterOutputStream out(sink, format, 6);
    // Uneven writes, to cross internal buffer edges.
    for (std::size_t pos = 0; pos < data.size();) {
        // The sizes run 1, 2, 4, 8 and so on until the remainder wraps at 70000; the added 1 keeps
        // a write from being empty, which would stall the loop.
        std::size_t n = std::min<std::size_t>(data.size() - pos, 1 + pos % 70000);
        out.Write(std::span<const std::uint8_t>(data.data() + pos, n));
        pos += n;
    }
    // Writes out what the deflater still holds; the sink is complete only after this.
    out.Finish();
    return sink->ToArray();
}

// Reads the way the framework's whole-stream helper does: 2048 at a time into a growing buffer,
// stopping at the first short read. It only works if every read before the end is full.
std::vector<std::uint8_t> ReadLikeTheFramework(Stream& s) {
    std::vector<std::uint8_t> buffer(524288);
    std::size_t fill = 0;
    for (;;) {
        std::int32_t n = s.Read(std::span<std::uint8_t>(buffer.data() + fill, 2048));
        fill += static_cast<std::size_t>(n);
        if (n < 2048)
            break;
        // Keeps room for a full 2048-byte request. The first 524288 bytes are used up after 256
        // full reads, and the buffer then doubles.
        if (buffer.size() - fill < 2048)
            buffer.resize(buffer.size() * 2);
    }
    buffer.resize(fill);
    return buffer;
}

struct FormatCase : Vorex::Testing::NamedCase {
    DeflateFormat format;
};

const FormatCase kFormats[] = {
    {{"Raw"}, DeflateFormat::Raw}, {{"Zlib"}, DeflateFormat::Zlib}, {{"GZip"}, DeflateFormat::GZip}};

class InflaterFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(InflaterFormat, MillionBytesThroughShortReads) {
    const DeflateFormat format = GetParam().format;
    const auto data = CompressibleBytes(1'000'000);
    auto source = std::make_shared<TrickleStream>(Compress(data, format), 7);
    InflaterInputStream in(source, format);
    EXPECT_FALSE(in.CanSeek());
    EXPECT_THROW(in.Length(), NotSupportedException);
    // A million bytes are 488 full reads and a last one of 576. If the inflater passed on the
    // source's short reads, the helper would stop early and the comparison would fail.
    EXPECT_EQ(ReadLikeTheFramework(in), data);
    EXPECT_TRUE(in.IsFinished());
    EXPECT_EQ(in.Position(), 1'000'000);
    std::uint8_t more[16];
    EXPECT_EQ(in.Read(more), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, InflaterFormat, ::testing::ValuesIn(kFormats), Vorex::Testing::CaseName{});

} // namespace

TEST(InflaterInputStream, ReadsWhatZlibItselfWrote) {
    const auto data = CompressibleBytes(300'000);
    // On the way in size is the room available, and compress2 sets it to the bytes really written,
    // hence the resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    packed.resize(size);
    MemoryStream source(packed);
    InflaterInputStream in(source, DeflateFormat::Zlib, 1000);
    EXPECT_EQ(ReadLikeTheFramework(in), data);
}

TEST(InflaterInputStream, TruncatedOrCorruptDataRaises) {
    auto packed = Compress(CompressibleBytes(100'000), DeflateFormat::Zlib);
    // Larger than the 100,000 bytes the data unpacks to, so a single Read cannot be satisfied
    // before it meets the cut.
    std::vector<std::uint8_t> out(200'000);

    MemoryStream cut(std::vector<std::uint8_t>(packed.begin(), packed.begin() + packed.size() / 2));
    InflaterInputStream truncated(cut, DeflateFormat::Zlib);
    EXPECT_THROW(truncated.Read(out), IOException);

    auto bad = packed;
    // Flipping every bit turns the method number in the low four bits from 8, deflate, into 7,
    // which zlib rejects.
    bad[0] ^= 0xff; // the zlib header
    MemoryStream badSource(bad);
    InflaterInputStream corrupt(badSource, DeflateFormat::Zlib);
    EXPECT_THROW(corrupt.Read(out), IOException);
}
