// The shell helpers: tree searches, platform folders and paths, the version comparison, a file's MD5 against
// md5sum, the stored flag, the block copy, the desktop command runner, and the frame-rate overlay.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "client/shell/components/DebugFileGUI.h"
#include "client/shell/desktop/Win32API.h"
#include "client/shell/helpers/UStaticFuncs.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/imgui/GUI.h"

namespace {

using namespace std::chrono_literals;
using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Platform::SceneObject;

class ShellHelpersTest : public ShellTest {
protected:
    void StartEngine(Platform::RuntimePlatform platform = Platform::RuntimePlatform::Android) {
        engine.reset();
        Platform::EngineOptions options;
        options.app.platform = platform;
        options.app.dataPath = "/data/app/base.apk";
        options.app.persistentDataPath = folder.Path();
        engine = std::make_unique<Platform::Engine>(options);
    }
    void TearDown() override {
        engine.reset();
        ShellTest::TearDown();
    }
    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
};

TEST_F(ShellHelpersTest, VersionIsSmallPartByPart) {
    struct Case {
        const char* local;
        const char* remote;
        bool smaller;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3", false}, {"1.2", "1.2.1", true}, {"1.3", "1.2.9", false}, {"1.2", "1.2.0", true},
        {"1.2", "1.10", true},     {"01", "1", false},     {"1.2.0", "1.2", false}, {"", "", false},
        {"1..2", "1..3", true},    {"2.0", "10.0", true},  {"1.9", "1.10", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UStaticFuncs::VersionIsSmall(c.local, c.remote), c.smaller) << c.local << " vs " << c.remote;
    EXPECT_THROW(UStaticFuncs::VersionIsSmall("1.a", "1.2"), std::invalid_argument);
    EXPECT_THROW(UStaticFuncs::VersionIsSmall("1.2", "1.2x"), std::invalid_argument);
    EXPECT_THROW(UStaticFuncs::VersionIsSmall("1.99999999999", "1.2"), std::out_of_range);
    EXPECT_FALSE(UStaticFuncs::VersionIsSmall("x.1", "x.1")); // equal parts are never parsed
}

TEST_F(ShellHelpersTest, TreeSearchesPreferDirectChildrenAndWalkInPreOrder) {
    StartEngine();
    auto root = SceneObject::Create("Root");
    auto a = SceneObject::Create("A");
    auto deepTarget = SceneObject::Create("Target");
    auto b = SceneObject::Create("B");
    auto directTarget = SceneObject::Create("Target");
    a->GetTransform()->SetParent(root->GetTransform());
    deepTarget->GetTransform()->SetParent(a->GetTransform());
    b->GetTransform()->SetParent(root->GetTransform());
    directTarget->GetTransform()->SetParent(root->GetTransform());
    auto deeper = SceneObject::Create("Target");
    deeper->GetTransform()->SetParent(deepTarget->GetTransform());

    EXPECT_EQ(UStaticFuncs::FindChild(*root->GetTransform(), "Target"), directTarget->GetTransform());
    EXPECT_EQ(UStaticFuncs::FindChild(*a->GetTransform(), "Target"), deepTarget->GetTransform());
    EXPECT_EQ(UStaticFuncs::FindChild(*root->GetTransform(), "None"), nullptr);
    const auto all = UStaticFuncs::FindAllChild(*root->GetTransform(), "Target");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], deepTarget->GetTransform());
    EXPECT_EQ(all[1], deeper->GetTransform());
    EXPECT_EQ(all[2], directTarget->GetTransform());
    EXPECT_TRUE(UStaticFuncs::FindAllChild(*b->GetTransform(), "Target").empty());
    EXPECT_EQ(UStaticFuncs::FindChildComponent<Platform::Transform>(*root->GetTransform(), "B"), b->GetTransform());
    EXPECT_EQ(UStaticFuncs::FindChildComponent<Platform::Transform>(*root->GetTransform(), "C"), nullptr);
}

TEST_F(ShellHelpersTest, PlatformFoldersAndPaths) {
    using P = Platform::RuntimePlatform;
    struct Case {
        P platform;
        const char* folder;
    };
    const Case cases[] = {{P::Android, "Android"},       {P::IPhonePlayer, "IOS"},     {P::WindowsPlayer, "Windows"},
                          {P::WindowsEditor, "Windows"}, {P::LinuxPlayer, "Platform"}, {P::OSXPlayer, "Platform"}};
    for (const Case& c : cases) {
        StartEngine(c.platform);
        EXPECT_EQ(UStaticFuncs::GetPlatformFolder(), c.folder);
    }
    StartEngine(P::Android);
    EXPECT_EQ(UStaticFuncs::GetStreamAssetPath(), "jar:file:///data/app/base.apk!/assets/");
    EXPECT_EQ(UStaticFuncs::ConfigSaveDir(), folder.Path() + "/Android/");
    StartEngine(P::WindowsPlayer);
    EXPECT_EQ(UStaticFuncs::ConfigSaveDir(), "/data/AB/Windows/");
    StartEngine(P::WindowsEditor);
    EXPECT_EQ(UStaticFuncs::ConfigSaveDir(), "/data/app/AB/RemoteResources/");
}

TEST_F(ShellHelpersTest, FileMd5MatchesMd5sumAndFailsWithItsMessage) {
    const std::string file = folder / "data.bin";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out.put(static_cast<char>(i * 31 % 251));
    }
    std::array<char, 128> line{};
    FILE* pipe = ::popen(("md5sum '" + file + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(std::fgets(line.data(), line.size(), pipe), nullptr);
    ::pclose(pipe);
    EXPECT_EQ(UStaticFuncs::GetMD5HashFromFile(file), std::string(line.data(), 32));
    try {
        UStaticFuncs::GetMD5HashFromFile(folder / "missing.bin");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(UStaticFuncs::kMd5Failed, 0), 0u) << e.what();
    }
}

TEST_F(ShellHelpersTest, StoredFlagBlockCopyAndTheDesktopCommandRunner) {
    StartEngine();
    EXPECT_FALSE(PlatformHelper::ShowEntityParams()); // never stored
    PlatformHelper::SetShowEntityParams(true);
    EXPECT_EQ(Platform::PlayerPrefs::GetInt(PlatformHelper::kShowEntityParamsKey, -1), 1);
    EXPECT_TRUE(PlatformHelper::ShowEntityParams());
    Platform::PlayerPrefs::SetInt(PlatformHelper::kShowEntityParamsKey, 2);
    EXPECT_FALSE(PlatformHelper::ShowEntityParams());
    PlatformHelper::SetShowEntityParams(false);
    EXPECT_EQ(Platform::PlayerPrefs::GetInt(PlatformHelper::kShowEntityParamsKey, -1), 0);

    const std::array<std::int32_t, 2> src{0x04030201, 0x08070605};
    std::array<std::uint8_t, 8> dst{};
    TarselWrapper::BlockCopy(std::span<const std::int32_t>(src), 2, std::span<std::uint8_t>(dst), 1, 4);
    EXPECT_EQ(dst, (std::array<std::uint8_t, 8>{0, 3, 4, 5, 6, 0, 0, 0}));
    EXPECT_THROW(TarselWrapper::BlockCopy(std::span<const std::int32_t>(src), 6, std::span<std::uint8_t>(dst), 0, 3),
                 std::out_of_range);
    EXPECT_THROW(TarselWrapper::BlockCopy(std::span<const std::int32_t>(src), 0, std::span<std::uint8_t>(dst), 6, 3),
                 std::out_of_range);
    EXPECT_EQ(dst, (std::array<std::uint8_t, 8>{0, 3, 4, 5, 6, 0, 0, 0})); // nothing copied

    EXPECT_THROW(UStaticFuncs::RunCmd("echo hi"), PlatformNotAvailableError);
}

TEST_F(ShellHelpersTest, FrameRateOverlayCountsPerWallClockSecondAndDrawsItsLabel) {
    At(Utc(2024, 1, 31, 9, 0, 0, 500));
    StartEngine();
    auto overlay = SceneObject::Create("Debug")->AddComponent<DebugFileGUI>();
    engine->Step(0.1f); // starts second 0: publishes the empty count "0"
    EXPECT_EQ(overlay->second, 0);
    EXPECT_EQ(overlay->sfps, "0");
    for (int i = 0; i < 3; ++i)
        engine->Step(0.1f);
    EXPECT_EQ(overlay->fps, 3);
    Platform::DeviceClock::AdvanceUtc(1s);
    engine->Step(0.1f); // the frame that starts a second is not counted
    EXPECT_EQ(overlay->sfps, "3");
    EXPECT_EQ(overlay->fps, 0);
    EXPECT_EQ(overlay->second, 1);

    const Platform::GUIDrawCommand* label = nullptr;
    for (const auto& command : Platform::GUI::DrawCommands())
        if (command.kind == Platform::GUIDrawKind::Label)
            label = &command;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "3");
    EXPECT_FLOAT_EQ(label->rect.x, 50);
    EXPECT_FLOAT_EQ(label->rect.y, 50);
    EXPECT_FLOAT_EQ(label->rect.width, 200);
    EXPECT_FLOAT_EQ(label->rect.height, 60);
    EXPECT_EQ(label->style.fontSize, 28);
    EXPECT_FLOAT_EQ(label->style.normal.textColor.r, 1);
    EXPECT_FLOAT_EQ(label->style.normal.textColor.g, 0);
    EXPECT_FLOAT_EQ(label->style.normal.textColor.a, 1);
}

} // namespace
