// Base64 of the stored local data: the standard test vectors of every tail length both ways, and the strict refusal
// of malformed text.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/shell/data/Base64.h"

namespace {

using namespace Vorex::Shell;

// Converting to uint8_t wraps modulo 256, so '\xff' becomes 255 whether char is signed or not.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Base64Test, EncodesAndDecodesEveryTailLength) {
    // Three bytes make four characters. One byte left over ends in "==", two in "=": "foob" is
    // "foo" (Zm9v) plus "b" (Yg==). The last case passes its length because a plain literal would
    // end at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
    };
    for (const auto& [plain, encoded] : cases) {
        const std::vector<std::uint8_t> bytes = Bytes(plain);
        EXPECT_EQ(Base64::Encode(bytes), encoded) << encoded;
        EXPECT_EQ(Base64::Decode(encoded), bytes) << encoded;
    }
}

TEST(Base64Test, MalformedTextIsRefused) {
    // Covers a missing pad, a letter after padding, too much padding, padding alone, a foreign
    // character and padding in the middle.
    for (const char* text : {"Zg=", "Zg=a", "Z===", "====", "Zm9v!A==", "Zm=vYg=="}) {
        try {
            Base64::Decode(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), Base64::kInvalid) << text;
        }
    }
}

} // namespace
