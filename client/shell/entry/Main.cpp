#include "client/shell/entry/Main.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "client/shell/CodeLoader.h"
#include "client/shell/ShellStartup.h"
#include "client/shell/VersionAOT.h"
#include "client/shell/components/DebugFileGUI.h"
#include "client/shell/crash/CrashReporter.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/record/QMRecord.h"
#include "client/shell/sdk/SDKHelper.h"
#include "client/shell/sdk/SDKMessage.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/filesystem/Inner2OuterCopier.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/textanim/TextAnimSettings.h"

namespace Vorex::Shell {
namespace {

// Scaled game time between the start-up steps.
constexpr double kStepWait = 0.1;

// White space around the digits is allowed, as the 32-bit integer parser of the platform allows it.
bool ParseLevel(std::string_view text, int& level) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

void Main::Awake() {
    Instance = this;
    Log::disabledebuglog = true;
    // The start-up's log route, ahead of the start-up itself: the lines of what starts here go to the platform log.
    ShellStartup::InitLog();
    CrashReporter::Start();
    QMRecord::Instance().Init();
    m_deepLinkId =
        Platform::Engine::deepLinkActivated.Add([this](const std::string& link) { OnDeepLinkActivated(link); });
}

void Main::Start() {
    Platform::StartRoutine(*this, RequestATTAndWaitForResult());
    SetSlider(0.05f);
    Tarsel::SDK::SDKHelper::Init();
    Platform::Screen::SetSleepTimeout(Platform::Screen::NeverSleep);
    Platform::Object::DontDestroyOnLoad(GetSceneObject());
    Platform::StartRoutine(*this, OnStart());
}

Platform::Routine Main::RequestATTAndWaitForResult() {
    // No tracking permission exists on this platform: one frame, then done.
    co_yield nullptr;
}

Platform::Routine Main::OnStart() {
    co_yield InitAsync();
    // The step after a nested routine runs on a later frame, as the engine's nested waits do.
    co_yield nullptr;
    SetSlider(0.1f);
    OpenBackgroundDownload();
    co_yield Platform::WaitForSeconds(kStepWait);
    SetSlider(0.25f);
    Platform::TextAnimSettings::Initialize(
        [](const std::string& path) { return Framework::Asset::AssetManager::GetAsset(path); });
    co_yield Platform::WaitForSeconds(kStepWait);
    SetSlider(0.4f);
    // Runs on a pool thread; start-up does not wait for it.
    Core::FileSystem::Inner2OuterCopier(nullptr).Execute();
    co_yield Platform::WaitForSeconds(kStepWait);
    SetSlider(0.5f);
    OnStartEnd();
}

Platform::Routine Main::InitAsync() {
    // The client's one start-up path: its registrations, then the framework's start (a launch-error flag raises
    // ShellStartup::kStartFailed and ends this routine), then the asset side.
    ShellStartup::Init();
    ShellStartup::InitAssets();
    co_return;
}

void Main::OnStartEnd() {
    CheckDebugFile();
    Platform::StartRoutine(*this, StartHofix());
}

void Main::SetSlider(float value) {
    if (slider)
        slider->SetValue(value);
}

bool Main::GetAndroidApiLevel(int& level) {
    level = -1;
    const std::string os = Platform::SystemInfo::OperatingSystem();
    if (!os.starts_with(kAndroidPrefix))
        return false;
    const auto marker = os.find(kApiMarker);
    const auto start = marker == std::string::npos ? marker : marker + std::char_traits<char>::length(kApiMarker);
    const auto close = marker == std::string::npos ? marker : os.find('(', start);
    if (close == std::string::npos) {
        Log::Error(kApiExtractFailed);
        return false;
    }
    int parsed = 0;
    if (!ParseLevel(std::string_view(os).substr(start, close - start), parsed)) {
        Log::Error(kApiParseFailed);
        return false;
    }
    level = parsed;
    return true;
}

void Main::OpenBackgroundDownload() {
    int level = -1;
    if (Platform::Application::GetPlatform() == Platform::RuntimePlatform::Android && GetAndroidApiLevel(level))
        Framework::Asset::AssetManager::SetAllowDownloadInBackground(level < kNoBackgroundDownloadLevel);
}

void Main::CheckDebugFile() {
    // A marker in the built-in package is shipped only by a development build; one in writable storage could be
    // dropped there by anyone, so it counts only when the development setting is on.
    const bool exists =
        Core::FileSystem::InnerPackage::ExistsFile(kDebugFile) ||
        (Core::DevelopmentSetting::IsDevelopmentBuild() && Core::FileSystem::OuterPackage::Exists(kDebugFile));
    VersionAOT::DEBUG_FILE_EXIST = exists;
    if (exists) {
        GetSceneObject()->AddComponent<DebugFileGUI>();
        return;
    }
    for (const auto& object : DebugObjects)
        if (object)
            object->SetActive(false);
}

Platform::Routine Main::StartHofix() {
    auto operation = Framework::Asset::AssetManager::CreateAssetAsyncAwaitOperation(kHotfixControllerPrefab,
                                                                                    typeid(Platform::SceneObject));
    // Named, not written inside the co_yield: g++ 12 destroys a capturing lambda there twice.
    const auto done = [operation] { return operation->IsDone(); };
    co_yield Platform::WaitUntil(done);
    const std::shared_ptr<Framework::Asset::IAssetRef> asset = operation->AssetRef();
    if (asset)
        asset->Retain(); // the patch screen's template stays loaded for the process
    else
        Log::Error(kLoadHotfixUiFailed);
    SetSlider(0.9f);
    auto prefab = asset ? std::dynamic_pointer_cast<Platform::SceneObject>(asset->AssetObject()) : nullptr;
    if (!prefab)
        throw std::invalid_argument(std::string("The Object you want to instantiate is null: ") +
                                    kHotfixControllerPrefab);
    auto screen = Platform::Object::Instantiate(prefab);
    screen->AddComponent<TarselHotfixController>();
    SetSlider(1);
    if (canvas)
        screen->GetTransform()->SetParent(canvas->GetSceneObject()->GetTransform(), false);
    slider = nullptr;
    canvas = nullptr;
}

void Main::ToVanto(const std::string& json) {
    if (json.empty())
        return;
    try {
        Tarsel::SDK::SDKHelper::ToVanto(Tarsel::SDK::SDKMessage::FromJson(json));
    } catch (...) {
        throw std::runtime_error(kToVantoNotJson + json);
    }
}

void Main::OnDeepLinkActivated(const std::string& link) {
    if (CodeLoader::OnDeeplinkActivated)
        CodeLoader::OnDeeplinkActivated(link);
}

void Main::Update() {
    if (CodeLoader::Update)
        CodeLoader::Update(Platform::Time::DeltaTime());
}

void Main::LateUpdate() {
    // The game's late update receives the fixed step, as it always has.
    if (CodeLoader::LateUpdate)
        CodeLoader::LateUpdate(Platform::Time::FixedDeltaTime());
}

void Main::FixedUpdate() {
    if (CodeLoader::FixedUpdate)
        CodeLoader::FixedUpdate();
}

void Main::OnApplicationQuit() {
    CodeLoader::Clear();
    if (CodeLoader::OnApplicationQuit)
        CodeLoader::OnApplicationQuit();
}

void Main::OnApplicationFocus(bool hasFocus) {
    if (CodeLoader::OnApplicationFocus)
        CodeLoader::OnApplicationFocus(hasFocus);
}

void Main::OnApplicationPause(bool paused) {
    if (CodeLoader::OnApplicationPause)
        CodeLoader::OnApplicationPause(paused);
}

void Main::OnDestroy() {
    Platform::Engine::deepLinkActivated.Remove(m_deepLinkId);
    if (Instance == this)
        Instance = nullptr;
}

} // namespace Vorex::Shell
