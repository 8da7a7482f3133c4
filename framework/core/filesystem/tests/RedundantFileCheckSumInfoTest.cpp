// The checksum record as the content builder writes it and the file system reads it: the builder's digests
// must be the runtime's own, character for character, or every built-in file counts as changed.
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/core/crypto/MD5Util.h"
#include "tools/content-builder/CheckSumRecordWriter.h"

using Vorex::Core::FileSystem::RedundantFileCheckSumInfo;
using Vorex::Tools::ContentBuilder::CheckSumEntry;
using Vorex::Tools::ContentBuilder::CheckSumRecordWriter;

TEST(RedundantFileCheckSumInfoTest, BuilderRecordReadsBackWithTheRuntimeDigests) {
    std::vector<std::uint8_t> large(200'000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
    const std::vector<CheckSumEntry> entries = {
        {"VorexSetting/empty.json", {}, false},
        {"sample/abc.txt", {'a', 'b', 'c'}, false},
        {"Bundles/Android/large.bundle", large, true},
    };
    auto info = RedundantFileCheckSumInfo::FromFB(CheckSumRecordWriter::Write(entries));

    ASSERT_EQ(info.InfoDic().size(), entries.size());
    std::string sum;
    // RFC 1321 vectors, lower-case hex as the runtime compares them.
    ASSERT_TRUE(info.TryGetCheckSum("VorexSetting/empty.json", sum));
    EXPECT_EQ(sum, "d41d8cd98f00b204e9800998ecf8427e");
    ASSERT_TRUE(info.TryGetCheckSum("sample/abc.txt", sum));
    EXPECT_EQ(sum, "900150983cd24fb0d6963f7d28e17f72");
    for (const auto& entry : entries) {
        ASSERT_TRUE(info.TryGetCheckSum(entry.relativePath, sum)) << entry.relativePath;
        EXPECT_EQ(sum, Vorex::MD5Util::GetMD5FromBytes(entry.bytes)) << entry.relativePath;
    }
    EXPECT_EQ(info.SubPackageFiles(), (std::unordered_set<std::string>{"Bundles/Android/large.bundle"}));
}
