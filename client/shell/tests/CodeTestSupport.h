// Shared fixtures of the shell's code-loading and patch-screen tests: a real built-in package written by the
// content builder with the sample game's code packaged and signed by a throwaway key made here with openssl, an
// engine over it with the framework started and the resources loader in place, and the patch-screen template (a
// facade naming its widgets) with the controller on it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/ShellStartup.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "client/ui/controls/CButton.h"
#include "client/ui/panels/UIFacade.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/core/crypto/SignatureUtil.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/CodeModules.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/FileSystem.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "tools/content-builder/CodePackager.h"
#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Shell::Testing {

namespace CB = Vorex::Tools::ContentBuilder;

inline std::vector<std::uint8_t> SampleModule(const std::string& version, const std::string& name) {
    return Platform::FileSystem::ReadAllBytes(std::string(VOREX_SAMPLE_CODE_DIR) + "/v" + version + "/" + name + ".so");
}

// The patch-screen template's widgets, found through the facade as the controller finds them.
struct PatchScreen {
    std::shared_ptr<Platform::SceneObject> root;
    std::shared_ptr<TarselHotfixController> controller;
    std::shared_ptr<Platform::Slider> bar;
    std::shared_ptr<Platform::Text> progress, state, title, content, version1, version2, redLabel, greenLabel;
    std::shared_ptr<Platform::SceneObject> tip;
    std::shared_ptr<Tarsel::UI::CButton> red, green;

    bool TipShown() const { return tip->ActiveSelf(); }
    bool GreenShown() const { return green->GetSceneObject()->ActiveSelf(); }
};

// The template: a facade on the root naming one child per widget. With `start`, the controller starts (and runs
// the update) on the next frame; without, it stays disabled and a test drives it.
inline PatchScreen MakePatchScreen(bool start) {
    PatchScreen screen;
    screen.root = Platform::SceneObject::Create("TarselHotfixController");
    auto facade = screen.root->AddComponent<Client::UI::UIFacade>();
    auto name = [&](Client::UI::ElementType type, const char* elementName,
                    std::shared_ptr<Platform::Object> reference) {
        Framework::UI::UIElement element;
        element.type = type;
        element.name = elementName;
        element.reference = std::move(reference);
        facade->uiElements->push_back(std::move(element));
    };
    auto child = [&](const char* name) {
        auto object = Platform::SceneObject::Create(name);
        object->GetTransform()->SetParent(screen.root->GetTransform(), false);
        return object;
    };
    auto text = [&](const char* name_, std::shared_ptr<Platform::Text>& out,
                    std::shared_ptr<Platform::SceneObject> parent = nullptr) {
        auto object = child(name_);
        if (parent)
            object->GetTransform()->SetParent(parent->GetTransform(), false);
        out = object->AddComponent<Platform::Text>();
        name(Client::UI::ElementType::Text, name_, out);
    };
    text(TarselHotfixController::kTextLeftTop1, screen.version1);
    text(TarselHotfixController::kTextLeftTop2, screen.version2);
    text(TarselHotfixController::kTextProgress, screen.progress);
    text(TarselHotfixController::kTextState, screen.state);
    screen.bar = child(TarselHotfixController::kSliderText2)->AddComponent<Platform::Slider>();
    name(Client::UI::ElementType::Slider, TarselHotfixController::kSliderText2, screen.bar);
    screen.tip = child(TarselHotfixController::kUiTip2);
    name(Client::UI::ElementType::Transform, TarselHotfixController::kUiTip2, screen.tip->GetTransform());
    screen.tip->SetActive(false);
    text(TarselHotfixController::kTextTitle, screen.title, screen.tip);
    text(TarselHotfixController::kTextContent, screen.content, screen.tip);
    auto button = [&](const char* name_, std::shared_ptr<Tarsel::UI::CButton>& out,
                      std::shared_ptr<Platform::Text>& label) {
        auto object = child(name_);
        object->GetTransform()->SetParent(screen.tip->GetTransform(), false);
        out = object->AddComponent<Tarsel::UI::CButton>();
        auto labelObject = Platform::SceneObject::Create("Label");
        labelObject->GetTransform()->SetParent(object->GetTransform(), false);
        label = labelObject->AddComponent<Platform::Text>();
        name(Client::UI::ElementType::CButton, name_, out);
    };
    button(TarselHotfixController::kBtnRed, screen.red, screen.redLabel);
    button(TarselHotfixController::kBtnGreen, screen.green, screen.greenLabel);
    screen.controller = screen.root->AddComponent<TarselHotfixController>();
    if (!start)
        screen.controller->SetEnabled(false);
    return screen;
}

class CodePackageTest : public ShellTest {
public:
    static constexpr const char* kDllKey = "test-dll-key";

    void TearDown() override {
        m_engine.reset();
        ShellTest::TearDown();
    }

    std::string Path(const std::string& name) const { return m_dir / name; }

    // A fresh Ed25519 private key (PEM) made by openssl.
    std::string MakeKey(const std::string& name) const {
        const std::string command = "openssl genpkey -algorithm ed25519 -out " + Path(name) + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const auto bytes = Platform::FileSystem::ReadAllBytes(Path(name));
        return {bytes.begin(), bytes.end()};
    }

    CB::CodePackageDescription Description(const std::string& version = "1", const std::string& moduleVersion = "1") {
        if (m_key.empty())
            m_key = MakeKey("signing.pem");
        CB::CodePackageDescription description;
        description.resourceVersion = version;
        description.dllEncryptKey = kDllKey;
        description.modules = {{"Scripts", SampleModule(moduleVersion, "Scripts")},
                               {"Codes", SampleModule(moduleVersion, "Codes")}};
        description.aotModules = {"mscorlib", "System"};
        description.privateKeyPem = m_key;
        return description;
    }

    // The sample package of this test's key, packaged once.
    std::vector<CB::CodePackageFile> Original() {
        if (m_original.empty())
            m_original = CB::CodePackager::Package(Description());
        return m_original;
    }
    // Another key, made once.
    const std::string& OtherKey() {
        if (m_otherKey.empty())
            m_otherKey = MakeKey("other.pem");
        return m_otherKey;
    }
    CB::CodePackageDescription DescriptionFor(const std::string& key) {
        auto description = Description();
        description.privateKeyPem = key;
        return description;
    }
    // Replaces manifest and signature by `manifest` signed with this test's key.
    void Resign(std::vector<CB::CodePackageFile>& files, const Platform::CodeLoad::CodeManifest& manifest) {
        const auto bytes = Vorex::Testing::ToBytes(manifest.ToJson());
        FileOf(files, Platform::CodeLoad::CodeManifest::kManifestFile).bytes = bytes;
        FileOf(files, Platform::CodeLoad::CodeManifest::kSignatureFile).bytes =
            *Core::SignatureUtil::SignEd25519(bytes, m_key);
    }

    static CB::CodePackageFile& FileOf(std::vector<CB::CodePackageFile>& files, const std::string& path) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.virtualPath == path; });
        if (it == files.end())
            throw std::logic_error("no packaged file " + path);
        return *it;
    }

    // The resources folder's name of a code asset: its lower-cased file name (the asset manager's key rule).
    static std::string ResourceName(const std::string& virtualPath) {
        std::string name = virtualPath.substr(virtualPath.find_last_of('/') + 1);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name;
    }

    // Writes the built-in package (the code's settings side, its assets into the resources folder unless
    // `withAssets` is false, the asset settings, a local hot-fix configuration of version `resVersion`, `extra`)
    // and makes the engine over it.
    void WritePackage(const std::vector<CB::CodePackageFile>& code, const std::string& resVersion,
                      const std::string& assetSettings, bool withAssets,
                      const std::vector<CB::PackageFile>& extra = {}) {
        CB::PackageDescription package;
        package.files.push_back(
            {Framework::Asset::AssetManagerSetting::FilePath(), Vorex::Testing::ToBytes(assetSettings)});
        package.files.push_back({Core::FileSystem::VFileSystem::GetBuildinSettingPath(
                                     Framework::Hotfix::HotfixLocalConfigHelper::kLocalConfigFile),
                                 Vorex::Testing::ToBytes(R"({"ver":")" + resVersion + R"(","openHotfix":false})")});
        for (const auto& file : code) {
            if (!file.asset)
                package.files.push_back({file.virtualPath, file.bytes});
            else if (withAssets)
                package.rawEntries.push_back({"resources/" + ResourceName(file.virtualPath), file.bytes});
        }
        for (const auto& file : extra)
            package.files.push_back(file);
        CB::PackageOptions options;
        options.basePath = Path("base.apk");
        CB::PackageBuilder::Build(package, options);

        Platform::EngineOptions engineOptions;
        engineOptions.app.dataPath = options.basePath;
        engineOptions.app.persistentDataPath = Path("persistent");
        m_engine = std::make_unique<Platform::Engine>(engineOptions);
        m_lines.Install();
    }

    // The package with the code in its resources folder, then framework and asset manager started over it.
    void BuildAndStart(const std::vector<CB::CodePackageFile>& code, const std::string& resVersion = "1",
                       const std::string& assetSettings = R"({"assetLoaderType":1})") {
        WritePackage(code, resVersion, assetSettings, true);
        ShellStartup::Init();
        // The start-up routed the shell log into the platform log; these tests read the shell's lines themselves.
        m_lines.Install();
        // Only the resources loader's builder: a test may have put its own in place for the other kinds.
        Framework::Asset::ResourceLoader::RegistBuilder();
        Framework::Asset::AssetManager::Init();
    }

    // Runs the code loading on `screen` to its end (or a generous frame budget).
    bool RunCodeLoading(PatchScreen& screen, const std::string& resVersion = "1") {
        screen.controller->codeResVersion = resVersion;
        const auto handle = Platform::StartRoutine(*screen.controller, screen.controller->StartLoad_HotfixCodes());
        for (int frame = 0; frame < 1000 && Platform::IsRoutineRunning(handle); ++frame)
            m_engine->Step(0.02f);
        return !Platform::IsRoutineRunning(handle);
    }

    bool ErrorContains(const std::string& text) const {
        return std::any_of(m_lines.errors.begin(), m_lines.errors.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    Vorex::Testing::TempFolder m_dir;
    std::unique_ptr<Platform::Engine> m_engine;
    LogLines m_lines;
    std::string m_key;
    std::string m_otherKey;
    std::vector<CB::CodePackageFile> m_original;
};

} // namespace Vorex::Shell::Testing
