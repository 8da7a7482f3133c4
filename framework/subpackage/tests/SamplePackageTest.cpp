// The sample package that the build writes: its later-delivered bundles are listed by the subpackage
// catalogues, absent from the package, and their bytes lie in the chunk files beside it.
#include <gtest/gtest.h>

#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "framework/subpackage/tests/SubpackageFixture.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Vorex::Framework::Asset::Subpackage::SubPackageBundleInfo;
using Vorex::Framework::Asset::Subpackage::SubPackageBundleInfoContainer;
using Vorex::Framework::Asset::Subpackage::SubPackageOptionalTagInfoContainer;

// Adds nothing to the shared fixture except a suite name. The test follows one bundle from each
// catalogue: it looks the record up, checks that its file is absent from the package, then reads
// the record's byte range from the chunk file and compares checksums.
class SampleSubpackageTest : public SubpackageFixture {};

TEST_F(SampleSubpackageTest, LaterBundlesLieInTheChunksAndNotInThePackage) {
    Configure(VOREX_SAMPLE_PACKAGE);
    InitPackages();
    const auto required = SubPackageBundleInfoContainer::LoadSubPackageInfo("");
    std::shared_ptr<SubPackageBundleInfo> extra;
    ASSERT_TRUE(required->TryGetBundleInfo("extra", extra));
    EXPECT_EQ(*extra->Tags, std::vector<std::string>{"base"});
    const auto optional = SubPackageOptionalTagInfoContainer::LoadSubPackageOptionalTagInfoContainer("");
    std::shared_ptr<SubPackageBundleInfo> hero;
    ASSERT_TRUE(optional->TryGetOptionalBundleInfo("hero", hero));

    for (const auto& record : {std::static_pointer_cast<SubPackageBundleInfo>(extra), hero}) {
        EXPECT_FALSE(Vorex::Core::FileSystem::VFileSystem::ExistsFile(std::string(kBundleFolder) + record->ResName))
            << record->ResName << " is delivered later";
        const auto chunk =
            Platform::FileSystem::ReadAllBytes(std::string(VOREX_SAMPLE_CHUNKS) + "/" + record->ChunkFile);
        // ChunkTo is the position of the last byte, so the file must hold at least ChunkTo + 1
        // bytes. The value is widened before the addition, and the assert stops the test before
        // the iterators below could pass the end.
        ASSERT_GE(chunk.size(), std::size_t{record->ChunkTo} + 1) << record->ResName;
        const std::vector<std::uint8_t> bytes(chunk.begin() + record->ChunkFrom, chunk.begin() + record->ChunkTo + 1);
        EXPECT_EQ(CB::SubpackageBuilder::Crc32(bytes), record->Crc32) << record->ResName;
    }
    // The counterpart to the absences above: it shows that the folder prefix is right.
    EXPECT_TRUE(Vorex::Core::FileSystem::VFileSystem::ExistsFile(std::string(kBundleFolder) + "ui"));
}

} // namespace
