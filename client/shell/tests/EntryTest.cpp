// The entry behaviour: start-up over a real built-in package to the game's StartGame (the patch-screen template
// and the code files answered by the recording loader, the code manifest, key and settings real), its failure
// paths, the API-level rule and the forwarding of frames and events to the game's delegates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "client/shell/CodeLoader.h"
#include "client/shell/VersionAOT.h"
#include "client/shell/components/DebugFileGUI.h"
#include "client/shell/entry/Main.h"
#include "client/shell/tests/CodeTestSupport.h"
#include "framework/asset/tests/RecordingLoader.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/Canvas.h"

namespace Vorex::Shell::Testing {
namespace {

namespace AT = Vorex::Testing::AssetTest;

// The scene's entry object: Main with its bar, canvas and two debug objects.
struct EntryScene {
    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<Main> main;
    std::shared_ptr<Platform::Slider> bar;
    std::shared_ptr<Platform::Canvas> canvas;
    std::vector<std::shared_ptr<Platform::SceneObject>> debugObjects;
};

class EntryTest : public CodePackageTest {
protected:
    void SetUp() override {
        CodePackageTest::SetUp();
        AT::FillLoaderBuilders(m_builders);
    }

    // The built-in package; the code's assets are answered by the recording loader. Nothing started.
    void BuildPackage(const std::vector<CB::CodePackageFile>& code, const std::vector<CB::PackageFile>& extra = {}) {
        for (const auto& file : code)
            if (file.asset)
                m_assets.push_back(file);
        WritePackage(code, "1", R"({"assetLoaderType":2})", false, extra);
    }

    EntryScene MakeEntry() {
        EntryScene scene;
        scene.object = Platform::SceneObject::Create("Main");
        auto barObject = Platform::SceneObject::Create("Slider");
        scene.bar = barObject->AddComponent<Platform::Slider>();
        scene.canvas = Platform::SceneObject::Create("Canvas")->AddComponent<Platform::Canvas>();
        scene.debugObjects = {Platform::SceneObject::Create("Debug1"), Platform::SceneObject::Create("Debug2")};
        scene.object->SetActive(false); // the scene's fields are set before the engine wakes the behaviour
        scene.main = scene.object->AddComponent<Main>();
        scene.main->slider = scene.bar;
        scene.main->canvas = scene.canvas;
        scene.main->DebugObjects = scene.debugObjects;
        scene.object->SetActive(true);
        return scene;
    }

    // Once the asset manager has built its loader: the template and the code files become its answers.
    void AnswerAssets() {
        auto loader = m_builders.Last();
        if (!loader || loader->completeAtOnce)
            return;
        loader->completeAtOnce = true;
        m_template = Platform::SceneObject::Create("ui_hotfix");
        if (m_withTemplate)
            loader->Add("tarselhotfixcontroller.prefab", std::make_shared<AT::TestAssetRef>(m_template, "prefab"));
        for (const auto& file : m_assets) {
            const std::string name = ResourceName(file.virtualPath);
            auto ref =
                std::make_shared<AT::TestAssetRef>(std::make_shared<Platform::TextAsset>(name, file.bytes), name);
            m_codeRefs.emplace(name, ref);
            loader->Add(name, ref);
        }
    }

    // Steps frames of `dt` until `condition` holds (at most `frames`).
    bool StepUntil(const std::function<bool()>& condition, int frames = 2000, float dt = 0.02f) {
        for (int i = 0; i < frames && !condition(); ++i) {
            m_engine->Step(dt);
            AnswerAssets();
        }
        return condition();
    }

    std::string Dump(const Platform::LogCapture& log) const {
        std::string text;
        for (const auto& line : m_lines.errors)
            text += "shell: " + line + "\n";
        for (const auto& entry : log.Entries())
            text += std::string(Platform::LogLevelName(entry.level)) + ": " + entry.message + "\n";
        return text;
    }

    AT::RecordedBuilders m_builders;
    std::vector<CB::CodePackageFile> m_assets;
    // The code files' answers, by resource name.
    std::map<std::string, std::shared_ptr<AT::TestAssetRef>> m_codeRefs;
    std::shared_ptr<Platform::SceneObject> m_template;
    bool m_withTemplate = true;
};

TEST_F(EntryTest, StartsTheFrameworkPlacesThePatchScreenAndStartsTheGame) {
    Platform::LogCapture log;
    BuildPackage(Original());
    auto scene = MakeEntry();
    EXPECT_EQ(Main::Instance, scene.main.get());
    EXPECT_TRUE(Log::disabledebuglog);
    std::vector<float> bar;
    ASSERT_TRUE(StepUntil([&] {
        if (scene.main->slider && scene.bar->value() > 0 && (bar.empty() || bar.back() != scene.bar->value()))
            bar.push_back(scene.bar->value());
        return static_cast<bool>(CodeLoader::Update);
    })) << Dump(log)
        << " bar " << scene.bar->value() << " inited " << Framework::Asset::AssetManager::IsInited() << " loader "
        << (m_builders.Last() ? m_builders.Last()->calls.size() : 0u);
    // 0.9 and 1 are set in the frame the template is placed, after which the bar is dropped.
    EXPECT_EQ(bar, (std::vector<float>{0.05f, 0.1f, 0.25f, 0.4f, 0.5f}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[scripts v1] scripts ready"));
    EXPECT_EQ(scene.bar->value(), 1.0f);
    EXPECT_EQ(scene.main->slider, nullptr);
    EXPECT_EQ(scene.main->canvas, nullptr);
    EXPECT_TRUE(Framework::VorexFramework::IsStarted());
    EXPECT_EQ(Platform::Screen::SleepTimeout(), Platform::Screen::NeverSleep);
    EXPECT_FALSE(VersionAOT::DEBUG_FILE_EXIST);
    for (const auto& object : scene.debugObjects)
        EXPECT_FALSE(object->ActiveSelf());
    // The patch screen is a child of the canvas, and the game started from the signed version 1 module.
    ASSERT_EQ(scene.canvas->GetSceneObject()->GetTransform()->ChildCount(), 1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[game v1] StartGame"));

    // Frames and events reach the game's delegates from now on.
    m_engine->Step(0.02f);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Info, "[game v1] update 1 dt 0.02"));
    m_engine->SetPause(true);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[game v1] pause true"));
    m_engine->RaiseDeepLink("vorex://open/42");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[game v1] deep link vorex://open/42"));
    EXPECT_FALSE(CodeLoader::GetTypes().empty());
    m_engine->Quit();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[game v1] quit"));
    EXPECT_TRUE(CodeLoader::GetTypes().empty());
}

// The entry's path through the start-up, and the client run's asset step after it (RunAssetSteps calls it either
// way): one loader, the after-clear hook registered once, the native layer's lines in the platform log.
TEST_F(EntryTest, TheStartUpRegistersEverythingOnce) {
    BuildPackage(Original());
    auto scene = MakeEntry();
    ASSERT_TRUE(StepUntil([] { return static_cast<bool>(CodeLoader::Update); }));
    ASSERT_EQ(m_builders.built.size(), 1u);
    ShellStartup::InitAssets();
    EXPECT_EQ(m_builders.built.size(), 1u);

    Platform::LogCapture log;
    VeRaze::QmDebug::LogError("native");
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  framework::Native::core::Format(VeRaze::DefaultDebug::kError, "native")));

    EXPECT_TRUE(AfterClearHookRuns());
    Core::FileSystem::OuterPackage::UnregistAfterClearOuterPackageFunc(
        Core::FileSystem::OuterPackage::AfterClearFunc::From(&Framework::Hotfix::ResVersionData::Delete));
    EXPECT_FALSE(AfterClearHookRuns());
}

// The code loading reads each code file once: one load through the asset manager, one reference kept.
TEST_F(EntryTest, EachCodeFileIsFetchedAndKeptOnce) {
    BuildPackage(Original());
    auto scene = MakeEntry();
    ASSERT_TRUE(StepUntil([] { return static_cast<bool>(CodeLoader::Update); }));
    const auto& calls = m_builders.Last()->calls;
    ASSERT_FALSE(m_codeRefs.empty());
    for (const auto& [name, ref] : m_codeRefs) {
        const auto loads = std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.starts_with("LoadAsset(" + name + ",");
        });
        EXPECT_EQ(loads, 1) << name;
        EXPECT_EQ(ref->RefCount(), 1) << name;
    }
}

TEST_F(EntryTest, AFailedFrameworkStartStopsTheStartUp) {
    // A folder where the launch must copy a file makes the copy step fail.
    Core::FileSystem::FileSystemSettingConfig settings;
    settings.InnerToOuterFileList = {{"Config/a.json", true}};
    BuildPackage(Original(), {{Core::FileSystem::FileSystemSetting::FileSystemSettingPath,
                               Vorex::Testing::ToBytes(Platform::JsonRecord::ToJson(settings))},
                              {"Config/a.json", Vorex::Testing::ToBytes("{}"), true, 0}});
    std::filesystem::create_directories(Path("persistent") + "/" + Core::FileSystem::OuterPackage::kOuterFolderName +
                                        "/Config/a.json/blocker");
    Platform::LogCapture log;
    auto scene = MakeEntry();
    for (int i = 0; i < 50; ++i)
        m_engine->Step(0.02f);
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Exception,
                          Core::FormatNumbered(ShellStartup::kStartFailed, {"COPY_FILE_INNER_TO_OUTER_ERROR"})));
    EXPECT_EQ(scene.bar->value(), 0.05f);
    EXPECT_FALSE(Framework::Asset::AssetManager::IsInited());
    EXPECT_EQ(scene.canvas->GetSceneObject()->GetTransform()->ChildCount(), 0);
}

TEST_F(EntryTest, AMissingPatchScreenIsLoggedAndNoUpdateRuns) {
    m_withTemplate = false;
    BuildPackage(Original());
    Platform::LogCapture log;
    auto scene = MakeEntry();
    // Main's own sinks send the shell log to the engine's.
    ASSERT_TRUE(StepUntil([&] { return log.HasContaining(Platform::LogLevel::Error, Main::kLoadHotfixUiFailed); }));
    for (int i = 0; i < 20; ++i)
        m_engine->Step(0.02f);
    EXPECT_EQ(scene.bar->value(), 0.9f);
    EXPECT_EQ(scene.canvas->GetSceneObject()->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Exception, Main::kHotfixControllerPrefab));
    EXPECT_FALSE(CodeLoader::Update);
}

TEST_F(EntryTest, DebugMarkerInThePackageKeepsTheDebugObjects) {
    BuildPackage(Original(), {{Main::kDebugFile, Vorex::Testing::ToBytes("1")}});
    auto scene = MakeEntry();
    ASSERT_TRUE(StepUntil([&] { return scene.bar->value() >= 0.5f; }));
    EXPECT_TRUE(VersionAOT::DEBUG_FILE_EXIST);
    EXPECT_TRUE(scene.object->GetComponent<DebugFileGUI>());
    for (const auto& object : scene.debugObjects)
        EXPECT_TRUE(object->ActiveSelf());
}

TEST_F(EntryTest, DebugMarkerInWritableStorageCountsOnlyInDevelopmentBuilds) {
    BuildPackage(Original());
    std::filesystem::create_directories(Path("persistent") + "/" + Core::FileSystem::OuterPackage::kOuterFolderName);
    std::ofstream(Path("persistent") + "/" + Core::FileSystem::OuterPackage::kOuterFolderName + "/" + Main::kDebugFile)
        << "1";
    auto scene = MakeEntry();
    ASSERT_TRUE(StepUntil([&] { return scene.bar->value() >= 0.5f; }));
    EXPECT_FALSE(VersionAOT::DEBUG_FILE_EXIST);
    EXPECT_FALSE(scene.object->GetComponent<DebugFileGUI>());
    Core::DevelopmentSetting::SetDevelopmentBuild(true);
    scene.main->CheckDebugFile();
    EXPECT_TRUE(VersionAOT::DEBUG_FILE_EXIST);
    Core::DevelopmentSetting::SetDevelopmentBuild(false);
}

struct ApiCase : Vorex::Testing::NamedCase {
    const char* description;
    bool read;
    int level;
    const char* logged;
};

const ApiCase kApiCases[] = {
    {{"Api30"}, "Android OS 11 / API-30 (RP1A.200720.012/G991BXXU3AUE1)", true, 30, nullptr},
    {{"Api25"}, "Android OS 7.1.1 / API-25 (NMF26F/4133)", true, 25, nullptr},
    {{"SpaceBeforeParenthesis"}, "Android OS 8 / API-26  (OPR6)", true, 26, nullptr},
    {{"NotAndroid"}, "Linux 6.1 64bit", false, -1, nullptr},
    {{"NoApiMarker"}, "Android OS 11 (RP1A)", false, -1, Main::kApiExtractFailed},
    {{"NoParenthesis"}, "Android OS 11 / API-30", false, -1, Main::kApiExtractFailed},
    {{"NotANumber"}, "Android OS 11 / API-thirty (RP1A)", false, -1, Main::kApiParseFailed},
};

class ApiLevelTest : public ShellTest, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(ApiLevelTest, ReadsTheLevelFromTheSystemDescription) {
    LogLines lines;
    lines.Install();
    Platform::SystemInfo::SetOperatingSystem(GetParam().description);
    int level = 0;
    EXPECT_EQ(Main::GetAndroidApiLevel(level), GetParam().read);
    EXPECT_EQ(level, GetParam().level);
    if (GetParam().logged) {
        ASSERT_EQ(lines.errors.size(), 1u);
        EXPECT_NE(lines.errors[0].find(GetParam().logged), std::string::npos);
    } else {
        EXPECT_TRUE(lines.errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ApiLevelTest, ::testing::ValuesIn(kApiCases), Vorex::Testing::CaseName{});

class EntryForwardingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
        m_object = Platform::SceneObject::Create("Main");
        m_main = m_object->AddComponent<Main>();
    }
    void TearDown() override {
        m_object.reset();
        m_main.reset();
        m_engine.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<Platform::Engine> m_engine;
    std::shared_ptr<Platform::SceneObject> m_object;
    std::shared_ptr<Main> m_main;
};

TEST_F(EntryForwardingTest, NativeMessagesThatAreNotJsonRaiseWithTheirText) {
    EXPECT_NO_THROW(m_main->ToVanto(""));
    try {
        m_main->ToVanto("not json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(Main::kToVantoNotJson) + "not json");
    }
}

TEST_F(EntryForwardingTest, EachCallbackReachesItsDelegate) {
    std::vector<std::string> seen;
    // Before the game installs anything, callbacks do nothing; quitting empties the (empty) table.
    m_main->Update();
    m_main->OnApplicationQuit();
    CodeLoader::Update = [&](float dt) { seen.push_back("update " + std::to_string(dt)); };
    CodeLoader::LateUpdate = [&](float step) { seen.push_back("late " + std::to_string(step)); };
    CodeLoader::FixedUpdate = [&] { seen.push_back("fixed"); };
    CodeLoader::OnApplicationFocus = [&](bool v) { seen.push_back(std::string("focus ") + (v ? "1" : "0")); };
    CodeLoader::OnApplicationPause = [&](bool v) { seen.push_back(std::string("pause ") + (v ? "1" : "0")); };
    CodeLoader::OnDeeplinkActivated = [&](const std::string& link) { seen.push_back("link " + link); };
    CodeLoader::OnApplicationQuit = [&] {
        seen.push_back("quit, types " + std::to_string(CodeLoader::GetTypes().size()));
    };
    CodeLoader::AddTypes({std::make_shared<Platform::CodeLoad::CodeType>("CodesMain", std::vector<VxCodeMethod>{})});
    Platform::Time::SetFixedDeltaTime(0.05f);
    m_engine->Step(0.25f);
    m_engine->SetFocus(false);
    m_engine->SetPause(true);
    m_engine->RaiseDeepLink("vorex://a");
    m_engine->Quit();
    // Fixed steps come first in a frame (how many is the engine's); the late update gets the fixed step.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "fixed");
    seen.erase(std::remove(seen.begin(), seen.end(), "fixed"), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"update 0.250000", "late 0.050000", "focus 0", "pause 1",
                                              "link vorex://a", "quit, types 0"}));
}

} // namespace
} // namespace Vorex::Shell::Testing
