// Placing the bytes of one range that two connections fetch at once, each holding its own span: every byte
// lands at its offset once, what a connection is given past its span is left to the other, the hashes taken on
// the way match the range's checksums, and the bytes placed and held are counted. Then the refusals: bytes past
// the largest offset, and a write that fails, noted once on the connection it failed for.
#include "platform/natives/httpdownloader/Placement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#include <openssl/evp.h>

#include "platform/natives/httpdownloader/RangeVerification.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

using namespace VorexHttpDl;
using Vorex::Testing::TempFolder;

namespace {

// Bytes that differ at every offset of a few MiB, so a byte placed at the wrong offset shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
        hex += std::string{digits[digest[i] >> 4], digits[digest[i] & 15]};
    return hex;
}

// One range of `bytes` with both checksums, cut in two spans at `cut`, its temporary file open.
class TwoSpanRange {
public:
    TwoSpanRange(const TempFolder& temp, const std::string& bytes, std::int64_t cut) {
        auto size = static_cast<std::int64_t>(bytes.size());
        range.spec.from = 0;
        range.spec.to = size - 1;
        range.spec.hasCrc32 = true;
        range.spec.crc32 =
            static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
        range.spec.md5 = Md5Hex(bytes);
        range.dest = temp / "file.bin";
        range.size = size;
        range.useRecord = true;
        for (auto [start, end] : {std::pair{std::int64_t{0}, cut}, std::pair{cut, size}}) {
            auto piece = std::make_unique<Piece>();
            piece->range = &range;
            piece->start = start;
            piece->end = end;
            piece->crc = Crc32Start();
            range.pieces.push_back(std::move(piece));
        }
        EXPECT_TRUE(range.md5.Start());
        range.fd = ::open(HeadTempPath(range.dest).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(range.fd, 0);
    }
    // One connection that holds span `index` alone.
    ConnectionWrites Connection(std::size_t index) {
        ConnectionWrites writes;
        writes.pieces.push_back(range.pieces[index].get());
        return writes;
    }

    RangeState range;
};

// Feeds bytes [from, to) of `bytes` to the connection in callbacks of the given sizes, round and round, each
// also carrying `overhang` bytes past `to` (as a whole-file answer does) when there are any.
void Feed(Placement& placement, ConnectionWrites& writes, const std::string& bytes, std::int64_t from, std::int64_t to,
          const std::vector<std::size_t>& sizes, std::size_t overhang) {
    auto now = Clock::now();
    for (std::size_t i = 0; from < to; ++i) {
        auto n = std::min<std::int64_t>(static_cast<std::int64_t>(sizes[i % sizes.size()]), to - from);
        auto extra = std::min<std::int64_t>(static_cast<std::int64_t>(overhang),
                                            static_cast<std::int64_t>(bytes.size()) - from - n);
        ASSERT_EQ(placement.Place(writes, from, bytes.data() + from, static_cast<std::size_t>(n + extra), now),
                  Placement::Placed::Ok);
        from += n;
    }
}

// Callback sizes below and above the size written without gathering (64 KiB).
const std::vector<std::size_t> kSmallAndLarge = {1000, 7, 200 << 10, 65536, 3};

// A range of `size` pattern bytes cut in two at `cut`, and two connections holding one span each.
class DownloadPlacement : public ::testing::Test {
protected:
    void Make(std::size_t size, std::int64_t cut) {
        bytes = Pattern(size);
        r = std::make_unique<TwoSpanRange>(temp, bytes, cut);
        first = r->Connection(0);
        second = r->Connection(1);
        placement.Hold(first);
        placement.Hold(second);
    }
    void ReleaseBoth() {
        placement.Release(first);
        placement.Release(second);
        EXPECT_FALSE(r->range.AnyBusy());
    }
    // Every byte in its place, counted once, hashed to the range's checksums, and recorded.
    void ExpectPlacedWhole() {
        auto& range = r->range;
        EXPECT_TRUE(range.AllComplete());
        EXPECT_EQ(first.placed + second.placed, range.size);
        EXPECT_EQ(downloaded.load(), range.size);
        ASSERT_TRUE(placement.CatchUpMd5(range));
        EXPECT_TRUE(HashesMatch(range));
        placement.Settle(range);
        EXPECT_TRUE(range.fd >= 0 && range.heldForSync) << "a complete range keeps its file for its batch's sync";
        EXPECT_EQ(Vorex::Testing::ReadFile(HeadTempPath(range.dest)), bytes);
        bool hasRecord = false;
        auto held = HeldSpans(range.dest, range.size, &hasRecord);
        EXPECT_TRUE(hasRecord);
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[0].held + held[1].held, range.size);
    }

    TempFolder temp;
    std::string bytes;
    std::unique_ptr<TwoSpanRange> r;
    std::atomic<std::int64_t> downloaded{0};
    Placement placement{downloaded};
    ConnectionWrites first, second;
};

TEST_F(DownloadPlacement, TwoConnectionsOfOneRangeEachPlaceTheirOwnSpan) {
    std::int64_t cut = 1 << 20;
    Make((3 << 20) + 12345, cut);
    // The second span's bytes come first; the first connection is sent bytes past its span too.
    Feed(placement, second, bytes, cut, r->range.size, kSmallAndLarge, 0);
    Feed(placement, first, bytes, 0, cut, kSmallAndLarge, 5000);
    EXPECT_TRUE(placement.Flush(first));
    EXPECT_TRUE(placement.Flush(second));
    ReleaseBoth();
    EXPECT_EQ(first.placed, cut);
    EXPECT_EQ(first.writeErrno, 0);
    ExpectPlacedWhole();
}

TEST_F(DownloadPlacement, ConnectionsOnTwoThreadsPlaceOneRangeTogether) {
    std::int64_t cut = (2 << 20) + 1;
    Make((4 << 20) + 777, cut);
    // Each thread places and flushes only through its own connection; what they share is Placement's.
    std::thread a([&] {
        Feed(placement, first, bytes, 0, cut, kSmallAndLarge, 3000);
        EXPECT_TRUE(placement.Flush(first));
    });
    std::thread b([&] {
        Feed(placement, second, bytes, cut, r->range.size, {4096, 100 << 10, 1}, 0);
        EXPECT_TRUE(placement.Flush(second));
    });
    a.join();
    b.join();
    ReleaseBoth();
    ExpectPlacedWhole();
}

TEST_F(DownloadPlacement, RefusesBytesPastTheLargestOffsetAndNotesTheFirstWriteError) {
    Make(1000, 500);
    auto now = Clock::now();
    EXPECT_EQ(placement.Place(first, INT64_MAX - 10, bytes.data(), 100, now), Placement::Placed::PastLargestOffset);
    EXPECT_EQ(placement.Place(first, -1, bytes.data(), 100, now), Placement::Placed::PastLargestOffset);
    EXPECT_EQ(first.placed, 0);

    // A file that is gone: the bytes counted as placed are not held, and the first error stays.
    r->range.CloseFile();
    r->range.useRecord = false; // nothing is written before the flush
    EXPECT_EQ(placement.Place(first, 0, bytes.data(), 100, now), Placement::Placed::Ok) << "gathered, not written";
    EXPECT_FALSE(placement.Flush(first));
    EXPECT_EQ(first.writeErrno, EBADF);
    EXPECT_EQ(first.writeRange, &r->range);
    errno = ENOSPC;
    first.NoteWriteError(nullptr);
    EXPECT_EQ(first.writeErrno, EBADF);
    EXPECT_EQ(first.writeRange, &r->range);
    EXPECT_EQ(r->range.pieces[0]->held, 0);
    EXPECT_EQ(downloaded.load(), 0);
}

} // namespace
