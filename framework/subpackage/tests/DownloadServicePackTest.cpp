// The download service with fast-follow packs installed: what the packs hold is moved in, not downloaded, and
// only what arrived whole is taken as present.
#include <gtest/gtest.h>

#include <set>

// The service's headers first: some name the core as "Core::", which the app-bundle setting's namespace
// (Vorex::Framework::Core) would capture if it were declared before them.
#include "framework/subpackage/tests/DownloadServiceFixture.h"

#include "framework/core/device/AndroidJNIUtil.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/tests/AABAssetPackInfoWriter.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AssetPackHostClasses.h"

namespace {

using namespace Vorex::Testing;
using namespace Vorex::Testing::SubpackageTest;
using Vorex::Framework::Core::AAB::AABRuntimeSetting;

class DownloadServicePackTest : public DownloadServiceFixture {};

TEST_F(DownloadServicePackTest, PackFilesAreMovedInAndOnlyTheRestIsDownloaded) {
    CB::SubpackageBuildDescription game;
    game.resources = Resources("base_", 4, 6000, "base");
    game.resources.push_back({"Data/a.txt", RandomBytes(3000, 5), false, {"base"}});
    game.resources.push_back({"Data/b.txt", RandomBytes(2000, 6), false, {"base"}});
    const std::set<std::string> inPack{"base_0", "base_1", "Data/a.txt"};

    // The pack holds three of the files; one of them is damaged and must come from the server instead.
    TempFolder packRoot;
    std::uint64_t packBytes = 0;
    for (const auto& r : game.resources) {
        if (!inPack.count(r.name))
            continue;
        const std::string path =
            packRoot.Path() + "/assets/" + (r.isBundle ? std::string(kBundleFolder) + r.name : r.name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto bytes = r.bytes;
        if (r.name == "base_1")
            bytes[0] ^= 0xFF;
        Platform::FileSystem::WriteAllBytes(path, bytes);
        packBytes += bytes.size();
    }
    built = CB::SubpackageBuilder::Build(game);
    CB::SubpackageBuilder::WriteChunks(built, www.Path());
    const std::string settings = R"({"OpenFastFollowMode":true,"FastFollowAssetPackCount":1})";
    StartWith(built, {{AABRuntimeSetting::AABRuntimeSettingsVirtualPath, TextBytes(settings)},
                      {AABRuntimeSetting::AABAssetPackInfoFBVirtualPath,
                       WriteAABAssetPackInfo({{"fast_follow_0",
                                               {{AABRuntimeSetting::NORMAL_ASSET_LEVEL,
                                                 {inPack.begin(), inPack.end()},
                                                 static_cast<std::int64_t>(packBytes)}}}})}});
    Platform::AssetPackHostClasses::SetPackLocation("fast_follow_0", packRoot.Path(), packRoot.Path() + "/assets");
    using Vorex::Framework::Asset::Subpackage::Bridge::AndroidJNIUtilBridge;
    AndroidJNIUtilBridge::SetAttachCurrentThread([] { Vorex::Core::AndroidJNIUtil::AttachCurrentThread(); });
    AndroidJNIUtilBridge::SetDetachCurrentThread([] { Vorex::Core::AndroidJNIUtil::DetachCurrentThread(); });

    auto s = MakeService();
    s->DownloadSubpackage(4, Recorder(), -1, false, {"base"});
    ASSERT_TRUE(StepUntilState(SubState::Idle));
    ExpectAllInPlace(game);
    bool extracting = false;
    for (const auto& r : Reports())
        extracting = extracting || r.state == SubState::Extracting;
    EXPECT_TRUE(extracting);
    // The damaged one stays in the pack; everything but the two good pack files came from the server.
    EXPECT_TRUE(Platform::FileSystem::Exists(packRoot.Path() + "/assets/" + kBundleFolder + "base_1"));
    std::set<std::string> downloaded;
    for (const auto& r : game.resources)
        if (r.name != "base_0" && r.name != "Data/a.txt")
            downloaded.insert(r.name);
    std::uint64_t expected = 0;
    for (const auto& r : game.resources)
        if (downloaded.count(r.name))
            expected += r.bytes.size();
    EXPECT_EQ(RangeBytesRequested(), expected);
    EXPECT_EQ(Platform::AndroidJNI::TotalAttaches(), Platform::AndroidJNI::TotalDetaches());
}

} // namespace
