/*
 * Exercises the AES helpers in their two families: key only, which is ECB, and key with vector,
 * which is CBC. Round trips cover text, bytes, a caller's buffer and piecewise output, and the
 * openssl command confirms that both families use standard formats. The families differ in how
 * they fail, and the tests pin this down: key-only decryption reports null, an empty string, 0 or
 * false, while the vector form raises an exception. Text keys and vectors are stretched with
 * blanks to a fixed size, which the tests rebuild themselves to compare with byte keys and the
 * command line.
 */
#include "framework/core/crypto/EncryptUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "framework/core/crypto/CryptographicException.h"
#include "framework/core/crypto/tests/CryptoTestSupport.h"

using Vorex::Core::CryptographicException;
using Vorex::Core::EncryptUtil;
using namespace CryptoTest;

namespace {

const std::string TextKey = "a test key";       // padded with blanks to 32 bytes
const std::string TextVector = "a test vector"; // padded with blanks to 16 bytes

// Rebuilds the key derivation for ASCII text without calling the code under test. For text with
// multi-byte characters the tests write out the expected bytes instead.
Bytes Padded(const std::string& text, std::size_t size) {
    Bytes bytes = ToBytes(text);
    bytes.resize(size, ' ');
    return bytes;
}

// Lengths 0, 1, 15, 16 and 17 surround the 16-byte block, where padding changes the number of
// blocks. The others add JSON, multi-byte UTF-8 and a text of many blocks.
const std::vector<std::string> SampleTexts = {
    "",
    "x",
    "fifteen bytes!!",
    "sixteen bytes!!!",
    "seventeen bytes!!",
    "{\"version\":\"1.2.3\",\"files\":[\"a\",\"b\"]}",
    "h\xC3\xA9llo w\xC3\xB6rld \xE2\x9C\x93 \xF0\x9F\x8E\xAE",
    std::string(5000, 'z'),
};

// Each started group of 3 bytes becomes 4 characters: 16 bytes give (16 + 2) / 3 = 6 groups, so 24
// characters.
std::size_t Base64Length(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// Runs openssl with stderr folded into the output, so a failure shows its message.
CommandResult OpenSsl(const std::string& arguments) {
    return RunCommand("openssl " + arguments + " 2>&1");
}

} // namespace

TEST(EncryptUtil, KeyOnlyTextRoundTrip) {
    for (const std::string& text : SampleTexts) {
        std::string sealed = EncryptUtil::AesEncrypt(text, TextKey);
        // The sealed length is worked out from the text's byte count: padding first, then Base64.
        EXPECT_EQ(sealed.size(), Base64Length(static_cast<std::size_t>(
                                     EncryptUtil::GetEncryptedLength(static_cast<std::int32_t>(text.size())))));
        EXPECT_EQ(EncryptUtil::AesDecrypt(sealed, TextKey), text);
    }
    // An empty text still takes one block of padding, 16 bytes, which is 24 Base64 characters.
    EXPECT_EQ(EncryptUtil::AesEncrypt(std::string(), TextKey).size(), 24u);
    // ECB with one key is deterministic: stored texts written earlier stay readable.
    EXPECT_EQ(EncryptUtil::AesEncrypt(std::string("same"), TextKey),
              EncryptUtil::AesEncrypt(std::string("same"), TextKey));
}

TEST(EncryptUtil, KeyOnlyBytesRoundTripWithByteAndTextKeys) {
    Bytes data = RandomBytes(1000, 5);
    Bytes longKey = RandomBytes(40, 6); // only the first 32 bytes count
    Bytes key32(longKey.begin(), longKey.begin() + 32);
    auto sealed = EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(data), std::span<const std::uint8_t>(longKey));
    ASSERT_TRUE(sealed);
    // 1000 is 62 blocks and 8 bytes; 8 bytes of padding complete the 63rd block, giving 1008.
    EXPECT_EQ(sealed->size(), 1008u);
    // Opening with the first 32 bytes proves that the remaining 8 bytes of the long key had no
    // effect.
    EXPECT_EQ(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*sealed), std::span<const std::uint8_t>(key32)),
              data);

    auto viaText = EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(data), TextKey);
    ASSERT_TRUE(viaText);
    // A text key and its blank-padded bytes are interchangeable: data sealed with one opens with
    // the other.
    Bytes derived = Padded(TextKey, 32);
    EXPECT_EQ(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*viaText), std::span<const std::uint8_t>(derived)),
              data);

    // A byte key that is too short is refused in both directions, not padded as a text key would
    // be.
    Bytes shortKey(31, 1);
    EXPECT_THROW(EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(data), std::span<const std::uint8_t>(shortKey)),
                 std::invalid_argument);
    EXPECT_THROW(
        EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*sealed), std::span<const std::uint8_t>(shortKey)),
        std::invalid_argument);
}

TEST(EncryptUtil, TextKeyDerivation) {
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes("abc", 32), EncryptUtil::DeriveKeyBytes("abc" + std::string(29, ' '), 32));
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes("abc", 32), Padded("abc", 32));
    // 40 characters, so the last 8 must be dropped when 32 bytes are derived.
    std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes(forty, 32), ToBytes(forty.substr(0, 32)));
    EXPECT_EQ(EncryptUtil::AesEncrypt(std::string("data"), forty),
              EncryptUtil::AesEncrypt(std::string("data"), forty.substr(0, 32)));
    // Padding counts characters, not bytes: "é" is one character of two bytes, so 31 blanks follow
    // and the 33rd byte is cut.
    Bytes accented = {0xC3, 0xA9};
    accented.resize(32, ' ');
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes("\xC3\xA9", 32), accented);
    // A character above U+FFFF counts as two.
    Bytes emoji = {0xF0, 0x9F, 0x8E, 0xAE};
    // Counted as two characters, the emoji gets 14 blanks for a width of 16. That makes 18 bytes,
    // and the cut to 16 leaves its 4 bytes and 12 blanks.
    emoji.resize(16, ' ');
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes("\xF0\x9F\x8E\xAE", 16), emoji);
    EXPECT_EQ(EncryptUtil::DeriveKeyBytes("iv", 16), Padded("iv", 16));
}

// Wrong keys and damaged data show up through the padding check, as ECB carries no authentication
// tag. Garbage can end in valid padding by chance, so the fixed keys and texts here also keep the
// outcome repeatable.
TEST(EncryptUtil, KeyOnlyFailuresGiveNullOrEmpty) {
    std::string sealed = EncryptUtil::AesEncrypt(std::string("settings text that matters"), TextKey);
    // The text form gives an empty string on failure, the same result as opening a sealed empty
    // text.
    EXPECT_EQ(EncryptUtil::AesDecrypt(sealed, std::string("another key")), "");

    Bytes cipher =
        *EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(ToBytes("settings text that matters")), TextKey);
    EXPECT_FALSE(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(cipher), std::string("another key")));
    Bytes damaged = cipher;
    // Changing one ciphertext byte scrambles its whole block on decryption, and the last block is
    // the one that holds the padding.
    damaged.back() ^= 0x5A;
    EXPECT_FALSE(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(damaged), TextKey));
    // Ciphertext must be a positive multiple of 16 bytes; none at all, one byte short and one byte
    // over are all refused.
    for (std::size_t size : {0u, 15u, 17u}) {
        Bytes odd = RandomBytes(size, 9);
        EXPECT_FALSE(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(odd), TextKey)) << size;
    }
    // Input that is not Base64 is the caller's error, raised before the cipher step.
    for (const char* bad : {"abc", "ab$=", "====", "a===", "YQ==YQ=="})
        EXPECT_THROW(EncryptUtil::AesDecrypt(std::string(bad), TextKey), std::invalid_argument) << bad;
}

TEST(EncryptUtil, KeyOnlyDecryptIntoBuffer) {
    // 42 bytes, sealed as 48: two full blocks, then 10 bytes and 6 of padding.
    Bytes plain = ToBytes("forty-two bytes of plain text to be sealed");
    Bytes cipher = *EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(plain), TextKey);
    Bytes data = RandomBytes(7, 3); // a header before the ciphertext
    data.insert(data.end(), cipher.begin(), cipher.end());

    // The fill value reveals writes past the plain text: byte 42 must still hold it, so the
    // padding is not copied out.
    Bytes buffer(64, 0xEE);
    // The 7 is where the ciphertext starts in data, and the 64 is the most bytes that may be
    // written to the buffer. The result is the number of plain bytes.
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 7, 64, TextKey), static_cast<std::int32_t>(plain.size()));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 42), plain);
    EXPECT_EQ(buffer[42], 0xEE);

    // A limit below the plain length is not a failure: the output is cut to the first 10 bytes and
    // 10 is returned.
    Bytes small(10, 0);
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, small, 7, 10, TextKey), 10);
    EXPECT_EQ(small, Bytes(plain.begin(), plain.begin() + 10));

    Bytes key = Padded(TextKey, 32);
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 7, 64, std::span<const std::uint8_t>(key)), 42);
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 7, 64, std::string("wrong key")), 0);
    // From offset 6, 49 of the 55 bytes remain, which is no multiple of 16.
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 6, 64, TextKey), 0);   // misaligned ciphertext
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 100, 64, TextKey), 0); // offset past the data
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, -1, 64, TextKey), 0);
    EXPECT_EQ(EncryptUtil::AesDecrypt(data, buffer, 7, 65, TextKey), 0); // longer than the buffer
}

// The piece form gives exactly the Bytes form's plain bytes, in order, at every block tail and across pieces; it
// fails as that form fails, and stops when the sink refuses a piece.
TEST(EncryptUtil, KeyOnlyDecryptPiecesGivesThePlainBytesInOrder) {
    std::vector<Bytes> plains;
    for (const std::string& text : SampleTexts)
        plains.push_back(ToBytes(text));
    // The extra 33 bytes leave a single byte in the last block, so the end of the data falls on
    // neither a block nor a KiB boundary.
    plains.push_back(RandomBytes(300 * 1024 + 33, 5)); // a code module's size, several pieces
    for (const Bytes& plain : plains) {
        const Bytes cipher = *EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(plain), TextKey);
        // The pieces are joined in the order they arrive, so a lost, repeated or swapped piece
        // breaks the comparison.
        Bytes joined;
        EXPECT_TRUE(EncryptUtil::AesDecryptPieces(cipher, TextKey, [&](std::span<const std::uint8_t> piece) {
            joined.insert(joined.end(), piece.begin(), piece.end());
            return true;
        })) << plain.size();
        EXPECT_EQ(joined, plain) << plain.size();
    }

    const Bytes plain = RandomBytes(200 * 1024, 6);
    const Bytes cipher = *EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(plain), TextKey);
    int calls = 0;
    // The sink accepts the first piece and refuses the second. The input must be long enough to
    // yield at least two pieces for this to work.
    EXPECT_FALSE(EncryptUtil::AesDecryptPieces(cipher, TextKey, [&](auto) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2) << "a refused piece ends the run";
    Bytes damaged = cipher;
    damaged.back() ^= 0x01; // the padding no longer checks
    // This sink accepts everything, so each false below comes from the decryption and not from a
    // refusal.
    const auto any = [](auto) { return true; };
    EXPECT_FALSE(EncryptUtil::AesDecryptPieces(damaged, TextKey, any));
    EXPECT_FALSE(EncryptUtil::AesDecryptPieces(cipher, std::string("wrong key"), any));
    EXPECT_FALSE(EncryptUtil::AesDecryptPieces(Bytes(33, 1), TextKey, any));
    EXPECT_FALSE(EncryptUtil::AesDecryptPieces(Bytes(), TextKey, any));
}

TEST(EncryptUtil, KeyAndVectorRoundTrip) {
    for (const std::string& text : SampleTexts) {
        std::string sealed = EncryptUtil::AesEncrypt(text, TextKey, TextVector);
        EXPECT_EQ(EncryptUtil::AesDecrypt(sealed, TextKey, TextVector), text);
    }
    // CBC differs from ECB for the same key.
    std::string text(48, 'q');
    EXPECT_NE(EncryptUtil::AesEncrypt(text, TextKey, TextVector), EncryptUtil::AesEncrypt(text, TextKey));
}

TEST(EncryptUtil, KeyAndVectorFailuresAreRaised) {
    std::string text = "{\"records\":[1,2,3,4,5],\"channel\":\"store\"}";
    std::string sealed = EncryptUtil::AesEncrypt(text, TextKey, TextVector);

    // A wrong vector only spoils the first block.
    std::string other = EncryptUtil::AesDecrypt(sealed, TextKey, std::string("other vector"));
    // Must hold before the substr calls, which throw when they start past the end of a shorter
    // text.
    ASSERT_EQ(other.size(), text.size());
    EXPECT_NE(other.substr(0, 16), text.substr(0, 16));
    EXPECT_EQ(other.substr(16), text.substr(16));

    EXPECT_THROW(EncryptUtil::AesDecrypt(sealed, std::string("wrong key"), TextVector), CryptographicException);
    // The 41 text bytes seal to 48, which is 64 characters. Keeping 40 characters leaves valid
    // Base64 of 30 bytes, so the cipher step is what rejects it.
    std::string truncated = EncryptUtil::AesEncrypt(text, TextKey, TextVector).substr(0, 40); // 30 bytes
    EXPECT_THROW(EncryptUtil::AesDecrypt(truncated, TextKey, TextVector), CryptographicException);
    // Empty text is valid Base64 for no bytes, hence the cipher's error and not the argument error
    // of the next line.
    EXPECT_THROW(EncryptUtil::AesDecrypt(std::string(), TextKey, TextVector), CryptographicException);
    EXPECT_THROW(EncryptUtil::AesDecrypt(std::string("not base64!"), TextKey, TextVector), std::invalid_argument);
}

TEST(EncryptUtil, InteroperatesWithOpenSslCommandLine) {
    if (!HaveCommand("openssl"))
        GTEST_SKIP() << "openssl command not installed";
    TempFolder folder;
    // The command takes the raw key and vector in hex and knows nothing of text keys, so the blank
    // padding is applied here.
    const std::string keyHex = Hex(Padded(TextKey, 32));
    const std::string ivHex = Hex(Padded(TextVector, 16));
    const std::string text = "Report record \xE2\x9C\x93 with more than one block of text in it.";
    const std::string plainPath = folder / "plain.txt";
    WriteFile(plainPath, text);

    // Key-only family: openssl writes, we read; we write, openssl reads.
    CommandResult r = OpenSsl("enc -aes-256-ecb -K " + keyHex + " -in " + plainPath + " -out " + (folder / "ecb.bin"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Bytes fromTool = ReadFileBytes(folder / "ecb.bin");
    EXPECT_EQ(EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(fromTool), TextKey), ToBytes(text));

    Bytes ours = *EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(ToBytes(text)), TextKey);
    WriteFile(folder / "ours-ecb.bin", ours);
    r = OpenSsl("enc -d -aes-256-ecb -K " + keyHex + " -in " + (folder / "ours-ecb.bin") + " -out " +
                (folder / "ecb-plain.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadFileBytes(folder / "ecb-plain.txt"), ToBytes(text));

    // Key-and-vector family, through Base64 text (openssl wraps its lines at 64 characters).
    r = OpenSsl("enc -aes-256-cbc -a -K " + keyHex + " -iv " + ivHex + " -in " + plainPath + " -out " +
                (folder / "cbc.b64"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Bytes b64 = ReadFileBytes(folder / "cbc.b64");
    // The line breaks that openssl adds must be accepted by the decoder, so the text is passed on
    // as read.
    EXPECT_EQ(EncryptUtil::AesDecrypt(std::string(b64.begin(), b64.end()), TextKey, TextVector), text);

    // With -A the command expects the Base64 on one line, which is how AesEncrypt writes it; the
    // newline merely ends that line.
    WriteFile(folder / "ours-cbc.b64", EncryptUtil::AesEncrypt(text, TextKey, TextVector) + "\n");
    r = OpenSsl("enc -d -aes-256-cbc -a -A -K " + keyHex + " -iv " + ivHex + " -in " + (folder / "ours-cbc.b64") +
                " -out " + (folder / "cbc-plain.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadFileBytes(folder / "cbc-plain.txt"), ToBytes(text));
}

TEST(EncryptUtil, LengthsAndHexDump) {
    struct LengthCase {
        std::int32_t plain, sealed;
    };
    // A length that is already a multiple of 16 gains a whole extra block: 16 becomes 32, while 15
    // becomes 16.
    for (LengthCase c : {LengthCase{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {1000, 1008}})
        EXPECT_EQ(EncryptUtil::GetEncryptedLength(c.plain), c.sealed) << c.plain;

    // The dump shows the first half of maxLength, rounded up: 01 02 03 04 gives "01-02-" for 4 and for 3.
    Bytes four = {0x01, 0x02, 0x03, 0x04};
    Bytes many = RandomBytes(30, 8);
    struct DumpCase {
        std::int32_t offset, maxLength;
        std::string expected;
    };
    // The halved length is then limited to what remains: offset 1 with 20 asks for 10 bytes and
    // gets the 3 left. An offset at the end or below zero, or a length of zero or less, gives an
    // empty text.
    for (const DumpCase& c : {DumpCase{0, 4, "01-02-"}, DumpCase{0, 3, "01-02-"}, DumpCase{0, 1, "01-"},
                              DumpCase{0, 8, "01-02-03-04-"}, DumpCase{1, 20, "02-03-04-"}, DumpCase{2, 3, "03-04-"},
                              DumpCase{0, 0, ""}, DumpCase{0, -5, ""}, DumpCase{4, 2, ""}, DumpCase{-1, 2, ""}})
        EXPECT_EQ(EncryptUtil::ChangeByteToString(four, c.offset, c.maxLength), c.expected)
            << c.offset << "," << c.maxLength;
    EXPECT_EQ(EncryptUtil::ChangeByteToString(Bytes{0xAB, 0x0F}, 0, 4), "AB-0F-"); // upper-case digits
    // Each byte takes three characters, two digits and a dash, so 30 characters stand for 10
    // bytes.
    EXPECT_EQ(EncryptUtil::ChangeByteToString(many).size(), 30u);                  // 10 bytes by default
}

// Each thread uses its own key and texts, so state shared between calls would show up as a wrong
// round trip. The key text doubles as the vector in the first check, and the second covers the
// key-only form.
TEST(EncryptUtil, CallsRunAtOnceOnManyThreads) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            std::string key = "thread key " + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                std::string text = "record " + std::to_string(t) + "/" + std::to_string(i);
                if (EncryptUtil::AesDecrypt(EncryptUtil::AesEncrypt(text, key, key), key, key) != text ||
                    EncryptUtil::AesDecrypt(EncryptUtil::AesEncrypt(text, key), key) != text)
                    ++failures;
            }
        });
    // Joining comes before the count is read and before it goes out of scope, since the threads
    // hold a reference to it.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
