/*
 * Checks the digest functions against results computed elsewhere: OpenSSL's own MD5, the md5sum
 * tool where it is installed, and a fixed digest for empty input. The helpers build expected
 * values in the two text forms in use, plain lower-case hex and upper-case pairs joined by dashes.
 * The later tests cover failures, where the plain file digest wraps its errors behind a message
 * prefix while the file-info call lets the not-found exception through and logs it.
 */
#include "framework/core/crypto/MD5Util.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/tests/CryptoTestSupport.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"

using Vorex::MD5Util;
using namespace CryptoTest;

namespace {

// The cost line up to its seconds, which vary from run to run.
std::string CostLineHead(const std::string& path) {
    // Cutting the format before "{1}" leaves just the part that the path fills, so one argument is
    // enough.
    const std::string_view format = MD5Util::CostLogFormat;
    return Vorex::Core::FormatNumbered(format.substr(0, format.find("{1}")), {path});
}

// EXPECT is used because gtest's ASSERT macros return without a value and so don't compile in a
// function returning a string. The buffer has room for OpenSSL's largest digest; size receives the
// real length, 16 for MD5, and only those bytes become hex.
std::string OpenSslMd5(std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr), 1);
    return Hex(std::span<const std::uint8_t>(digest, size));
}

// Takes two characters per step, so the input length must be even: "d41d" becomes "D4-1D", and 32
// digits become 16 pairs with 15 dashes, 47 characters.
std::string UpperDashed(const std::string& lowerHex) {
    std::string out;
    for (std::size_t i = 0; i < lowerHex.size(); i += 2) {
        if (i != 0)
            out += '-';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(lowerHex[i])));
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(lowerHex[i + 1])));
    }
    return out;
}

} // namespace

TEST(MD5Util, BuffersAndStreamsMatchOpenSsl) {
    // The sizes sit around MD5's 64-byte block. 55 bytes plus the padding byte and the 8-byte
    // length fill one block exactly, while 56 need a second one.
    for (std::size_t size : {0u, 1u, 55u, 56u, 64u, 65u, 100'000u}) {
        Bytes data = RandomBytes(size, static_cast<unsigned>(size) + 11);
        std::string expected = OpenSslMd5(data);
        EXPECT_EQ(MD5Util::GetMD5FromBytes(data), expected) << size;
        ChunkedMemoryStream stream(data, 1000);
        EXPECT_EQ(MD5Util::GetMD5FromStream(stream), expected) << size;
    }
}

TEST(MD5Util, EmptyFileInBothForms) {
    TempFolder folder;
    std::string path = folder / "empty.bin";
    WriteFile(path, Bytes{});
    std::string plain = MD5Util::GetMD5FromFile(path);
    EXPECT_EQ(plain, "d41d8cd98f00b204e9800998ecf8427e");
    Vorex::MD5FileInfo info = MD5Util::GetMD5FileInfoFromFile(path);
    EXPECT_EQ(info.MD5, "D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E");
    EXPECT_EQ(info.Name, "empty.bin");
    EXPECT_EQ(info.Size, 0);
    // The comparisons are exact: the two forms of one digest never match.
    EXPECT_FALSE(MD5Util::CompareMD5(plain, info));
    EXPECT_FALSE(MD5Util::CompareMD5(plain, info.MD5));
    EXPECT_TRUE(MD5Util::CompareMD5(info.MD5, info));
    EXPECT_TRUE(MD5Util::CompareMD5(plain, std::string("d41d8cd98f00b204e9800998ecf8427e")));
    // Letter case alone is enough for a mismatch, even without dashes.
    EXPECT_FALSE(MD5Util::CompareMD5(plain, std::string("D41D8CD98F00B204E9800998ECF8427E")));
}

TEST(MD5Util, FileDigestMatchesMd5sum) {
    TempFolder folder;
    Bytes data = RandomBytes(300'007, 21);
    std::string path = folder / "payload.bin";
    WriteFile(path, data);

    std::string plain = MD5Util::GetMD5FromFile(path);
    EXPECT_EQ(plain, OpenSslMd5(data));
    // A machine without the tool skips this cross-check; the OpenSSL comparison above still holds
    // the result.
    if (HaveCommand("md5sum")) {
        CommandResult tool = RunCommand("md5sum '" + path + "'");
        ASSERT_EQ(tool.exitCode, 0);
        EXPECT_EQ(plain, tool.output.substr(0, 32));
    }

    // Created after the plain digest call, so that the log checks below concern the file-info
    // call.
    Platform::LogCapture log;
    Vorex::MD5FileInfo info = MD5Util::GetMD5FileInfoFromFile(path);
    EXPECT_EQ(info.MD5, UpperDashed(plain));
    EXPECT_EQ(info.MD5.size(), 47u);
    EXPECT_EQ(info.Name, "payload.bin");
    EXPECT_EQ(info.Size, 300'007);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Info, CostLineHead(path)));
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
}

TEST(MD5Util, MissingFileFailsInEachOperationsOwnWay) {
    TempFolder folder;
    std::string path = folder / "missing.bin";
    // Handlers are tried in order, so the IOException one must stay first: placed second, it would
    // lose any exception that the runtime_error handler also matches.
    try {
        MD5Util::GetMD5FromFile(path);
        ADD_FAILURE();
    } catch (const Platform::IOException&) {
        ADD_FAILURE() << "raised unwrapped";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the prefix.
        EXPECT_EQ(message.rfind(MD5Util::FileErrorPrefix, 0), 0u) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }

    Platform::LogCapture log;
    EXPECT_THROW(MD5Util::GetMD5FileInfoFromFile(path), Platform::FileNotFoundException);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, MD5Util::MissingPathLog + ("\"" + path + "\"")));
}

TEST(MD5Util, ReadFailuresAreWrapped) {
    // Reading a process's own memory file at offset 0 fails with an I/O error on Linux; a folder
    // cannot be opened as a file.
    TempFolder folder;
    for (const std::string& path : {std::string("/proc/self/mem"), folder.Path()}) {
        try {
            MD5Util::GetMD5FromFile(path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(MD5Util::FileErrorPrefix, 0), 0u) << e.what();
        }
    }
}
