#include "client/app/AssetSteps.h"

#include <functional>
#include <memory>
#include <string>

#include "client/app/ClientRun.h"
#include "framework/asset/bundle/AssetBundleLoader.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetDumpHelper.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Client {

namespace {

namespace Asset = Vorex::Framework::Asset;

std::string TextOf(const std::shared_ptr<Asset::IAssetRef>& ref) {
    auto text = ref ? std::dynamic_pointer_cast<Platform::TextAsset>(ref->AssetObject()) : nullptr;
    return text ? text->text() : std::string();
}

bool Check(bool ok, const std::string& line) {
    PrintLine(std::string("asset: ") + (ok ? "" : "FAILED ") + line);
    return ok;
}

// Steps frames until `done` holds, at most `frames` of them.
bool StepUntil(Platform::Engine& engine, const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
        engine.Step(1.0f / 60);
    return done();
}

} // namespace

bool RunAssetSteps(Platform::Engine& engine) {
    // The entry behaviour has initialised it already when it ran the start-up.
    if (!Asset::AssetManager::IsInited()) {
        Asset::AssetBundleLoader::RegistBuilder();
        Asset::AssetManager::Init();
    }
    if (!Check(Asset::AssetManager::IsInited(), "asset manager initialised in bundle mode"))
        return false;

    const std::string strings = TextOf(Asset::AssetManager::LoadAsset("Assets/Common/Strings.txt"));
    if (!Check(!strings.empty(),
               "synchronous load of Assets/Common/Strings.txt: " + std::to_string(strings.size()) + " bytes"))
        return false;

    std::shared_ptr<Asset::IAssetRef> login;
    bool called = false;
    Asset::AssetManager::LoadAssetAsync("Assets/UI/Login.txt",
                                        [&](const std::shared_ptr<Asset::IAssetRef>& ref, const std::any&) {
                                            called = true;
                                            login = ref;
                                            if (ref)
                                                ref->Retain();
                                        },
                                        {});
    const bool arrived = StepUntil(
        engine, [&] { return called; }, 600);
    const std::string loginText = TextOf(login);
    if (!Check(arrived && !loginText.empty(), "asynchronous load of Assets/UI/Login.txt: " + loginText))
        return false;

    auto panelRef = Asset::AssetManager::LoadAsset("Assets/UI/LoginPanel.template");
    auto panel = panelRef ? std::dynamic_pointer_cast<Platform::SceneObject>(panelRef->AssetObject()) : nullptr;
    if (!Check(panel && panel->IsTemplate(), "template Assets/UI/LoginPanel.template loaded"))
        return false;
    auto copy = Platform::Object::Instantiate(panel);
    const bool alive = copy->ActiveInHierarchy() && copy->GetTransform()->ChildCount() == 2 &&
                       copy->GetTransform()->Find("StartButton");
    if (!Check(alive, "instantiated " + copy->GetName() + " with " +
                          std::to_string(copy->GetTransform()->ChildCount()) + " children"))
        return false;
    Platform::Object::DestroyImmediate(copy);

    const std::string scenePath = "Assets/Scenes/Login.scene";
    Asset::AssetManager::LoadScene(scenePath, Platform::LoadSceneMode::Additive);
    const Platform::Scene* scene = Platform::SceneManager::GetSceneByName("Login");
    const int roots = scene ? scene->RootCount() : 0;
    if (!Check(Asset::AssetManager::IsSceneLoaded(scenePath) && roots == 2,
               "scene " + scenePath + " loaded from its bundle with " + std::to_string(roots) + " root objects"))
        return false;
    bool unloaded = false;
    Asset::AssetManager::UnloadSceneAsync(
        scenePath, [&](bool isDone, float, const std::any&) { unloaded = unloaded || isDone; }, {});
    const bool sceneGone = StepUntil(
        engine, [&] { return unloaded; }, 600);
    if (!Check(sceneGone && !Asset::AssetManager::IsSceneLoaded(scenePath), "scene " + scenePath + " unloaded"))
        return false;

    Asset::AssetManager::Dump();
    engine.Step(1.0f / 60); // the screenshot is written at the end of the frame
    const std::string snapshots =
        Vorex::Core::FileSystem::OuterPackage::GetRealPath(Asset::AssetDumpHelper::SnapshotFolder);
    int snapshotFiles = 0;
    for (const auto& file : Platform::FileSystem::GetFiles(snapshots, "*", false))
        snapshotFiles += file.ends_with(Asset::AssetDumpHelper::SnapshotExtension) ||
                         file.ends_with(Asset::AssetDumpHelper::kScreenshotExtension);
    if (!Check(snapshotFiles >= 2, "dump logged, snapshot and screenshot in " + snapshots))
        return false;
    if (login)
        login->Release();
    Asset::AssetManager::UnloadAll(true);
    return Check(!Asset::AssetManager::IsAssetCached("login.txt"), "everything unloaded");
}

} // namespace Vorex::Client
