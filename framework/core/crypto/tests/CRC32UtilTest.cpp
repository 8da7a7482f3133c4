/*
 * Checks the CRC-32 code against zlib, against Python where it is installed, and against the
 * well-known check value of "123456789". The cases move from whole buffers and ranges to appended
 * pieces, a CRC stored behind its data, the incremental hash object, streams and finally files.
 * Random inputs use fixed seeds, so a failure repeats. The error cases look at the parameter name
 * and message as well as the exception type, since those are part of what callers see.
 */
#include "framework/core/crypto/CRC32Util.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "framework/core/crypto/MD5Util.h"
#include "framework/core/crypto/tests/CryptoTestSupport.h"
#include "platform/testing/PrivateMount.h"

using Vorex::CRC32Util;
using Crc = Vorex::CRC32Util::Crc32Algorithm;
using namespace CryptoTest;

namespace {

// The inner call with a null buffer returns zlib's starting value, 0. The _z form takes a size_t
// length, so no narrowing is needed.
std::uint32_t ZlibCrc(std::span<const std::uint8_t> data) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data.data(), data.size()));
}

const Bytes CheckInput = ToBytes("123456789");

} // namespace

TEST(CRC32Util, CheckValueEmptyInputAndZlibAgreement) {
    EXPECT_EQ(Crc::Compute(CheckInput), 0xCBF43926u);
    EXPECT_EQ(Crc::Compute(Bytes{}), 0u);
    // Sizes around the 16-byte step and odd ranges inside larger arrays.
    for (std::size_t size : {1u, 15u, 16u, 17u, 31u, 33u, 1000u, 65537u}) {
        // The ten spare bytes leave room for the second check, whose range starts at 7 and ends at
        // size + 7. The odd start also exercises data that is not aligned.
        Bytes data = RandomBytes(size + 10, static_cast<unsigned>(size));
        EXPECT_EQ(Crc::Compute(std::span(data).first(size)), ZlibCrc(std::span(data).first(size))) << size;
        EXPECT_EQ(Crc::Compute(data, 7, static_cast<std::int32_t>(size)), ZlibCrc(std::span(data).subspan(7, size)))
            << size;
    }
}

TEST(CRC32Util, AppendContinuesAFinishedValue) {
    Bytes data = RandomBytes(5000, 1);
    // Splits 0 and 5000 leave one side empty, so joining with an empty piece must change nothing.
    for (std::int32_t split : {0, 1, 16, 2047, 4999, 5000}) {
        std::uint32_t first = Crc::Compute(data, 0, split);
        EXPECT_EQ(Crc::Append(first, data, split, 5000 - split), ZlibCrc(data)) << split;
    }
    // Appending no bytes hands back the earlier value as it was, even one that came from no real
    // data.
    EXPECT_EQ(Crc::Append(0x12345678u, data, 100, 0), 0x12345678u);
    EXPECT_EQ(Crc::Append(0x12345678u, Bytes{}), 0x12345678u);
}

TEST(CRC32Util, RangesOutsideTheArrayAreRefused) {
    Bytes data(10);
    struct Case {
        std::int32_t offset, length;
    };
    // The array holds 10 bytes: {5, 6} ends at 11, {11, 0} starts past the end although it is
    // empty, and the INT32_MAX pair would overflow a 32-bit sum of offset and length.
    for (Case c : {Case{-1, 2}, Case{0, -1}, Case{5, 6}, Case{11, 0}, Case{0, 11}, Case{INT32_MAX, INT32_MAX}}) {
        try {
            Crc::Append(0, data, c.offset, c.length);
            ADD_FAILURE() << c.offset << "," << c.length;
        } catch (const CRC32Util::ArgumentOutOfRangeError& e) {
            // The error names "length" even when the offset is the value out of range.
            EXPECT_EQ(e.ParamName(), "length");
        }
    }
    EXPECT_EQ(Crc::Append(7, data, 10, 0), 7u); // empty range at the very end is fine
}

TEST(CRC32Util, CrcWrittenAtTheEndValidates) {
    Bytes data = ToBytes("123456789");
    data.resize(13);
    // The 9 data bytes leave exactly 4 for the CRC. The returned value covers the data alone, and
    // it is stored low byte first, as the next check shows.
    EXPECT_EQ(Crc::ComputeAndWriteToEnd(data, 0, 9), 0xCBF43926u);
    EXPECT_EQ(Bytes(data.begin() + 9, data.end()), (Bytes{0x26, 0x39, 0xF4, 0xCB}));
    EXPECT_TRUE(Crc::IsValidWithCrcAtEnd(data));
    EXPECT_TRUE(Crc::IsValidWithCrcAtEnd(data, 0, 13));
    // A CRC taken over data followed by its own little-endian CRC is the same constant for any
    // data, so validity can be tested without splitting the buffer.
    EXPECT_EQ(Crc::Compute(data), CRC32Util::ResidueWithCrcAtEnd);

    Bytes whole = RandomBytes(100, 2);
    std::uint32_t crc = Crc::ComputeAndWriteToEnd(whole);
    // The form without a range keeps the last 4 of the 100 bytes for the CRC and covers the first
    // 96.
    EXPECT_EQ(crc, ZlibCrc(std::span(whole).first(96)));
    EXPECT_TRUE(Crc::IsValidWithCrcAtEnd(whole));
    // A CRC-32 detects any single flipped bit, so this check cannot pass by chance.
    whole[50] ^= 0x01;
    EXPECT_FALSE(Crc::IsValidWithCrcAtEnd(whole));
}

TEST(CRC32Util, NoRoomForTheCrcIsRefusedWithoutWriting) {
    // The room check counts the offset: 2 + 9 + 4 bytes do not fit in 13, so nothing is written.
    Bytes data(13, 0xAA);
    try {
        Crc::ComputeAndWriteToEnd(data, 2, 9);
        ADD_FAILURE();
    } catch (const CRC32Util::ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.ParamName(), "length");
        EXPECT_STREQ(e.what(), CRC32Util::NoRoomForCrcMessage);
    }
    // The fill value shows that the refused call left every byte alone.
    EXPECT_EQ(data, Bytes(13, 0xAA));
    // 0 + 10 + 4 = 14 bytes, one more than the buffer holds.
    EXPECT_THROW(Crc::ComputeAndWriteToEnd(data, 0, 10), CRC32Util::ArgumentOutOfRangeError);

    Bytes tiny(3);
    // The unary plus turns each lambda into a plain function pointer, giving both the same type so
    // that one list can hold them.
    for (auto call : {+[](Bytes& b) { Crc::ComputeAndWriteToEnd(b); },
                      +[](Bytes& b) { (void)Crc::IsValidWithCrcAtEnd(std::span<const std::uint8_t>(b)); }}) {
        try {
            call(tiny);
            ADD_FAILURE();
        } catch (const CRC32Util::ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "input");
            EXPECT_STREQ(e.what(), CRC32Util::InputTooShortMessage);
        }
    }
}

// The default object returns the CRC high byte first, and one built with false returns it low byte
// first. Feeding the input as 4 and then 5 bytes must equal feeding it at once.
TEST(CRC32Util, HashObjectOrderAndReset) {
    Crc bigEndian;
    EXPECT_EQ(bigEndian.HashSize(), 32);
    bigEndian.HashCore(CheckInput, 0, 4);
    bigEndian.HashCore(CheckInput, 4, 5);
    EXPECT_EQ(bigEndian.HashFinal(), (std::array<std::uint8_t, 4>{0xCB, 0xF4, 0x39, 0x26}));
    bigEndian.Initialize();
    EXPECT_EQ(bigEndian.CurrentValue(), 0u);

    Crc littleEndian(false);
    EXPECT_EQ(littleEndian.ComputeHash(CheckInput), (std::array<std::uint8_t, 4>{0x26, 0x39, 0xF4, 0xCB}));
    // ComputeHash starts the next value from scratch.
    EXPECT_EQ(littleEndian.ComputeHash(CheckInput), (std::array<std::uint8_t, 4>{0x26, 0x39, 0xF4, 0xCB}));
}

TEST(CRC32Util, StreamsAreReadToTheirEnd) {
    Bytes data = RandomBytes(200'001, 3);
    // The stream returns at most 777 bytes per read, so a reader that took a short read for the
    // end would give a wrong value.
    ChunkedMemoryStream stream(data, 777);
    EXPECT_EQ(Crc::Compute(stream), ZlibCrc(data));

    ChunkedMemoryStream fromMiddle(data, 4096);
    // Hashing begins at the current position; the expected value leaves out the first 1000 bytes
    // accordingly.
    fromMiddle.Seek(1000, Platform::SeekOrigin::Begin);
    Crc algorithm;
    std::uint32_t expected = ZlibCrc(std::span(data).subspan(1000));
    EXPECT_EQ(algorithm.ComputeHash(fromMiddle), (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(expected >> 24),
                                                                              static_cast<std::uint8_t>(expected >> 16),
                                                                              static_cast<std::uint8_t>(expected >> 8),
                                                                              static_cast<std::uint8_t>(expected)}));
}

TEST(CRC32Util, FileChecksumMatchesZlibAndPython) {
    TempFolder folder;
    Bytes data = RandomBytes(100'003, 4); // not a whole number of read chunks
    std::string path = folder / "data.bin";
    WriteFile(path, data);
    // The file call returns a signed value, so it is cast back to unsigned before it is compared
    // with zlib's.
    std::int32_t crc = CRC32Util::GetCrc32FromFile(path);
    EXPECT_EQ(static_cast<std::uint32_t>(crc), ZlibCrc(data));

    if (HaveCommand("python3")) {
        CommandResult py = RunCommand(
            "python3 -c \"import sys,zlib; print(zlib.crc32(open(sys.argv[1],'rb').read()))\" '" + path + "'");
        ASSERT_EQ(py.exitCode, 0);
        EXPECT_EQ(std::stoul(py.output), static_cast<std::uint32_t>(crc));
    }

    std::string check = folder / "check.txt";
    WriteFile(check, "123456789");
    // 0xCBF43926 is 3421780262; less 2^32 that is -873187034 as a signed 32-bit value.
    EXPECT_EQ(CRC32Util::GetCrc32FromFile(check), -873187034);
}

// 0 is the true CRC of an empty file, so a caller cannot tell it from a missing path or a folder
// by the result.
TEST(CRC32Util, MissingEmptyAndFolderPathsGiveZero) {
    TempFolder folder;
    std::string empty = folder / "empty.bin";
    WriteFile(empty, Bytes{});
    EXPECT_EQ(CRC32Util::GetCrc32FromFile(empty), 0);
    EXPECT_EQ(CRC32Util::GetCrc32FromFile(folder / "missing.bin"), 0);
    EXPECT_EQ(CRC32Util::GetCrc32FromFile(folder.Path()), 0);
}

// Checksums open files for reading only, so files this process may not write are checksummed too (tests run as
// root, so the file lies on a read-only mount).
TEST(CRC32Util, FilesOnAReadOnlyMountAreChecksummed) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder folder;
    const std::string dir = folder / "ro";
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(dir, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    const Bytes data = RandomBytes(5'000, 11);
    WriteFile(dir + "/data.bin", data);
    WriteFile(dir + "/check.txt", "123456789");
    // The files must be written before this point, since the mount refuses writes afterwards.
    if (!mount.RemountReadOnly())
        GTEST_SKIP() << mount.Error();

    EXPECT_EQ(static_cast<std::uint32_t>(CRC32Util::GetCrc32FromFile(dir + "/data.bin")), ZlibCrc(data));
    EXPECT_EQ(CRC32Util::GetCrc32FromFile(dir + "/check.txt"), -873187034);
    EXPECT_EQ(Vorex::MD5Util::GetMD5FromFile(dir + "/check.txt"), "25f9e794323b453885f5181f1b624d0b");
    EXPECT_EQ(Vorex::MD5Util::GetMD5FileInfoFromFile(dir + "/check.txt").Size, 9);
}

TEST(CRC32Util, ReadFailuresAreWrapped) {
    // Reading a process's own memory file at offset 0 fails with an I/O error on Linux.
    try {
        CRC32Util::GetCrc32FromFile("/proc/self/mem");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind(CRC32Util::FileErrorPrefix, 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
    }
}
