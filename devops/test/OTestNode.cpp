#include "devops/test/OTestNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestManager.h"
#include "devops/test/OTestNodeAbi.h"
#include "platform/codeload/CodeModules.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace Devops::Test {
namespace {

using Platform::DesktopInput;
using Platform::DesktopRect;

std::string Text(const char* text) {
    return text ? text : "";
}

const VxOTestNode kNodeTable = {
    [] { OTestNode::CaseFinished(); },
    [](const char* key, const char* des, const char* tag, int32_t successed, int32_t screenType) {
        const auto type = screenType == 1   ? ScreenType::SceenShot
                          : screenType == 2 ? ScreenType::ObjectShot
                                            : ScreenType::None;
        OTestNode::AddCaseSteps(Text(key), Text(des), Text(tag), successed != 0, type);
    },
    [](const char* tag) { OTestNode::AddTag(Text(tag)); },
    [](int32_t index, const char* defaultValue) {
        static std::string answer;
        answer = OTestNode::GetCaseParams(index, Text(defaultValue));
        return answer.c_str();
    },
};

// The input library exists on Windows desktop builds only.
void RequireDesktopInput() {
    const auto platform = Platform::Application::GetPlatform();
    if (platform != Platform::RuntimePlatform::WindowsPlayer && platform != Platform::RuntimePlatform::WindowsEditor)
        throw Platform::DllNotFoundException("Unable to load DLL 'user32.dll'");
}

std::uint32_t Flags(std::initializer_list<MouseFlags> flags) {
    std::uint32_t value = 0;
    for (auto f : flags)
        value |= static_cast<std::uint32_t>(f);
    return value;
}

void Mouse(std::initializer_list<MouseFlags> flags, std::int32_t x = 0, std::int32_t y = 0) {
    RequireDesktopInput();
    DesktopInput::mouse_event(Flags(flags), x, y, 0, 0);
}

void Key(KBEnum key, std::uint32_t flags) {
    RequireDesktopInput();
    DesktopInput::keybd_event(static_cast<std::uint8_t>(static_cast<std::int32_t>(key) & 0xFF), 0, flags, 0);
}

struct MonitorState {
    Platform::Vector2 monitorSize;
    bool winRectPrinted = false;
};
MonitorState& Monitor() {
    static MonitorState state;
    return state;
}
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Devops, "OTestNode", [] { Monitor() = MonitorState{}; });

std::string Pair(double a, double b) {
    return "(" + std::to_string(static_cast<long long>(a)) + ", " + std::to_string(static_cast<long long>(b)) + ")";
}

} // namespace

// ---- host ----
void OTestNodeManager::Awake() {
    Singleton::Awake();
    if (Instance() != this)
        return;
    testNode = GetSceneObject()->AddComponent<BOTestNode>();
    Platform::CodeLoad::CodeModules::ProvideService(VX_OTEST_NODE_SERVICE, &kNodeTable);
}

void OTestNodeManager::OnDestroy() {
    if (Instance() == this)
        Platform::CodeLoad::CodeModules::ProvideService(VX_OTEST_NODE_SERVICE, nullptr);
    Singleton::OnDestroy();
}

void BOTestNode::Drag(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start, Platform::Vector2 end) {
    Platform::StartRoutine(*this, DragRoutine(std::move(target), start, end));
}

Platform::Routine BOTestNode::DragRoutine(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start,
                                          Platform::Vector2 end) {
    Platform::PointerEventData data;
    data.position = start;
    auto distance = [&] {
        const float dx = end.x - data.position.x, dy = end.y - data.position.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    while (distance() > 0.1f) {
        const float t = std::clamp(3 * Platform::Time::DeltaTime(), 0.0f, 1.0f);
        data.position.x += (end.x - data.position.x) * t;
        data.position.y += (end.y - data.position.y) * t;
        Platform::ExecuteEvents::Execute(target, data, Platform::EventKind::Drag);
        co_yield nullptr; // the next step
    }
    co_yield nullptr;
}

// ---- objects and UI ----
std::shared_ptr<Platform::SceneObject> OTestNode::GetSceneObject(const std::string& objpath) {
    std::shared_ptr<Platform::SceneObject> current;
    std::size_t from = 0;
    for (bool first = true;; first = false) {
        const auto slash = objpath.find('/', from);
        const std::string name = objpath.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (first) {
            current = name.empty() ? nullptr : Platform::SceneObject::Find(name);
        } else {
            auto child = name.empty() ? nullptr : current->GetTransform()->Find(name);
            current = child ? child->GetSceneObject() : nullptr;
        }
        if (!current)
            return nullptr;
        if (slash == std::string::npos)
            return current;
        from = slash + 1;
    }
}

std::vector<std::shared_ptr<Platform::SceneObject>> OTestNode::GetChildButton(const std::string& path) {
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
    if (auto root = GetSceneObject(path))
        for (const auto& button : root->GetComponentsInChildren<Platform::Button>())
            objects.push_back(button->GetSceneObject());
    return objects;
}

void OTestNode::PointClick(const std::string& path) {
    if (auto target = GetSceneObject(path))
        PointClick(target);
}

void OTestNode::PointClick(const std::shared_ptr<Platform::SceneObject>& target) {
    Platform::PointerEventData data;
    Platform::ExecuteEvents::Execute(target, data, Platform::EventKind::PointerClick);
}

void OTestNode::Drag(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start, Platform::Vector2 end) {
    auto* host = OTestNodeManager::Instance();
    if (!host || !host->testNode)
        throw std::logic_error("OTestNode.Drag needs the runner's node host");
    host->testNode->Drag(std::move(target), start, end);
}

// ---- steps ----
bool OTestNode::CaseDecide(bool result, const std::function<void()>& successed, const std::function<void()>& failed) {
    if (result && successed)
        successed();
    if (!result && failed)
        failed();
    return result;
}

void OTestNode::CaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                          ScreenType screenType) {
    OTestUtils::AddCaseSteps(key, des, tag, successed, screenType);
}
void OTestNode::CaseStepsSuccessed(const std::string& key, const std::string& des, const std::string& tag) {
    CaseSteps(key, des, tag, true, ScreenType::None);
}
void OTestNode::CaseStepsSuccessedShot(const std::string& key, const std::string& des, const std::string& tag) {
    CaseSteps(key, des, tag, true, ScreenType::SceenShot);
}
void OTestNode::CaseStepsFailed(const std::string& key, const std::string& des, const std::string& tag) {
    CaseSteps(key, des, tag, false, ScreenType::SceenShot);
}
void OTestNode::AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                             ScreenType screenType) {
    OTestUtils::AddCaseSteps(key, des, tag, successed, screenType);
}

bool OTestNode::isEditorPlatform() {
    return Platform::Application::IsEditor();
}
bool OTestNode::isPhonePlatform() {
    return Platform::Application::IsMobilePlatform();
}

// ---- injection ----
void OTestNode::KeyBoardPush(KBEnum key) {
    Key(key, 0);
    Key(key, 2);
}
void OTestNode::KeyBoardIn(KBEnum key) {
    Key(key, 0);
}
void OTestNode::KeyBoardOut(KBEnum key) {
    Key(key, 2);
}
void OTestNode::KeyBoardHold(KBEnum key) {
    Key(key, 1);
}
void OTestNode::MouseClick() {
    Mouse({MouseFlags::LeftDown});
    Mouse({MouseFlags::LeftUp});
}
void OTestNode::MouseDrag() {
    Mouse({MouseFlags::LeftDown});
}
void OTestNode::MouseRelease() {
    Mouse({MouseFlags::LeftUp});
}

void OTestNode::MouseMove(std::int32_t x, std::int32_t y) {
    RequireDesktopInput();
    const auto resolution = DesktopInput::Resolutions().front();
    Mouse({MouseFlags::Move, MouseFlags::Absolute},
          static_cast<std::int32_t>(static_cast<float>(x) / static_cast<float>(resolution.width) * 65535),
          static_cast<std::int32_t>(static_cast<float>(y) / static_cast<float>(resolution.height) * 65535));
}

void OTestNode::MouseMove(Platform::Vector3 point) {
    RequireDesktopInput();
    const int width = Platform::Screen::Width(), height = Platform::Screen::Height();
    const auto window = GetClosestWindow(DesktopInput::GetActiveWindow(), width, height);
    auto& monitor = Monitor();
    const bool unset =
        monitor.monitorSize.x * monitor.monitorSize.x + monitor.monitorSize.y * monitor.monitorSize.y < 1e-10f;
    DesktopRect rect;
    if (!window) {
        if (unset)
            monitor.monitorSize = {static_cast<float>(width), static_cast<float>(height)};
    } else if (DesktopInput::GetWindowRect(window, rect)) {
        if (unset) {
            DesktopRect rcMonitor, rcWork;
            if (!DesktopInput::GetMonitorInfo(DesktopInput::MonitorFromWindow(window, 2), rcMonitor, rcWork))
                rcMonitor = rcWork = {0, 0, width - 1, height - 1};
            monitor.monitorSize = {static_cast<float>(rcMonitor.Right - rcMonitor.Left + 1),
                                   static_cast<float>(rcMonitor.Bottom - rcMonitor.Top + 1)};
        }
        if (!monitor.winRectPrinted) {
            monitor.winRectPrinted = true;
            Platform::Log::Info("monSize: " + Pair(monitor.monitorSize.x, monitor.monitorSize.y));
            Platform::Log::Info("scrSize: " + Pair(width, height));
            Platform::Log::Info("winRect: (" + std::to_string(rect.Left) + ", " + std::to_string(rect.Top) + ", " +
                                std::to_string(rect.Right) + ", " + std::to_string(rect.Bottom) + ")");
            Platform::Log::Info("winPos: " + Pair((rect.Left + rect.Right) / 2.0, (rect.Top + rect.Bottom) / 2.0));
        }
    }
    Mouse({MouseFlags::Move, MouseFlags::Absolute}, static_cast<std::int32_t>(point.x * 65535),
          static_cast<std::int32_t>((1 - point.y) * 65535));
}

std::intptr_t OTestNode::GetClosestWindow(std::intptr_t main, std::int32_t scrWidth, std::int32_t scrHeight) {
    DesktopRect rect;
    if (!main || !DesktopInput::GetWindowRect(main, rect))
        return main;
    std::intptr_t best = main;
    int score = std::abs(rect.Right - rect.Left - scrWidth) + std::abs(rect.Bottom - rect.Top - scrHeight);
    for (auto w = DesktopInput::GetWindow(main, DesktopInput::GW_CHILD); w;
         w = DesktopInput::GetWindow(w, DesktopInput::GW_HWNDNEXT)) {
        if (!DesktopInput::GetWindowRect(w, rect))
            continue;
        const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
        const int s = std::abs(width - scrWidth) + std::abs(height - scrHeight - 36);
        if (s <= score && width >= scrWidth && height >= scrHeight) {
            best = w;
            score = s;
        }
    }
    return best;
}

void OTestUtils::ClickOverGUI() {
    auto system = Platform::EventSystem::Current();
    if (!system)
        return;
    Platform::PointerEventData data;
    data.position = Platform::Input::TouchCount() > 0 ? Platform::Input::GetTouch(0).position : Platform::Vector2{};
    std::vector<Platform::RaycastResult> hits;
    system->RaycastAll(data, hits);
    for (const auto& hit : hits)
        Platform::Log::Info("TouchUIName: " + hit.gameObject->GetName());
}

// ---- case base ----
void IBaseTestNode::GetMethodDetail(const char* function, const char* file) const {
    OTestNode::AddCaseSteps(MethodName(function ? function : ""), file ? file : "", "", true, ScreenType::None);
}

std::string IBaseTestNode::MethodName(std::string_view signature) {
    if (const auto with = signature.find(" [with "); with != std::string_view::npos)
        signature = signature.substr(0, with);
    // The parameter list is the last bracket pair; what follows it is qualifiers.
    const auto close = signature.rfind(')');
    if (close == std::string_view::npos)
        return std::string(signature);
    std::size_t open = close;
    for (int depth = 0; open-- > 0;) {
        if (signature[open] == ')')
            ++depth;
        else if (signature[open] == '(' && depth-- == 0)
            break;
    }
    if (open == std::string_view::npos)
        return std::string(signature);
    std::string_view name = signature.substr(0, open);
    if (const auto scope = name.rfind("::"); scope != std::string_view::npos)
        name = name.substr(scope + 2);
    if (const auto space = name.rfind(' '); space != std::string_view::npos)
        name = name.substr(space + 1);
    return std::string(name);
}

// ---- run ----
void OTestNode::AddTag(const std::string& tag) {
    if (auto* manager = OTestManager::Instance())
        manager->SendTag(tag);
}

std::string OTestNode::GetCaseParams(int index, const std::string& defaultValue) {
    auto* manager = OTestManager::Instance();
    if (!manager || !manager->InTestCaseItem)
        return defaultValue;
    const auto& value = manager->InTestCaseItem->caseItemData->Param(index);
    return value && !value->empty() ? *value : defaultValue;
}

bool OTestNode::isRunning() {
    auto* manager = OTestManager::Instance();
    return manager && manager->Testing;
}

void OTestNode::CaseFinished() {
    if (auto* manager = OTestManager::Instance())
        manager->CaseFinished();
}

namespace {
std::vector<std::string> SplitTags(const std::string& tag) {
    std::vector<std::string> tags;
    std::size_t from = 0;
    for (;;) {
        const auto comma = tag.find(',', from);
        tags.push_back(tag.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return tags;
        from = comma + 1;
    }
}
} // namespace

void OTestNode::StartProfiler(const std::string& tag) {
    if (auto* manager = OTestManager::Instance())
        manager->StartProfiler(SplitTags(tag), 1000, false);
}

void OTestNode::StartProfiler(const std::string& tag, std::int32_t frame, bool) {
    if (auto* manager = OTestManager::Instance())
        manager->StartProfiler(tag.empty() ? std::vector<std::string>{} : SplitTags(tag), frame, false);
}

void OTestNode::StopProfiler() {
    if (auto* manager = OTestManager::Instance())
        manager->StopProfiler();
}

} // namespace Devops::Test
