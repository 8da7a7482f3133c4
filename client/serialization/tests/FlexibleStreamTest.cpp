// The swappable memory stream: writes, gaps and growth, segments that end where they say, the closed stream's
// logging answers, and the argument errors with the names they blame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/shared/Exceptions.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"

namespace {

using Kavo::Shared::IO::FlexibleStream;
using Bytes = std::vector<std::uint8_t>;
using Platform::SeekOrigin;

// Reads from the current position in a single call and leaves the stream at its end. Contents
// beyond 4096 bytes would be cut off; the longest read here is 2300.
Bytes ReadAll(FlexibleStream& stream) {
    Bytes out(4096);
    out.resize(static_cast<std::size_t>(stream.Read(out)));
    return out;
}

TEST(FlexibleStream, WriteAfterASeekPastTheEndFillsTheGapWithZeros) {
    FlexibleStream stream;
    stream.Write(Bytes{1, 2, 3});
    // The seek goes from 3 to 7 and only moves the position. The write that follows lands at index
    // 7, fills indexes 3 to 6 with zeros and makes the length 8.
    EXPECT_EQ(stream.Seek(4, SeekOrigin::Current), 7);
    stream.WriteByte(9);
    EXPECT_EQ(stream.ToArray(), (Bytes{1, 2, 3, 0, 0, 0, 0, 9}));
    EXPECT_EQ(stream.Capacity(), 256) << "a first store holds at least 256 bytes";
    // A pooled array: a later write past its end zeroes the gap even though the array held old bytes there.
    FlexibleStream reused(Bytes(16, 0xEE));
    // Shortening keeps the 16-byte store, so indexes 2 to 15 still hold 0xEE. The two seeks lead
    // to 2 and then 8, and the write must clear 2 to 7 before it puts 5 at index 8.
    reused.SetLength(2);
    reused.Seek(0, SeekOrigin::End);
    reused.Seek(6, SeekOrigin::Current);
    reused.Write(Bytes{5});
    EXPECT_EQ(reused.ToArray(), (Bytes{0xEE, 0xEE, 0, 0, 0, 0, 0, 0, 5}));
}

TEST(FlexibleStream, GrowsByDoublingAndKeepsTheData) {
    FlexibleStream stream;
    Bytes all;
    // Each pair takes another branch of the growth rule. 100 bytes get the minimum of 256; 300 in
    // total double that to 512; 2300 in total exceed the doubled 1024, so the store becomes
    // exactly 2300.
    const std::pair<std::size_t, std::int32_t> writes[] = {{100, 256}, {200, 512}, {2000, 2300}};
    for (const auto& [size, capacity] : writes) {
        const Bytes bytes = Vorex::Testing::CountingBytes(size, static_cast<std::uint32_t>(all.size()));
        stream.Write(bytes);
        all.insert(all.end(), bytes.begin(), bytes.end());
        // At least 256, else twice the store, else exactly what the write needs.
        EXPECT_EQ(stream.Capacity(), capacity) << size;
    }
    EXPECT_EQ(stream.ToArray(), all);
    // The writes left the position at the end, where a read would give nothing.
    stream.SetPosition(0);
    EXPECT_EQ(ReadAll(stream), all);
    EXPECT_EQ(stream.ReadByte(), -1);
}

TEST(FlexibleStream, WritesLandInTheCallersArrayUntilItIsOutgrown) {
    Bytes owned(4, 0);
    FlexibleStream stream(&owned);
    stream.Write(Bytes{7, 8});
    EXPECT_EQ(owned, (Bytes{7, 8, 0, 0}));
    EXPECT_EQ(stream.GetBuffer().data(), owned.data());
    // The end is 4, not 2: a stream over an array counts the whole array as its length from the
    // start. The next byte therefore falls at index 4, just outside the array.
    stream.Seek(0, SeekOrigin::End);
    stream.Write(Bytes{1});
    EXPECT_EQ(owned, (Bytes{7, 8, 0, 0})) << "past the array the stream moved to one of its own";
    EXPECT_NE(stream.GetBuffer().data(), owned.data());
    EXPECT_EQ(stream.ToArray(), (Bytes{7, 8, 0, 0, 1}));
}

TEST(FlexibleStream, ASegmentEndsAtItsOffsetPlusCount) {
    Bytes array = Vorex::Testing::CountingBytes(10);
    // Offset 2 and count 5 cover array indexes 2 to 6, while the stream's own positions run from 0
    // to 5.
    FlexibleStream stream(array, 2, 5);
    EXPECT_EQ(stream.Length(), 5);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(ReadAll(stream), (Bytes{2, 3, 4, 5, 6})) << "the bytes after the segment are not the stream's";
    EXPECT_EQ(stream.ToArray(), (Bytes{2, 3, 4, 5, 6}));
    std::span<std::uint8_t> data;
    ASSERT_TRUE(stream.TryGetBuffer(data));
    EXPECT_EQ(data.data(), array.data() + 2);
    EXPECT_EQ(data.size(), 5u);

    stream.Write(Bytes{0xAA, 0xBB}); // at the segment's end: grows into a store of its own
    // Written in place, 0xAA and 0xBB would have landed on indexes 7 and 8, which belong to the
    // array's owner and not to the segment.
    EXPECT_EQ(array[7], 7);
    EXPECT_EQ(array[8], 8);
    EXPECT_EQ(stream.ToArray(), (Bytes{2, 3, 4, 5, 6, 0xAA, 0xBB}));

    // ChangeBuffer also takes the position back to 0, which is why ReadAll gives the new segment
    // from its start without a seek.
    stream.ChangeBuffer(array, 6, 3);
    EXPECT_EQ(ReadAll(stream), (Bytes{6, 7, 8}));
    stream.ChangeBuffer(std::span<std::uint8_t>(array).subspan(8));
    EXPECT_EQ(ReadAll(stream), (Bytes{8, 9}));
    // 8 + 3 is 11, past the 10 bytes of the array. Offset 11 is refused even with a count of 0.
    EXPECT_THROW(stream.ChangeBuffer(array, 8, 3), Kavo::Shared::ArgumentOutOfRangeException);
    EXPECT_THROW(FlexibleStream(array, 11, 0), Kavo::Shared::ArgumentOutOfRangeException);
}

TEST(FlexibleStream, ResetAndSetLengthReuseTheStore) {
    FlexibleStream stream;
    stream.Write(Vorex::Testing::CountingBytes(100));
    const std::uint8_t* store = stream.GetBuffer().data();
    stream.Reset();
    EXPECT_EQ(stream.Length(), 0);
    EXPECT_EQ(stream.GetBuffer().data(), store);
    stream.Write(Bytes{1, 2, 3, 4});
    stream.SetLength(2);
    EXPECT_EQ(stream.Position(), 2) << "a position beyond the new end moves to it";
    // Growing from 2 to 5 uncovers old bytes of the store: 3 and 4 from the last write, and a 4
    // left from the counting bytes before Reset. They must read as zero.
    stream.SetLength(5);
    EXPECT_EQ(stream.ToArray(), (Bytes{1, 2, 0, 0, 0})) << "new bytes are zero, not what the store held";
}

TEST(FlexibleStream, AClosedStreamLogsAndStillAnswers) {
    FlexibleStream stream(Bytes{1, 2, 3, 4});
    stream.Seek(1, SeekOrigin::Begin);
    stream.Close();
    // The capture starts after Close, so the count below covers just the five calls that follow.
    // Each one logs a single error and still returns its normal answer.
    Platform::LogCapture capture;
    EXPECT_EQ(stream.Position(), 1);
    EXPECT_EQ(stream.Length(), 4);
    EXPECT_EQ(stream.Capacity(), 4);
    EXPECT_EQ(stream.ReadByte(), 2);
    EXPECT_EQ(stream.Seek(0, SeekOrigin::End), 4);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 5u);
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, FlexibleStream::kStreamIsClosed));
    EXPECT_FALSE(stream.CanRead());
    EXPECT_FALSE(stream.CanWrite());

    // Clearing first makes sure that the next text found was logged by SetCapacity.
    capture.Clear();
    stream.SetCapacity(100);
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, FlexibleStream::kNotExpandable));
    EXPECT_EQ(stream.Capacity(), 4) << "not expandable: the store stays";
    // The two lambdas have different types, so they are wrapped in std::function to fit one list.
    // Unlike reads, writes to a closed stream throw.
    for (const auto& write : {std::function<void()>([&] { stream.Write(Bytes{1}); }),
                              std::function<void()>([&] { stream.WriteByte(1); })}) {
        try {
            write();
            ADD_FAILURE() << "a closed stream was written";
        } catch (const Kavo::Shared::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), FlexibleStream::kThisStreamIsClosed);
        }
    }
    stream.Reset();
    EXPECT_TRUE(stream.CanWrite()) << "Reset reopens";
}

struct ArgumentCase {
    const char* name;
    std::function<void(FlexibleStream&)> call;
    std::string paramName; // empty: the error blames no argument
    const char* message;
};

TEST(FlexibleStream, ArgumentErrorsNameWhatTheyBlame) {
    Bytes three(3);
    // The numbers are set against the 3-byte buffer, where 2 + 2 and 1 + 3 both reach 4, and
    // against the 2-byte stream below, which makes a capacity of 1 too small. 2147483648 is one
    // more than a 32-bit signed integer can hold.
    const ArgumentCase cases[] = {
        {"ReadNullBuffer", [](FlexibleStream& s) { s.Read(static_cast<Bytes*>(nullptr), 0, 1); }, "buffer",
         FlexibleStream::kBufferIsNull},
        {"ReadNegativeOffset", [&](FlexibleStream& s) { s.Read(&three, -1, 1); }, "offset",
         FlexibleStream::kOffsetNegative},
        {"ReadNegativeCount", [&](FlexibleStream& s) { s.Read(&three, 0, -1); }, "count",
         FlexibleStream::kCountNegative},
        {"ReadPastBuffer", [&](FlexibleStream& s) { s.Read(&three, 2, 2); }, "", FlexibleStream::kInvalidBufferLength},
        {"WriteNullBuffer", [](FlexibleStream& s) { s.Write(static_cast<const Bytes*>(nullptr), 0, 1); }, "buffer",
         FlexibleStream::kNull},
        {"WriteNegativeOffset", [&](FlexibleStream& s) { s.Write(&three, -1, 1); }, "offset",
         FlexibleStream::kCannotBeNegative},
        {"WriteNegativeCount", [&](FlexibleStream& s) { s.Write(&three, 0, -1); }, "count",
         FlexibleStream::kCannotBeNegative},
        {"WritePastBuffer", [&](FlexibleStream& s) { s.Write(&three, 1, 3); }, "", FlexibleStream::kInvalidLength},
        {"PositionNegative", [](FlexibleStream& s) { s.SetPosition(-1); }, "value", FlexibleStream::kPositionNegative},
        {"PositionTooLarge", [](FlexibleStream& s) { s.SetPosition(2147483648LL); }, "value",
         FlexibleStream::kPositionTooLarge},
        {"SeekTooLarge", [](FlexibleStream& s) { s.Seek(2147483648LL, SeekOrigin::Begin); }, "offset",
         FlexibleStream::kSeekTooLarge},
        {"SeekBadOrigin", [](FlexibleStream& s) { s.Seek(0, static_cast<SeekOrigin>(7)); }, "loc",
         FlexibleStream::kInvalidSeekOrigin},
        {"LengthNegative", [](FlexibleStream& s) { s.SetLength(-1); }, "value", FlexibleStream::kLengthOutOfRange},
        {"CapacityBelowLength", [](FlexibleStream& s) { s.SetCapacity(1); }, "value",
         FlexibleStream::kCapacityBelowLength},
    };
    for (const ArgumentCase& c : cases) {
        // A new stream for each case keeps one call's effects out of the next.
        FlexibleStream stream(Bytes{1, 2});
        try {
            c.call(stream);
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const Kavo::Shared::ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), c.paramName) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    try {
        FlexibleStream stream(static_cast<Bytes*>(nullptr));
        ADD_FAILURE() << "a null array was taken";
    } catch (const Kavo::Shared::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), FlexibleStream::kInternalBufferArg);
        EXPECT_STREQ(e.what(), FlexibleStream::kBufferIsNull);
    }
}

TEST(FlexibleStream, SeeksBeforeTheDataAreIOErrors) {
    Bytes array(8);
    // The segment begins at array index 4, so position -1 would still be real memory, index 3. It
    // must be refused all the same because it lies before the stream's data.
    FlexibleStream stream(array, 4, 4);
    // From the end, -5 gives 4 - 5 = -1. INT64_MIN has 32 zero low bits, so cutting it to 32 bits
    // too early would turn it into 0, a legal seek.
    const std::pair<std::int64_t, SeekOrigin> seeks[] = {
        {-1, SeekOrigin::Begin}, {-1, SeekOrigin::Current}, {-5, SeekOrigin::End}, {INT64_MIN, SeekOrigin::End}};
    // Entries pair with the seeks by index, so both lists must keep the same order and length.
    // Only a seek from the beginning has its own text.
    const char* messages[] = {FlexibleStream::kSeekBeforeBegin, FlexibleStream::kSeekBeforeOrigin,
                              FlexibleStream::kSeekBeforeOrigin, FlexibleStream::kSeekBeforeOrigin};
    for (std::size_t i = 0; i < std::size(seeks); ++i) {
        try {
            stream.Seek(seeks[i].first, seeks[i].second);
            ADD_FAILURE() << "seek " << i << " went before the data";
        } catch (const Platform::IOException& e) {
            EXPECT_STREQ(e.what(), messages[i]);
        }
    }
    // The failed seeks must leave the position where it was.
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Seek(-4, SeekOrigin::End), 0) << "the data's own start is fine";
}

} // namespace
