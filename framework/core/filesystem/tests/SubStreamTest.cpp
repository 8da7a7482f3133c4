/*
 * Exercises a stream that exposes a fixed window of a base stream it owns, over bases that can
 * seek and bases that can only be read forward. Test data comes from a counting byte pattern, so
 * the value of a byte tells which base offset it was read from. Positions and seeks are relative
 * to the window, and closing the window closes the base.
 */
#include "framework/core/filesystem/SubStream.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/io/IOException.h"
#include "platform/io/MemoryStream.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Streams.h"

using namespace Vorex::Core::FileSystem;
using Platform::SeekOrigin;
using Vorex::Testing::CountingBytes;
using Vorex::Testing::ReadToEnd;

namespace {

// A forward-only view of a memory stream, counting Close calls.
class ForwardOnly : public Platform::MemoryStream {
public:
    // The counter is borrowed, so it has to outlive the stream; the tests declare it before the
    // window that owns this object.
    ForwardOnly(std::vector<std::uint8_t> data, int* closes) : MemoryStream(std::move(data), false), m_closes(closes) {}
    bool CanSeek() const override { return false; }
    std::int64_t Seek(std::int64_t, SeekOrigin) override { throw Platform::NotSupportedException("forward only"); }
    // Counts before delegating, so a repeated close would show up as a second count.
    void Close() override {
        ++*m_closes;
        MemoryStream::Close();
    }

private:
    int* m_closes;
};

} // namespace

TEST(SubStream, ReadsOnlyItsWindowOverSeekableAndForwardOnlyBases) {
    // Skipping 1300 bytes through a 512-byte buffer takes at least three reads, 512 + 512 + 276.
    for (bool seekable : {true, false}) {
        int closes = 0;
        std::unique_ptr<Platform::Stream> base;
        if (seekable)
            base = std::make_unique<Platform::MemoryStream>(CountingBytes(2000), false);
        else
            base = std::make_unique<ForwardOnly>(CountingBytes(2000), &closes);
        // An offset beyond the 512-byte skip buffer, so the forward-only skip takes several reads.
        SubStream window(std::move(base), 1300, 100);
        EXPECT_EQ(window.StartPosition(), 1300);
        EXPECT_EQ(window.Length(), 100);
        EXPECT_EQ(window.CanSeek(), seekable);
        std::vector<std::uint8_t> got = ReadToEnd(window, 7);
        ASSERT_EQ(got.size(), 100u) << seekable;
        // The pattern wraps at 256: base offset 1300 holds 20 and offset 1399, the last one inside
        // the window, holds 119.
        EXPECT_EQ(got.front(), static_cast<std::uint8_t>(1300 % 256));
        EXPECT_EQ(got.back(), static_cast<std::uint8_t>(1399 % 256));
        // The base holds more, the window does not.
        std::uint8_t one[1];
        EXPECT_EQ(window.Read(one), 0);
        EXPECT_EQ(window.Position(), 100);
        window.Close();
        EXPECT_THROW(window.Length(), Platform::ObjectDisposedException);
        EXPECT_THROW(window.Read(one), Platform::ObjectDisposedException);
        // Disposal is checked ahead of seekability: a closed forward-only window reports being
        // disposed, not that seeking is unsupported.
        EXPECT_THROW(window.Seek(0, SeekOrigin::Begin), Platform::ObjectDisposedException);
        if (!seekable) {
            EXPECT_EQ(closes, 1); // closing the window closed its base
            // Runs after the count has been checked, because this temporary window shares the same
            // counter.
            EXPECT_THROW(
                SubStream(std::make_unique<ForwardOnly>(CountingBytes(10), &closes), 0, 5).Seek(0, SeekOrigin::Begin),
                Platform::NotSupportedException);
        }
    }
}

TEST(SubStream, SeeksInsideTheWindowOnlyAndRefusesTheEnd) {
    SubStream window(std::make_unique<Platform::MemoryStream>(CountingBytes(100), false), 10, 20);
    // The window covers base bytes 10 to 29, so position 19 is its last byte and a four-byte read
    // returns just that one, value 29.
    EXPECT_EQ(window.Seek(19, SeekOrigin::Begin), 19);
    std::uint8_t b[4];
    ASSERT_EQ(window.Read(b), 1);
    EXPECT_EQ(b[0], 29);
    EXPECT_EQ(window.Seek(-20, SeekOrigin::End), 0);
    EXPECT_EQ(window.Seek(5, SeekOrigin::Current), 5);
    // With length 20 and position 5 the targets are 20, 20, -1, -1 and -1. Reading can bring the
    // position to 20, but seeking there is refused.
    for (auto [offset, origin] : {std::pair{20, SeekOrigin::Begin},
                                  {0, SeekOrigin::End},
                                  {-1, SeekOrigin::Begin},
                                  {-6, SeekOrigin::Current},
                                  {-21, SeekOrigin::End}}) {
        EXPECT_THROW(window.Seek(offset, origin), std::invalid_argument) << offset;
        EXPECT_EQ(window.Position(), 5); // a refused seek leaves the window as it was
    }
    EXPECT_THROW(window.SetPosition(1), Platform::NotSupportedException);
    EXPECT_THROW(window.SetLength(1), Platform::NotSupportedException);
    EXPECT_THROW(window.Write(std::span<const std::uint8_t>(b, 1)), Platform::NotSupportedException);
    EXPECT_FALSE(window.CanWrite());
}

TEST(SubStream, RefusesBadConstruction) {
    EXPECT_THROW(SubStream(nullptr, 0, 1), std::invalid_argument);
    auto closed = std::make_unique<Platform::MemoryStream>(CountingBytes(4), false);
    closed->Close();
    EXPECT_THROW(SubStream(std::move(closed), 0, 1), std::invalid_argument);
    EXPECT_THROW(SubStream(std::make_unique<Platform::MemoryStream>(CountingBytes(4), false), -1, 1),
                 std::out_of_range);
    // A skip past the end of a forward-only base leaves an empty read, not an error.
    int closes = 0;
    // The base runs dry after 10 of the 50 bytes to skip, and construction still succeeds.
    SubStream beyond(std::make_unique<ForwardOnly>(CountingBytes(10), &closes), 50, 5);
    std::uint8_t b[8];
    EXPECT_EQ(beyond.Read(b), 0);
}
