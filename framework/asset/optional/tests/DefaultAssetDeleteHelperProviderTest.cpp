// The optional package helper's default provider over the asset manager: a bundle loader with subpackages whose
// subpackage side is the tests' recording loader (one optional tag "opt" without a record, "res" in it), a
// built-in package written by the content builder, and real files in the writable folder.
#include "framework/asset/optional/DefaultAssetDeleteHelperProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/asset/tests/AssetFixture.h"
#include "platform/testing/Files.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Framework::Asset::DefaultAssetDeleteHelperProvider;
using Framework::Asset::OptionalTagState;
using Framework::Asset::Subpackage::SubPackageOtherInfo;

// Gives each test a real built-in package and writable folder, with a recording loader in place of
// the subpackage side.
class DefaultAssetDeleteHelperProviderTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        // The package has to exist before InitPackages, and the loader is set up after both. Its
        // single file, Data/inner.txt, is what the built-in check is tested against.
        PackageDescription description;
        description.files.push_back({"Data/inner.txt", Bytes("in the package")});
        BuildPackage(description);
        InitPackages();
        loader = InitWith(AssetLoaderType::AssetBundle, true);
    }
    static DefaultAssetDeleteHelperProvider& Provider() { return DefaultAssetDeleteHelperProvider::Instance(); }
    // Counts exact matches in the loader's call record, so the text must include the parentheses,
    // as in "GetOptionalResFile2TagsDic()".
    std::size_t CallsOf(const std::string& call) const {
        return static_cast<std::size_t>(std::count(loader->calls.begin(), loader->calls.end(), call));
    }

    std::shared_ptr<RecordingLoader> loader;
};

// Covers both ways GetResFilesInTag can return null and tells them apart by the logged text, since
// the return value is the same.
TEST_F(DefaultAssetDeleteHelperProviderTest, AnswersFromTheAssetManagerAndLogsWhatItCannotAnswer) {
    EXPECT_EQ(Provider().GetAllOptionalTags(), (std::vector<std::string>{"opt"}));
    EXPECT_EQ(Provider().GetOptionalTagState("opt"), OptionalTagState::Complete);

    // "opt" is a known optional tag but has no record, so the tag info is null.
    EXPECT_FALSE(Provider().GetResFilesInTag("opt"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(DefaultAssetDeleteHelperProvider::kErrorPrefix) +
                                                       DefaultAssetDeleteHelperProvider::kTagInfoNullBegin + "opt" +
                                                       DefaultAssetDeleteHelperProvider::kTagInfoNullEnd));
    // "required" is not among the optional tags, so the other message is expected.
    EXPECT_FALSE(Provider().GetResFilesInTag("required"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(DefaultAssetDeleteHelperProvider::kErrorPrefix) +
                                                       DefaultAssetDeleteHelperProvider::kNotOptionalBegin +
                                                       "required" + DefaultAssetDeleteHelperProvider::kNotOptionalEnd));

    // A resource's tags, and its absence, are asked of the asset manager once.
    EXPECT_EQ(Provider().GetResFileTags("res"), (std::vector<std::string>{"opt"}));
    EXPECT_FALSE(Provider().GetResFileTags("absent"));
    EXPECT_EQ(Provider().GetResFileTags("res"), (std::vector<std::string>{"opt"}));
    EXPECT_FALSE(Provider().GetResFileTags("absent"));
    // Four queries over two names: the first "res" and the first "absent" each ask the loader, and
    // the repeats are answered from the provider's map. A count of 3 would mean that the missing
    // name was not remembered.
    EXPECT_EQ(CallsOf("GetOptionalResFile2TagsDic()"), 2u);
}

// Checks the answers that decide whether a file is spared, then a real deletion on disk.
TEST_F(DefaultAssetDeleteHelperProviderTest, SparesBuiltInFilesAndDeletesOnlyWhatExists) {
    SubPackageOtherInfo inner("Data/inner.txt", 0, 1, "chunk", 0);
    SubPackageOtherInfo outer("Data/outer.txt", 0, 1, "chunk", 0);
    EXPECT_TRUE(Provider().IsInInner(inner));
    // The outer file is in no package, so only the name written into the built-in one counts as
    // inner.
    EXPECT_FALSE(Provider().IsInInner(outer));
    EXPECT_FALSE(Provider().IsInCache(inner)) << "only bundles are cached";

    // Outer gives the path in the writable folder; the file is written first so that its removal
    // can be seen.
    const std::string path = Outer("Data/outer.txt");
    WriteFile(path, "downloaded");
    Provider().Delete(path);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The second call runs on the path just removed, so it meets a missing file.
    EXPECT_NO_THROW(Provider().Delete(path)) << "a missing file is nothing to do";
}

} // namespace
} // namespace Vorex::Testing::AssetTest
