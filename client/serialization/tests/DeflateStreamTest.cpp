// The raw DEFLATE stream against Python's zlib in both directions, its reuse through Reset, the growth of the
// inflate block, the inflate limit, errors of the base stream passed through unchanged, and its argument errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/DeflateStreamNative.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/tests/PythonZlib.h"
#include "platform/io/IOException.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/FreshProcess.h"

namespace {

using Kavo::Shared::IO::CompressionMode;
using Kavo::Shared::IO::DeflateStream;
using Kavo::Shared::IO::DeflateStreamNative;
using Kavo::Shared::IO::FlexibleStream;
using KavoTest::Bytes;

// The plain deflate and inflate paths share the two static helpers here. The inflate limit is a
// static setting that outlives a single stream, so the fixture calls FreshProcess around each test
// to keep a lowered limit from reaching the next one.
class DeflateStreamTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }

    // Deflates `data` with a stream that writes in pieces of `piece` bytes.
    static Bytes Deflate(DeflateStream& stream, FlexibleStream& memory, const Bytes& data, std::size_t piece) {
        // With 5000 bytes and a piece of 3000 this writes 3000 at offset 0 and 2000 at offset
        // 3000. Empty data skips the loop, so Finish alone must then produce a valid stream. A
        // piece of 0 would never advance.
        for (std::size_t done = 0; done < data.size(); done += piece) {
            const auto n = static_cast<std::int32_t>(std::min(piece, data.size() - done));
            stream.Write(&data, static_cast<std::int32_t>(done), n);
        }
        // Finish has to come before ToArray, because the deflater holds output back until the
        // final block is written. Without it the bytes would stop short of the stream's end.
        stream.Finish();
        return memory.ToArray();
    }

    static Bytes Inflate(const Bytes& compressed) {
        // The memory stream takes a pointer to a mutable array and works on it in place, so the
        // const argument is copied first.
        Bytes input = compressed;
        FlexibleStream memory(&input);
        DeflateStream stream(&memory, CompressionMode::Decompress, true);
        std::int32_t length = 0;
        // The call fills in length and hands back a block that is owned here. The first length
        // bytes are copied out, since the block is released on return.
        auto block = stream.GetDecompressedBytes(length, static_cast<std::int32_t>(input.size()));
        return Bytes(block.get(), block.get() + length);
    }
};

TEST_F(DeflateStreamTest, CompressesToRawDeflateThatPythonInflates) {
    // The sizes cover no write at all, two writes, and 24 writes (23 of 3000 bytes and one of
    // 1000). Random bytes hardly compress, so the last case also makes the output long.
    const Bytes sizes[] = {Bytes(), Vorex::Testing::CompressibleBytes(5000), Vorex::Testing::RandomBytes(70000)};
    for (const Bytes& data : sizes) {
        FlexibleStream memory;
        DeflateStream stream(&memory, CompressionMode::Compress, true);
        const Bytes compressed = Deflate(stream, memory, data, 3000);
        // Even empty input gives a final block, so an empty result is wrong. This is an ASSERT
        // because the next check reads element 0.
        ASSERT_FALSE(compressed.empty());
        EXPECT_NE(compressed[0], 0x78) << "no zlib header";
        EXPECT_EQ(KavoTest::PythonRawInflate(compressed), data) << data.size();
    }
}

TEST_F(DeflateStreamTest, InflatesWhatPythonDeflates) {
    // Level 0 stores the data without compressing it, so the input is slightly longer than its
    // result. Levels 1 and 9 are zlib's fastest and its tightest.
    for (int level : {0, 1, 9}) {
        const Bytes data = Vorex::Testing::CompressibleBytes(40000, static_cast<std::uint32_t>(level));
        EXPECT_EQ(Inflate(KavoTest::PythonRawDeflate(data, level)), data) << "level " << level;
    }
}

TEST_F(DeflateStreamTest, ReadsInSmallPiecesGiveTheWholeStreamAndMoveTheBaseStreamPastIt) {
    const Bytes data = Vorex::Testing::CompressibleBytes(50000);
    Bytes compressed = KavoTest::PythonRawDeflate(data);
    // The length is taken before the two extra bytes go in, because it marks where the base stream
    // must stand after the last read.
    const std::size_t streamLength = compressed.size();
    compressed.insert(compressed.end(), {0xDE, 0xAD}); // bytes after the stream's end
    FlexibleStream memory(&compressed);
    DeflateStream stream(&memory, CompressionMode::Decompress, true);
    Bytes out;
    Bytes piece(7);
    // Reading ends at the first 0. Only n bytes are appended because a read may return fewer than
    // 7: 50000 is 7142 full pieces and 6 bytes over, so the buffer's tail can be stale.
    for (std::int32_t n; (n = stream.Read(&piece, 0, 7)) > 0;)
        out.insert(out.end(), piece.begin(), piece.begin() + n);
    EXPECT_EQ(out, data);
    // A position of streamLength + 2 would mean that the reader had swallowed the two bytes which
    // are not its own.
    EXPECT_EQ(memory.Position(), static_cast<std::int64_t>(streamLength)) << "what follows the stream is left";
    EXPECT_EQ(stream.Read(&piece, 0, 7), 0) << "the end stays the end";
}

TEST_F(DeflateStreamTest, ResetMakesAFreshStreamOverTheSameMemory) {
    FlexibleStream memory;
    DeflateStream stream(&memory, CompressionMode::Compress, true);
    const Bytes first = Deflate(stream, memory, Vorex::Testing::CompressibleBytes(3000, 1), 4096);
    // The same memory is used again and ToArray returns its whole contents. If the first stream's
    // bytes still stood ahead of the second's, Python would inflate the first data and the
    // comparison would fail.
    stream.Reset();
    const Bytes data = Vorex::Testing::CompressibleBytes(2000, 2);
    const Bytes second = Deflate(stream, memory, data, 4096);
    EXPECT_EQ(KavoTest::PythonRawInflate(second), data) << "nothing of the first stream is left in the second";
    EXPECT_NE(first, second);
}

TEST_F(DeflateStreamTest, FlushEndsOnAByteBoundarySoWhatCameSoFarInflates) {
    FlexibleStream memory;
    DeflateStream stream(&memory, CompressionMode::Compress, true);
    const Bytes data = Vorex::Testing::CompressibleBytes(1000);
    stream.Write(data);
    // Flush is used instead of Finish, so the output has no final block. The reader must give back
    // all 1000 bytes without ever meeting an end of stream.
    stream.Flush();
    Bytes flushed = memory.ToArray();
    FlexibleStream input(&flushed);
    DeflateStream reader(&input, CompressionMode::Decompress, true);
    Bytes out(data.size());
    std::int32_t got = 0;
    // The loop ends by count, not by a read of 0, since no end mark follows. Each read continues
    // at got and asks only for what is missing, so it never wants bytes past the flushed part.
    while (got < static_cast<std::int32_t>(out.size()))
        got += reader.Read(&out, got, static_cast<std::int32_t>(out.size()) - got);
    EXPECT_EQ(out, data);
}

TEST_F(DeflateStreamTest, TheInflateBlockGrowsPastTenTimesTheInputAndHoldsAllOfIt) {
    const Bytes zeros(3'000'000, 0);
    const Bytes compressed = KavoTest::PythonRawDeflate(zeros, 9);
    // This guards the test's own premise. Deflate packs zeros at up to about 1032 to 1, so
    // 3,000,000 bytes shrink to a few kilobytes. If ten times the input could hold the result, no
    // growth would be tested.
    ASSERT_LT(compressed.size() * 10, zeros.size());
    EXPECT_EQ(Inflate(compressed), zeros);
}

TEST_F(DeflateStreamTest, InflatingBeyondTheLimitFails) {
    const Bytes data = Vorex::Testing::CompressibleBytes(100000);
    const Bytes compressed = KavoTest::PythonRawDeflate(data);
    // The limit is inclusive: with 100000 set, 100000 bytes pass, and with 99999 the same input
    // must fail. It is set on the class, so it applies to the stream that Inflate creates inside.
    DeflateStream::SetMaxInflatedLength(static_cast<std::int32_t>(data.size()));
    EXPECT_EQ(Inflate(compressed), data) << "exactly the limit is allowed";
    DeflateStream::SetMaxInflatedLength(static_cast<std::int32_t>(data.size()) - 1);
    try {
        Inflate(compressed);
        ADD_FAILURE() << "inflated past the limit";
    } catch (const Platform::IOException& e) {
        EXPECT_STREQ(e.what(), DeflateStream::kInflatedTooLong);
    }
    EXPECT_THROW(DeflateStream::SetMaxInflatedLength(-1), Kavo::Shared::ArgumentOutOfRangeException);
    // The fixture's reset is itself checked here: after the limit was lowered to 99999,
    // FreshProcess must bring back the default of 268435456 bytes.
    Vorex::Testing::FreshProcess();
    EXPECT_EQ(DeflateStream::MaxInflatedLength(), 256 * 1024 * 1024);
}

TEST_F(DeflateStreamTest, AnErrorOfTheBaseStreamComesThroughUnchanged) {
    FlexibleStream memory;
    DeflateStream stream(&memory, CompressionMode::Compress, true);
    stream.Write(Vorex::Testing::RandomBytes(100));
    memory.Close(); // the final block cannot be written now
    try {
        stream.Finish();
        ADD_FAILURE() << "finished into a closed stream";
    } catch (const Kavo::Shared::InvalidOperationException& e) {
        // Both the exception type and the text belong to the memory stream. Callers can therefore
        // handle a failing base stream as if they had written to it directly, with no deflate
        // error wrapped around it.
        EXPECT_STREQ(e.what(), FlexibleStream::kThisStreamIsClosed);
    }
}

TEST_F(DeflateStreamTest, ModesAndDisposalGateEachCall) {
    Bytes bytes(8);
    FlexibleStream memory(&bytes);
    {
        // The inner scope destroys the compressor before memory is checked. The third argument,
        // true, is what keeps memory open then.
        DeflateStream compressor(&memory, CompressionMode::Compress, true);
        EXPECT_TRUE(compressor.CanWrite());
        EXPECT_FALSE(compressor.CanRead());
        EXPECT_FALSE(compressor.CanSeek());
        EXPECT_THROW(compressor.Read(&bytes, 0, 1), Kavo::Shared::InvalidOperationException);
        EXPECT_THROW(compressor.Length(), Platform::NotSupportedException);
        EXPECT_THROW(compressor.Position(), Platform::NotSupportedException);
        EXPECT_THROW(compressor.Seek(0, Platform::SeekOrigin::Begin), Platform::NotSupportedException);
        EXPECT_THROW(compressor.SetLength(0), Platform::NotSupportedException);
    }
    EXPECT_TRUE(memory.CanRead()) << "left open";
    DeflateStream decompressor(&memory, CompressionMode::Decompress);
    // The wrong direction raises different types: writing to a decompressor is
    // NotSupportedException, while reading from a compressor is InvalidOperationException.
    EXPECT_THROW(decompressor.Write(&bytes, 0, 1), Platform::NotSupportedException);
    decompressor.Close();
    EXPECT_FALSE(memory.CanRead()) << "not left open: closed with the deflate stream";
    EXPECT_FALSE(decompressor.CanRead());
    // CanRead is already false here, yet the error must tell of the disposal and not of a stream
    // that cannot be read.
    EXPECT_THROW(decompressor.Read(&bytes, 0, 1), Platform::ObjectDisposedException);
    EXPECT_THROW(decompressor.Flush(), Platform::ObjectDisposedException);
}

struct ArgumentCase {
    const char* name;
    CompressionMode mode;
    std::function<void(DeflateStream&, Bytes&)> call;
    std::string paramName;
    const char* message; // null: the default message of the error
};

TEST_F(DeflateStreamTest, ArgumentErrorsNameWhatTheyBlame) {
    // Read cases need a decompressing stream and write cases a compressing one. With the wrong
    // mode the call would fail for its direction, not for its argument.
    constexpr auto kIn = CompressionMode::Decompress;
    constexpr auto kOut = CompressionMode::Compress;
    const ArgumentCase cases[] = {
        {"ReadNull", kIn, [](DeflateStream& s, Bytes&) { s.Read(static_cast<Bytes*>(nullptr), 0, 1); }, "array",
         nullptr},
        {"ReadNegative", kIn, [](DeflateStream& s, Bytes& a) { s.Read(&a, -1, 1); }, "",
         DeflateStream::kDestOrCountNegative},
        {"ReadOffsetBeyond", kIn, [](DeflateStream& s, Bytes& a) { s.Read(&a, 5, 0); }, "",
         DeflateStream::kOffsetBeyondArray},
        {"ReadOverrun", kIn, [](DeflateStream& s, Bytes& a) { s.Read(&a, 2, 3); }, "", DeflateStream::kReadOverrun},
        {"ReadPointerNull", kIn, [](DeflateStream& s, Bytes&) { s.Read(static_cast<std::uint8_t*>(nullptr), 0, 1); },
         "array", nullptr},
        {"WriteNull", kOut, [](DeflateStream& s, Bytes&) { s.Write(static_cast<const Bytes*>(nullptr), 0, 1); },
         "array", nullptr},
        {"WriteNegativeOffset", kOut, [](DeflateStream& s, Bytes& a) { s.Write(&a, -1, 1); }, "offset", nullptr},
        {"WriteNegativeCount", kOut, [](DeflateStream& s, Bytes& a) { s.Write(&a, 0, -1); }, "count", nullptr},
        {"WriteTooSmall", kOut, [](DeflateStream& s, Bytes& a) { s.Write(&a, 3, 2); }, "",
         DeflateStream::kBufferTooSmall},
    };
    for (const ArgumentCase& c : cases) {
        // The offsets and counts in the table are chosen against these 4 bytes: offset 5 lies
        // beyond them even with count 0, and both 2 + 3 and 3 + 2 reach 5.
        Bytes array(4);
        FlexibleStream memory(Bytes(4));
        DeflateStream stream(&memory, c.mode, true);
        try {
            c.call(stream, array);
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const Kavo::Shared::ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), c.paramName) << c.name;
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
            }
        }
    }
    FlexibleStream memory;
    try {
        // The cast makes a value that is neither mode, so the constructor has to check the mode
        // itself and name it in the error.
        DeflateStream bad(&memory, static_cast<CompressionMode>(2));
        ADD_FAILURE() << "a third mode was taken";
    } catch (const Kavo::Shared::ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), DeflateStream::kModeArg);
    }
    try {
        DeflateStream bad(nullptr, CompressionMode::Compress);
        ADD_FAILURE() << "a null stream was taken";
    } catch (const Kavo::Shared::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), DeflateStream::kCompressedStreamArg);
    }
}

// Codes -2 to -6 are zlib's own errors, while -10 and -11 are not. The codes between them, and one
// far outside such as -99, must fall back to the unknown text instead of yielding null or a
// neighbour's text.
TEST(DeflateStreamNative, EveryResultHasItsText) {
    const std::pair<int, const char*> texts[] = {
        {-2, DeflateStreamNative::kInternalError},     {-3, DeflateStreamNative::kCorruptedData},
        {-4, DeflateStreamNative::kNotEnoughMemory},   {-5, DeflateStreamNative::kNoProgress},
        {-6, DeflateStreamNative::kInvalidVersion},    {-7, DeflateStreamNative::kUnknownError},
        {-8, DeflateStreamNative::kUnknownError},      {-9, DeflateStreamNative::kUnknownError},
        {-10, DeflateStreamNative::kInvalidArguments}, {-11, DeflateStreamNative::kIOError},
        {-99, DeflateStreamNative::kUnknownError},
    };
    for (const auto& [result, text] : texts)
        EXPECT_STREQ(DeflateStreamNative::ErrorText(result), text) << result;
}

} // namespace
