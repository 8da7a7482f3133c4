// Whole-buffer compression through the pooled streams: the buffer and array forms, the empty buffer, decompressor
// reuse after corrupt input, concurrent callers on real threads, and segments that stop where they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "client/serialization/io/DeflateStreamNative.h"
#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "client/serialization/tests/PythonZlib.h"
#include "platform/io/IOException.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/WaitUntil.h"

namespace {

using Kavo::Shared::IO::DeflateStreamNative;
using Kavo::Shared::IO::ExtensibleBuffer;
using Kavo::Shared::Mgr::CompressMgr;
using KavoTest::Bytes;

const std::string kCorruptedRead =
    std::string(DeflateStreamNative::kCorruptedData) + " " + DeflateStreamNative::kReadInternal;

class CompressMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(CompressMgrTest, BufferAndArrayFormsGiveTheSameRawStream) {
    const Bytes data = Vorex::Testing::CompressibleBytes(200000);
    ExtensibleBuffer<std::uint8_t> buffer(65535);
    buffer.CopyFrom(data.data(), 0, 0, static_cast<std::int32_t>(data.size()));
    buffer.Set(static_cast<std::int32_t>(data.size()), 0xFF); // a byte past the length, not to be compressed
    const Bytes fromBuffer = CompressMgr::Compress(buffer, static_cast<std::int32_t>(data.size()));
    const Bytes fromArray = CompressMgr::Compress(data);
    EXPECT_EQ(fromBuffer, fromArray);
    EXPECT_EQ(KavoTest::PythonRawInflate(fromBuffer), data);
    EXPECT_EQ(CompressMgr::Decompress(fromBuffer), data);

    std::int32_t length = -1;
    auto block = CompressMgr::Decompress(fromArray, length);
    ASSERT_EQ(length, static_cast<std::int32_t>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), block.get()));
}

// The pooled compressor is reset between streams rather than started afresh: each stream must still be the one an
// independent deflater makes at the default level, whatever came before it (and a decompressor likewise). An
// output beyond one zlib call's buffer (the random bytes) is the same stream too.
TEST_F(CompressMgrTest, AReusedCompressorGivesWhatAFreshDeflaterGives) {
    const Bytes large = Vorex::Testing::CompressibleBytes(100000);
    const Bytes small = Vorex::Testing::CompressibleBytes(2000);
    const Bytes random = Vorex::Testing::RandomBytes(Kavo::Shared::IO::DeflateStreamNative::kWholeBufferSize + 40000);
    for (const Bytes* data : {&large, &small, &random, &large}) {
        const Bytes compressed = CompressMgr::Compress(*data);
        EXPECT_EQ(compressed, KavoTest::PythonRawDeflate(*data)) << data->size() << " bytes";
        EXPECT_EQ(CompressMgr::Decompress(compressed), *data);
    }
    EXPECT_EQ(CompressMgr::IdleCompressStreams(), 1);
}

TEST_F(CompressMgrTest, AnEmptyBufferIsAShortStreamOfNoData) {
    ExtensibleBuffer<std::uint8_t> buffer;
    const Bytes compressed = CompressMgr::Compress(buffer, 0);
    EXPECT_FALSE(compressed.empty());
    EXPECT_LE(compressed.size(), 4u);
    EXPECT_TRUE(KavoTest::PythonRawInflate(compressed).empty());
    std::int32_t length = -1;
    auto block = CompressMgr::Decompress(compressed, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CompressMgr::Compress(Bytes()), compressed);
}

TEST_F(CompressMgrTest, InflatesWhatPythonDeflatesAtEveryLevel) {
    const Bytes data = Vorex::Testing::RandomBytes(30000);
    for (int level : {0, 6, 9})
        EXPECT_EQ(CompressMgr::Decompress(KavoTest::PythonRawDeflate(data, level)), data) << level;
}

TEST_F(CompressMgrTest, CorruptInputFailsAndItsDecompressorIsDropped) {
    const Bytes good = CompressMgr::Compress(Vorex::Testing::CompressibleBytes(5000));
    EXPECT_EQ(CompressMgr::IdleDecompressStreams(), 1) << "one is made before first use";
    Bytes corrupt = good;
    corrupt[0] |= 0x06; // a reserved block type
    try {
        CompressMgr::Decompress(corrupt);
        ADD_FAILURE() << "corrupt input inflated";
    } catch (const Platform::IOException& e) {
        EXPECT_EQ(e.what(), kCorruptedRead);
    }
    EXPECT_EQ(CompressMgr::IdleDecompressStreams(), 0) << "the failed decompressor is not given back";
    EXPECT_EQ(CompressMgr::Decompress(good), Vorex::Testing::CompressibleBytes(5000));
    EXPECT_EQ(CompressMgr::IdleDecompressStreams(), 1) << "a new one took its place";
}

TEST_F(CompressMgrTest, ASegmentIsInflatedWithoutTheBytesAfterIt) {
    const Bytes data = Vorex::Testing::CompressibleBytes(20000);
    const Bytes whole = CompressMgr::Compress(data);
    // The first half of the stream, followed in memory by the rest of it: reading on would inflate it all.
    const std::span<const std::uint8_t> firstHalf(whole.data(), whole.size() / 2);
    EXPECT_THROW(CompressMgr::Decompress(firstHalf), Platform::IOException);
    // The stream inside a larger array, with other bytes on both sides.
    Bytes framed(7 + whole.size() + 9, 0xCC);
    std::copy(whole.begin(), whole.end(), framed.begin() + 7);
    EXPECT_EQ(CompressMgr::Decompress(std::span<const std::uint8_t>(framed).subspan(7, whole.size())), data);
}

TEST_F(CompressMgrTest, TwoThreadsCompressingAtOnceGetTheirOwnResults) {
    const Bytes first = Vorex::Testing::CompressibleBytes(300000, 1);
    const Bytes second = Vorex::Testing::RandomBytes(300000, 2);
    std::atomic<int> ready{0};
    auto run = [&](const Bytes& data) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        std::vector<Bytes> results;
        for (int i = 0; i < 20; ++i)
            results.push_back(CompressMgr::Compress(data));
        return results;
    };
    auto a = std::async(std::launch::async, run, std::cref(first));
    auto b = std::async(std::launch::async, run, std::cref(second));
    const std::vector<Bytes> fromA = a.get();
    const std::vector<Bytes> fromB = b.get();
    for (const Bytes& compressed : fromA)
        ASSERT_EQ(compressed, fromA.front()) << "every compression of the same input gives the same stream";
    for (const Bytes& compressed : fromB)
        ASSERT_EQ(compressed, fromB.front());
    EXPECT_EQ(KavoTest::PythonRawInflate(fromA.front()), first);
    EXPECT_EQ(KavoTest::PythonRawInflate(fromB.front()), second);
    // Each thread keeps its own compressor while it lives, so none waits for the other: the first thread took the
    // pooled one, the second made its own unless the first had already ended and given it back.
    const std::int32_t idle = CompressMgr::IdleCompressStreams();
    EXPECT_GE(idle, 1);
    EXPECT_LE(idle, 2);
}

TEST_F(CompressMgrTest, CompressionAndDecompressionRunSideBySideOnManyThreads) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const Bytes data = Vorex::Testing::CompressibleBytes(4096 + 97 * static_cast<std::size_t>(t),
                                                                 static_cast<std::uint32_t>(t));
            for (int i = 0; i < 50; ++i) {
                if (CompressMgr::Decompress(CompressMgr::Compress(data)) != data)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(CompressMgrTest, AFailedDecompressionReleasesTheLock) {
    EXPECT_THROW(CompressMgr::Decompress(Bytes{0x07, 0x00}), Platform::IOException);
    const Bytes data = Vorex::Testing::CompressibleBytes(1000);
    const Bytes compressed = CompressMgr::Compress(data);
    auto other = std::async(std::launch::async, [&] { return CompressMgr::Decompress(compressed); });
    ASSERT_TRUE(Vorex::Testing::WaitUntil(
        [&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(other.get(), data);
}

} // namespace
