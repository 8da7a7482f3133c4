// The code manifest and the metadata image as stored bytes: round trips and every shape they refuse.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <string>
#include <vector>

#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/MetadataImage.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/NamedCase.h"

namespace Platform::CodeLoad {
namespace {

using Vorex::Testing::ToBytes;

// Sixty-four hex digits are the length of a SHA-256 (32 bytes, two digits each), so Parse accepts
// this text as a digest although no bytes were hashed to get it.
const std::string kDigest(64, 'a');

TEST(CodeManifestTest, RoundTripsAndFindsByPath) {
    CodeManifest manifest;
    manifest.version = "2";
    // The first entry's two digests differ, so a reader that mixed up the stored and the plain one
    // would show below. The second entry has size 0, which is a valid size.
    manifest.files = {{"Assets/a.dll.bytes", 12, kDigest, std::string(64, 'b')},
                      {"VorexSetting/s.txt", 0, kDigest, kDigest}};
    const auto back = CodeManifest::Parse(ToBytes(manifest.ToJson()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, "2");
    ASSERT_EQ(back->files.size(), 2u);
    EXPECT_EQ(back->Find("Assets/a.dll.bytes")->size, 12u);
    EXPECT_EQ(back->Find("Assets/a.dll.bytes")->plainSha256, std::string(64, 'b'));
    // Paths match by exact case: a lower-case first letter already finds nothing.
    EXPECT_EQ(back->Find("assets/a.dll.bytes"), nullptr);
    // The well-known SHA-256 test value for "abc" ties the function to the standard algorithm and
    // to lower-case hex.
    EXPECT_EQ(CodeManifest::Sha256Hex(ToBytes("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The file form reads in pieces: lengths around a piece's end, and a file shorter than asked for.
TEST(CodeManifestTest, TheDigestOfAFileIsTheDigestOfItsBytes) {
    // 196615 bytes: three blocks of 65536 and a rest of 7, so the longest read below ends inside a
    // block.
    std::vector<std::uint8_t> bytes(3 * 65536 + 7);
    // The product alone repeats every 256 bytes. The shifted term makes neighbouring 64 KiB blocks
    // differ (by 128 in each byte), so a block skipped or read twice changes the digest.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    const int fd = ::memfd_create("digest", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The write left the descriptor's offset at the end of the file, and one descriptor serves all
    // sizes, so each call has to hash from the start of the file wherever the offset stands.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, 2 * std::size_t{65536}, bytes.size()})
        EXPECT_EQ(CodeManifest::Sha256HexOfFile(fd, size), CodeManifest::Sha256Hex({bytes.data(), size}))
            << size << " bytes";
    // One byte more than the file holds gives an empty string, not the digest of the bytes that
    // are there.
    EXPECT_EQ(CodeManifest::Sha256HexOfFile(fd, bytes.size() + 1), "");
    ::close(fd);
}

// In the rows below the inner braces fill the NamedCase base with the test's name; the text
// follows.
struct BadManifest : Vorex::Testing::NamedCase {
    const char* text;
};

// From NoVersion on, each row breaks one rule and keeps the rest valid, so a refusal points at
// that rule.
const BadManifest kBadManifests[] = {
    {{"NotJson"}, "{"},
    {{"NotAnObject"}, "[]"},
    {{"NoVersion"}, R"({"files":[]})"},
    {{"VersionNotText"}, R"({"version":2,"files":[]})"},
    {{"NoFiles"}, R"({"version":"2"})"},
    {{"EntryNotObject"}, R"({"version":"2","files":[1]})"},
    {{"EmptyPath"}, R"({"version":"2","files":[{"path":"","size":1,"storedSha256":"A","plainSha256":"A"}]})"},
    {{"NegativeSize"}, R"({"version":"2","files":[{"path":"p","size":-1,"storedSha256":"A","plainSha256":"A"}]})"},
    {{"ShortDigest"}, R"({"version":"2","files":[{"path":"p","size":1,"storedSha256":"ab","plainSha256":"ab"}]})"},
};

class BadManifestTest : public ::testing::TestWithParam<BadManifest> {};

TEST_P(BadManifestTest, IsRefusedWithAReason) {
    // The loop ends because the digest put in holds no upper-case A. The NegativeSize row is
    // changed twice, once per digest; the "ab" of ShortDigest does not match and stays short.
    std::string text = GetParam().text;
    // Rows written with "A" stand for a valid digest.
    for (std::size_t at; (at = text.find("\"A\"")) != std::string::npos;)
        text.replace(at, 3, "\"" + kDigest + "\"");
    std::string why;
    EXPECT_FALSE(CodeManifest::Parse(ToBytes(text), &why));
    EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, BadManifestTest, ::testing::ValuesIn(kBadManifests), Vorex::Testing::CaseName{});

TEST(CodeManifestTest, RefusesAPathListedTwice) {
    CodeManifest manifest;
    manifest.version = "1";
    // The sizes differ, so the path alone makes the entries duplicates.
    manifest.files = {{"p", 1, kDigest, kDigest}, {"p", 2, kDigest, kDigest}};
    EXPECT_FALSE(CodeManifest::Parse(ToBytes(manifest.ToJson())));
}

// 34 bytes, whose offsets the cases below rely on: magic at 0, version at 4, name length at 8, the
// name at 12, section count at 18, kind at 22, section length at 26 and the four section bytes at
// 30.
std::vector<std::uint8_t> Image() {
    MetadataImage image;
    image.assemblyName = "System";
    image.sections = {{7, {9, 8, 7, 6}}};
    return image.Write();
}

struct ImageCase : Vorex::Testing::NamedCase {
    // A plain function pointer, so the case lambdas capture nothing; each image is built when its
    // test runs.
    std::vector<std::uint8_t> (*make)();
    LoadImageErrorCode expected;
};

const ImageCase kImages[] = {
    {{"Whole"}, [] { return Image(); }, LoadImageErrorCode::OK},
    {{"WrongMagic"},
     [] {
         auto b = Image();
         b[0] = 'M';
         return b;
     },
     LoadImageErrorCode::BAD_IMAGE_FORMAT},
    {{"OnlyMagic"},
     [] {
         auto b = Image();
         // The magic is right but the version is cut off, which counts as shorter than the header
         // and not as bad metadata.
         b.resize(4);
         return b;
     },
     LoadImageErrorCode::BAD_IMAGE_FORMAT},
    {{"OtherVersion"},
     [] {
         auto b = Image();
         // The low byte of the version: 1 becomes 9.
         b[4] = 9;
         return b;
     },
     LoadImageErrorCode::UNSUPPORT_FORMAT_VERSION},
    {{"CutInSection"},
     [] {
         auto b = Image();
         // The section still announces 4 bytes, and 3 are left.
         b.pop_back();
         return b;
     },
     LoadImageErrorCode::INVALID_METADATA},
    {{"TrailingBytes"},
     [] {
         auto b = Image();
         b.push_back(0);
         return b;
     },
     LoadImageErrorCode::INVALID_METADATA},
    {{"NameRunsPastEnd"},
     [] {
         auto b = Image();
         // The low byte of the name length: 6 becomes 255, in an image of 34 bytes.
         b[8] = 0xff;
         return b;
     },
     LoadImageErrorCode::INVALID_METADATA},
    {{"HugeCount"},
     [] {
         // Without sections the count is the last field, so changing the last byte makes it
         // 0x7f000000, far above kMaxSections (4096) and with no section bytes behind it.
         MetadataImage image;
         image.assemblyName = "S";
         auto b = image.Write();
         b[b.size() - 1] = 0x7f; // the count's high byte
         return b;
     },
     LoadImageErrorCode::INVALID_METADATA},
    {{"EmptyName"},
     [] {
         // All lengths agree with the bytes here; the empty name alone is refused, with a code of
         // its own.
         MetadataImage image;
         return image.Write();
     },
     LoadImageErrorCode::HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY},
};

class MetadataImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(MetadataImageTest, ShapeIsChecked) {
    MetadataImage read;
    // The span views a temporary vector, which lives until the call has returned; `read` is looked
    // at only after OK.
    EXPECT_EQ(MetadataImage::CheckShape(GetParam().make(), &read), GetParam().expected);
    if (GetParam().expected == LoadImageErrorCode::OK) {
        EXPECT_EQ(read.assemblyName, "System");
        ASSERT_EQ(read.sections.size(), 1u);
        EXPECT_EQ(read.sections[0].kind, 7u);
        EXPECT_EQ(read.sections[0].bytes, (std::vector<std::uint8_t>{9, 8, 7, 6}));
    }
}

INSTANTIATE_TEST_SUITE_P(Images, MetadataImageTest, ::testing::ValuesIn(kImages), Vorex::Testing::CaseName{});

} // namespace
} // namespace Platform::CodeLoad
