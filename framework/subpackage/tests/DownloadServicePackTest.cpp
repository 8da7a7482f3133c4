// The download service with fast-follow packs installed: what the packs hold is moved in, not downloaded, and
// only what arrived whole is taken as present.
#include <gtest/gtest.h>

#include <set>

#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/tests/DownloadServiceFixture.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AssetPackHostClasses.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::SubpackageTest;
using Vorex::Core::Service::Http::ErrorType;
using Vorex::Framework::Core::AAB::AABRuntimeSetting;

// A game of six files, three of them in an installed fast-follow pack, one of those three damaged there.
class DownloadServicePackTest : public DownloadServiceFixture {
protected:
    void SetUp() override {
        DownloadServiceFixture::SetUp();
        // The sizes step by 17 bytes, 6000, 6017, 6034 and 6051, so a byte total in the tests
        // tells which of the four files were fetched.
        game.resources = Resources("base_", 4, 6000, "base");
        game.resources.push_back({"Data/a.txt", RandomBytes(3000, 5), false, {"base"}});
        game.resources.push_back({"Data/b.txt", RandomBytes(2000, 6), false, {"base"}});
        std::uint64_t packBytes = 0;
        for (const auto& r : game.resources) {
            // The names in inPack decide which files get a copy in the pack; base_2, base_3 and
            // Data/b.txt exist on the server alone.
            if (!inPack.count(r.name))
                continue;
            const std::string path = PackPath(r.name, r.isBundle);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            auto bytes = r.bytes;
            // Flipping the first byte leaves the length at 6017, so a check of the size alone
            // would accept this copy. The change is made on a copy of the bytes, and game keeps
            // the good ones.
            if (r.name == kDamaged)
                bytes[0] ^= 0xFF;
            Platform::FileSystem::WriteAllBytes(path, bytes);
            packBytes += bytes.size();
        }
        // Publish is not used here because StartWith also needs the two pack settings files. The
        // chunks are built from game, so the server holds good bytes for the damaged file too.
        built = CB::SubpackageBuilder::Build(game);
        CB::SubpackageBuilder::WriteChunks(built, www.Path());
        const std::string settings = R"({"OpenFastFollowMode":true,"FastFollowAssetPackCount":1})";
        // The pack info lists all three names, the damaged one included, with their summed size:
        // 6000 + 6017 + 3000 = 15017 bytes.
        StartWith(built, {{AABRuntimeSetting::AABRuntimeSettingsVirtualPath, TextBytes(settings)},
                          {AABRuntimeSetting::AABAssetPackInfoFBVirtualPath,
                           WriteAABAssetPackInfo({{"fast_follow_0",
                                                   {{AABRuntimeSetting::NORMAL_ASSET_LEVEL,
                                                     {inPack.begin(), inPack.end()},
                                                     static_cast<std::int64_t>(packBytes)}}}})}});
        // The pack name must match the one in the pack info above, and the assets folder must
        // match the one PackPath builds.
        Platform::AssetPackHostClasses::SetPackLocation("fast_follow_0", packRoot.Path(), packRoot.Path() + "/assets");
        using Vorex::Framework::Asset::Subpackage::Bridge::AndroidJNIUtilBridge;
        // FillServiceBridges leaves these two bridges unset. Routing them to the core functions
        // lets the attach and detach totals be compared after a batch.
        AndroidJNIUtilBridge::SetAttachCurrentThread([] { Vorex::Core::AndroidJNIUtil::AttachCurrentThread(); });
        AndroidJNIUtilBridge::SetDetachCurrentThread([] { Vorex::Core::AndroidJNIUtil::DetachCurrentThread(); });
    }

    std::string PackPath(const std::string& name, bool isBundle) const {
        return packRoot.Path() + "/assets/" + (isBundle ? std::string(kBundleFolder) + name : name);
    }
    // A name that is not in game adds nothing, so a misspelt one lowers the expected sum without
    // an error.
    std::uint64_t SizeOf(const std::set<std::string>& names) const {
        std::uint64_t n = 0;
        for (const auto& r : game.resources)
            if (names.count(r.name))
                n += r.bytes.size();
        return n;
    }
    // The reference points into game.resources and holds only while that list is unchanged.
    const std::vector<std::uint8_t>& BytesOf(const std::string& name) const {
        for (const auto& r : game.resources)
            if (r.name == name)
                return r.bytes;
        throw std::runtime_error("no resource " + name);
    }

    // Must also be in inPack, or SetUp damages nothing, and must name a bundle, since the tests
    // look for it under the bundle folder.
    static constexpr const char* kDamaged = "base_1";
    const std::set<std::string> inPack{"base_0", "base_1", "Data/a.txt"};
    CB::SubpackageBuildDescription game;
    TempFolder packRoot;
};

TEST_F(DownloadServicePackTest, PackFilesAreMovedInAndOnlyTheRestIsDownloaded) {
    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(game);
    // Extraction is a passing state, gone by the time the service is idle, so it is looked for in
    // the recorded reports.
    bool extracting = false;
    for (const auto& r : Reports())
        extracting = extracting || r.state == SubState::Extracting;
    EXPECT_TRUE(extracting);
    // The damaged one stays in the pack; everything but the two good pack files came from the server.
    EXPECT_TRUE(Platform::FileSystem::Exists(PackPath(kDamaged, true)));
    // 6017 + 6034 + 6051 + 2000 = 20102 bytes. Equality also rules out a file being requested
    // twice.
    EXPECT_EQ(RangeBytesRequested(), SizeOf({"base_1", "base_2", "base_3", "Data/b.txt"}));
    EXPECT_EQ(Platform::AndroidJNI::TotalAttaches(), Platform::AndroidJNI::TotalDetaches());
}

TEST_F(DownloadServicePackTest, AnUrgentFileOfAPackIsMovedInAndADamagedOneIsDownloaded) {
    auto s = MakeService();
    std::vector<std::pair<std::string, ErrorType>> answers;
    auto answer = [&](const std::string& name, ErrorType e) {
        std::lock_guard lock(mutex);
        answers.emplace_back(name, e);
    };
    // Takes the same lock as the callback, so answers may be added from another thread while the
    // test steps frames.
    auto answered = [&](std::size_t n) {
        std::lock_guard lock(mutex);
        return answers.size() >= n;
    };
    s->AddUrgentResDownloadTask("base_0", answer);
    ASSERT_TRUE(StepUntil([&] { return answered(1); }));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath("base_0")), BytesOf("base_0"));
    // The file was moved, not copied: nothing stays behind in the pack.
    EXPECT_FALSE(Platform::FileSystem::Exists(PackPath("base_0", true)));
    EXPECT_EQ(RangeBytesRequested(), 0u);

    s->AddUrgentResDownloadTask(kDamaged, answer); // the pack's copy fails its check: the server's is taken
    ASSERT_TRUE(StepUntil([&] { return answered(2); }));
    // The failed pack copy is not reported to the caller, who gets one answer without an error.
    // Waiting for the first answer before the second request fixes the order compared here.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, ErrorType>>{{"base_0", ErrorType::None},
                                                                       {kDamaged, ErrorType::None}}));
    EXPECT_EQ(Platform::FileSystem::ReadAllBytes(BundlePath(kDamaged)), BytesOf(kDamaged));
    // The server's log was not cleared in between, so this total of 6017 covers both requests.
    EXPECT_EQ(RangeBytesRequested(), SizeOf({kDamaged}));
}

} // namespace
