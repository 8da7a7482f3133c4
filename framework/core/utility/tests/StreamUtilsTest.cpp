#include "framework/core/utility/StreamUtils.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "platform/io/DeflaterOutputStream.h"
#include "platform/io/IOException.h"
#include "platform/io/InflaterInputStream.h"
#include "platform/io/MemoryStream.h"
#include "platform/testing/Bytes.h"

using Vorex::Core::StreamUtils;
using Vorex::Testing::CompressibleBytes;

namespace {

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
    auto target = std::make_shared<Platform::MemoryStream>();
    Platform::DeflaterOutputStream deflater(*target);
    deflater.Write(data);
    deflater.Finish();
    return target->ToArray();
}

// An inflating stream that hands out at most `limit` bytes per read, as a decompressor may before its end.
class ShortReadInflater : public Platform::InflaterInputStream {
public:
    ShortReadInflater(std::shared_ptr<Platform::Stream> source, std::size_t limit)
        : InflaterInputStream(std::move(source)), m_limit(limit) {}
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        return InflaterInputStream::Read(buffer.first(std::min(buffer.size(), m_limit)));
    }

private:
    std::size_t m_limit;
};

// A forward-only stream over bytes with short reads and no length.
class ForwardOnlyStream : public Platform::Stream {
public:
    ForwardOnlyStream(std::vector<std::uint8_t> data, std::size_t limit) : m_data(std::move(data)), m_limit(limit) {}
    bool CanRead() const override { return true; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override { throw Platform::IOException("no length"); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_position); }
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min({buffer.size(), m_limit, m_data.size() - m_position});
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(m_position), n, buffer.begin());
        m_position += n;
        ++reads;
        return static_cast<std::int32_t>(n);
    }
    void Write(std::span<const std::uint8_t>) override { throw Platform::IOException("read only"); }
    std::int64_t Seek(std::int64_t, Platform::SeekOrigin) override { throw Platform::IOException("no seek"); }
    int reads = 0;

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_limit;
    std::size_t m_position = 0;
};

// A seekable stream whose length promises more than it delivers, as a file cut short under a reader.
class TruncatedStream : public Platform::Stream {
public:
    TruncatedStream(std::vector<std::uint8_t> data, std::int64_t missing)
        : m_inner(std::move(data), false), m_missing(missing) {}
    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override { return m_inner.Length() + m_missing; }
    std::int64_t Position() const override { return m_inner.Position(); }
    std::int32_t Read(std::span<std::uint8_t> buffer) override { return m_inner.Read(buffer); }
    void Write(std::span<const std::uint8_t>) override { throw Platform::IOException("read only"); }
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin origin) override {
        return m_inner.Seek(offset, origin);
    }

private:
    Platform::MemoryStream m_inner;
    std::int64_t m_missing;
};

} // namespace

TEST(StreamUtils, ReadAllBytesOfAnInflatingStreamReadsUntilTheEnd) {
    const std::vector<std::uint8_t> data = CompressibleBytes(1'000'000);
    for (std::size_t limit : {std::size_t(100'000), std::size_t(1'000), std::size_t(7)}) {
        auto compressed = std::make_shared<Platform::MemoryStream>(Deflate(data), false);
        ShortReadInflater inflater(compressed, limit);
        EXPECT_EQ(StreamUtils::ReadAllBytes(inflater), data) << "reads of at most " << limit;
    }
    auto compressed = std::make_shared<Platform::MemoryStream>(Deflate({}), false);
    Platform::InflaterInputStream empty(compressed);
    EXPECT_TRUE(StreamUtils::ReadAllBytes(empty).empty());
}

TEST(StreamUtils, ReadAllBytesOfAForwardOnlyStream) {
    const std::vector<std::uint8_t> data = CompressibleBytes(70'000);
    ForwardOnlyStream stream(data, 333);
    EXPECT_EQ(StreamUtils::ReadAllBytes(stream), data);
}

TEST(StreamUtils, ReadAllBytesOfAFixedLengthStream) {
    const std::vector<std::uint8_t> data = CompressibleBytes(5'000);
    Platform::MemoryStream stream(data, false);
    EXPECT_EQ(StreamUtils::ReadAllBytes(stream), data);
    stream.SetPosition(4'000); // from where it stands to the end
    EXPECT_EQ(StreamUtils::ReadAllBytes(stream), std::vector<std::uint8_t>(data.begin() + 4'000, data.end()));

    TruncatedStream truncated(data, 10);
    EXPECT_THROW(StreamUtils::ReadAllBytes(truncated), Platform::EndOfStreamException);
}

TEST(StreamUtils, ReadBytesStopsAtTheEnd) {
    const std::vector<std::uint8_t> data = CompressibleBytes(100);
    std::vector<std::uint8_t> buffer(200, 0xEE);
    ForwardOnlyStream shortReads(data, 9);
    EXPECT_EQ(StreamUtils::ReadBytes(shortReads, buffer, 150), 100);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_EQ(buffer[100], 0xEE);
    EXPECT_THROW(StreamUtils::ReadBytes(shortReads, buffer, 201), std::invalid_argument);
    EXPECT_THROW(StreamUtils::ReadBytes(shortReads, buffer, -1), std::invalid_argument);
}

TEST(StreamUtils, ReadBytesAtAnOffset) {
    const std::vector<std::uint8_t> data = CompressibleBytes(1'000);
    std::vector<std::uint8_t> buffer(10);

    Platform::MemoryStream seekable(data, false);
    seekable.SetPosition(100);
    EXPECT_EQ(StreamUtils::ReadBytes(seekable, buffer, 50, 10), 10); // from the current position
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 150));
    EXPECT_EQ(StreamUtils::ReadBytes(seekable, buffer, 5, 10, Platform::SeekOrigin::Begin), 10);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 5));

    ForwardOnlyStream forward(data, 64);
    EXPECT_EQ(StreamUtils::ReadBytes(forward, buffer, 600, 10, Platform::SeekOrigin::Begin), 10);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 600));

    ForwardOnlyStream shorter(data, 64);
    EXPECT_EQ(StreamUtils::ReadBytes(shorter, buffer, 5'000'000, 10), 0);
    EXPECT_LT(shorter.reads, 40); // the skip ended at the end instead of spinning
}
