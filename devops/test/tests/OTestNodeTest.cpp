// The node interface: objects by path, clicks and drags on an object's own handlers, parameters by index, and
// desktop input injection (journalled) with its window choice, refused off Windows desktop builds; the case base's
// method step; the UI objects under the first touch; the capture helper's handle on Android and its absence elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "devops/test/OTestNativeManager.h"
#include "devops/test/tests/RunnerFixture.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedHostClass.h"
#include "platform/engine/Object.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/input/DesktopInput.h"
#include "platform/input/Input.h"
#include "platform/journal/Journal.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Devops::Testing {
namespace {

using Devops::Test::OTestNode;
using Platform::SceneObject;

class Handlers : public Platform::Behaviour, public Platform::IPointerClickHandler, public Platform::IDragHandler {
public:
    void OnPointerClick(Platform::PointerEventData&) override { ++clicks; }
    void OnDrag(Platform::PointerEventData& data) override { drags.push_back(data.position); }
    int clicks = 0;
    std::vector<Platform::Vector2> drags;
};

std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const std::string& name) {
    auto child = SceneObject::Create(name);
    child->GetTransform()->SetParent(parent->GetTransform());
    return child;
}

TEST_F(RunnerFixture, PathsFindThroughActiveRootsAndInactiveLeaves) {
    auto a = SceneObject::Create("A");
    auto b = Child(a, "B");
    auto c = Child(b, "C");
    c->SetActive(false);
    EXPECT_EQ(OTestNode::GetSceneObject("A/B/C"), c) << "an inactive leaf under active parents is found";
    EXPECT_EQ(OTestNode::GetSceneObject("A/X/C"), nullptr);
    EXPECT_EQ(OTestNode::GetSceneObject("/A/B"), nullptr) << "an empty first name finds nothing";
    a->SetActive(false);
    EXPECT_EQ(OTestNode::GetSceneObject("A/B/C"), nullptr) << "an inactive first object hides the path";
    a->SetActive(true);
    c->SetActive(true);
    c->AddComponent<Platform::Button>();
    b->AddComponent<Platform::Button>();
    EXPECT_EQ(OTestNode::GetChildButton("A/B"), (std::vector<std::shared_ptr<SceneObject>>{b, c}));
}

TEST_F(RunnerFixture, ClicksReachTheObjectOnlyAndShortDragsSendNothing) {
    Runner();
    auto parent = SceneObject::Create("Panel");
    auto parentHandlers = parent->AddComponent<Handlers>();
    auto button = Child(parent, "Button");
    auto handlers = button->AddComponent<Handlers>();
    OTestNode::PointClick("Panel/Button");
    OTestNode::PointClick("Panel/Missing");
    EXPECT_EQ(handlers->clicks, 1);
    EXPECT_EQ(parentHandlers->clicks, 0) << "not to the parents";

    OTestNode::Drag(button, {0, 10}, {0.1f, 10});
    for (int i = 0; i < 5; ++i)
        engine->Step(0.05f);
    EXPECT_TRUE(handlers->drags.empty()) << "0.1 apart: nothing to drag";

    OTestNode::Drag(button, {0, 0}, {100, 0});
    ASSERT_TRUE(StepUntil([&] { return !handlers->drags.empty() && handlers->drags.back().x > 99.9f; }, 0.05f));
    EXPECT_NEAR(handlers->drags.front().x, 15.0f, 0.01f) << "three frame-times of the way: 3 x 0.05 of 100";
    for (std::size_t i = 1; i < handlers->drags.size(); ++i)
        EXPECT_GT(handlers->drags[i].x, handlers->drags[i - 1].x);
}

TEST_F(RunnerFixture, ParametersByIndexFallBackToTheDefault) {
    auto& manager = Runner();
    EXPECT_EQ(OTestNode::GetCaseParams(0, "d"), "d") << "no case is current";
    Devops::Test::CaseNetList list;
    list.caseList = {{"NeverCase", "", "zero", "", "", "", "four"}};
    manager.LoadCaseList(list);
    ASSERT_TRUE(manager.StartCases(false));
    EXPECT_TRUE(OTestNode::isRunning());
    EXPECT_EQ(OTestNode::GetCaseParams(0, "d"), "zero");
    EXPECT_EQ(OTestNode::GetCaseParams(1, "d"), "d") << "empty";
    EXPECT_EQ(OTestNode::GetCaseParams(4, "d"), "four");
    EXPECT_EQ(OTestNode::GetCaseParams(5, "d"), "d");
    EXPECT_EQ(OTestNode::GetCaseParams(-1, "d"), "d");
    EXPECT_TRUE(OTestNode::CaseAssertFalse(true, "kept as given"));
    int ran = 0;
    EXPECT_FALSE(OTestNode::CaseDecide(
        false, [&] { ran += 1; }, [&] { ran += 10; }));
    EXPECT_EQ(ran, 10);
    manager.Stop();
}

TEST_F(RunnerFixture, InjectionIsRefusedOffWindowsDesktop) {
    EXPECT_THROW(OTestNode::MouseClick(), Platform::DllNotFoundException);
    EXPECT_THROW(OTestNode::KeyBoardPush(Devops::Test::KBEnum::Enter), Platform::DllNotFoundException);
    EXPECT_EQ(Platform::Journal::Count(Platform::DesktopInput::kFacility, "mouse_event"), 0u);
}

TEST_F(RunnerFixture, InjectionOnWindowsDesktopIsJournalledWithItsCoordinates) {
    platform = Platform::RuntimePlatform::WindowsPlayer;
    PackageConfig();
    Platform::Journal::Clear();
    OTestNode::KeyBoardPush(static_cast<Devops::Test::KBEnum>(static_cast<int>(Devops::Test::KBEnum::Shift) | 'A'));
    const auto keys = Platform::Journal::Find(Platform::DesktopInput::kFacility, "keybd_event");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].args, (std::vector<std::string>{"65", "0", "0", "0"})) << "the low byte is the key";
    EXPECT_EQ(keys[1].args[2], "2");

    Platform::DesktopInput::SetResolutions({{2000, 1000}});
    OTestNode::MouseMove(500, 250);
    auto move = Platform::Journal::Last(Platform::DesktopInput::kFacility, "mouse_event");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->args, (std::vector<std::string>{"32769", "16383", "16383", "0", "0"}));

    Platform::Screen::SetSize(800, 600);
    const auto main = Platform::DesktopInput::AddWindow(0, {0, 0, 1000, 1000});
    Platform::DesktopInput::AddWindow(main, {0, 0, 700, 500});                       // too small
    const auto titled = Platform::DesktopInput::AddWindow(main, {10, 10, 810, 646}); // 600 + a title bar
    Platform::DesktopInput::SetActiveWindow(main);
    EXPECT_EQ(OTestNode::GetClosestWindow(main, 800, 600), titled);
    OTestNode::MouseMove(Platform::Vector3{0.25f, 0.75f, 0});
    OTestNode::MouseMove(Platform::Vector3{0.5f, 0.5f, 0});
    move = Platform::Journal::Last(Platform::DesktopInput::kFacility, "mouse_event");
    EXPECT_EQ(move->args[1], "32767");
    EXPECT_EQ(move->args[2], "32767") << "the normalised point maps onto the whole range, y flipped";
    EXPECT_TRUE(Logged("winRect: (10, 10, 810, 646)"));
    EXPECT_TRUE(Logged("monSize: (800, 600)")) << "no monitor set: the screen resolution";
    std::lock_guard lock(m_logMutex);
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(), [](const auto& l) { return l.rfind("winRect", 0) == 0; }),
              1)
        << "logged once per run";
}

TEST_F(RunnerFixture, KBEnumHasEveryStandardKeyNameAndSendsTheLowByte) {
    using Devops::Test::KBEnum;
    using Devops::Test::kKBEnumNames;
    ASSERT_EQ(kKBEnumNames.size(), 194u);
    std::set<std::string_view> names;
    std::int32_t previous = 0;
    bool keys = true; // the keys in code order, then the masks and modifier bits
    for (const auto& [name, key] : kKBEnumNames) {
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        keys = keys && name != "KeyCode";
        const auto value = static_cast<std::int32_t>(key);
        if (keys) {
            EXPECT_GE(value, previous) << name;
            EXPECT_LE(value, 254) << name;
        }
        previous = value;
    }
    const std::pair<std::string_view, std::int64_t> known[] = {
        {"None", 0},         {"LButton", 1},     {"Cancel", 3},     {"Return", 13},       {"Enter", 13},
        {"CapsLock", 20},    {"HangulMode", 21}, {"IMEAceept", 30}, {"PageUp", 33},       {"PrintScreen", 44},
        {"D9", 57},          {"Z", 90},          {"NumPad0", 96},   {"F24", 135},         {"Scroll", 145},
        {"RMenu", 165},      {"Oemplus", 187},   {"Oem102", 226},   {"Pa1", 253},         {"OemClear", 254},
        {"KeyCode", 0xFFFF}, {"Shift", 0x10000}, {"Alt", 0x40000},  {"Modifiers", -65536}};
    for (const auto& [name, value] : known) {
        const auto it = std::find_if(kKBEnumNames.begin(), kKBEnumNames.end(),
                                     [&](const auto& entry) { return entry.first == name; });
        ASSERT_NE(it, kKBEnumNames.end()) << name;
        EXPECT_EQ(static_cast<std::int32_t>(it->second), value) << name;
    }

    platform = Platform::RuntimePlatform::WindowsPlayer;
    PackageConfig();
    for (const auto& [name, key] : kKBEnumNames) {
        Platform::Journal::Clear();
        OTestNode::KeyBoardIn(
            static_cast<KBEnum>(static_cast<std::int32_t>(key) | static_cast<std::int32_t>(KBEnum::Control)));
        const auto sent = Platform::Journal::Last(Platform::DesktopInput::kFacility, "keybd_event");
        ASSERT_TRUE(sent) << name;
        EXPECT_EQ(sent->args[0], std::to_string(static_cast<std::int32_t>(key) & 0xFF)) << name;
    }
}

class LoginCase : public Devops::Test::IBaseTestNode {
public:
    void OpenLogin() const { GetMethodDetail(); }
};

TEST_F(RunnerFixture, TheCaseBaseRecordsAPassedStepNamedAfterItsCallerAndFindsObjectsByName) {
    auto& manager = Runner();
    Devops::Test::CaseNetList list;
    list.caseList = {{"NeverCase", "", "", "", "", "", ""}};
    manager.LoadCaseList(list);
    ASSERT_TRUE(manager.StartCases(false));
    LoginCase login;
    login.SetUpClass();
    login.OpenLogin();
    const auto* record = Devops::Test::OTestDataManager::Instance()->Find("NeverCase");
    ASSERT_TRUE(record && !record->steps.empty());
    const auto& step = record->steps.back();
    EXPECT_EQ(step.name, "OpenLogin");
    EXPECT_NE(step.log.find("OTestNodeTest.cpp"), std::string::npos) << step.log;
    EXPECT_EQ(step.result, Devops::Test::StepData::kPassed);
    EXPECT_EQ(step.snapshot, nullptr);
    manager.Stop();

    auto panel = SceneObject::Create("LoginPanel");
    auto handlers = panel->AddComponent<Handlers>();
    EXPECT_EQ(login.GetSceneObject("LoginPanel"), panel);
    EXPECT_EQ(login.GetSceneObject<Handlers>("LoginPanel"), handlers);
    EXPECT_EQ(login.GetSceneObject<Platform::Button>("LoginPanel"), nullptr);
    panel->SetActive(false);
    EXPECT_EQ(login.GetSceneObject("LoginPanel"), nullptr) << "active objects only";
    EXPECT_EQ(OTestNode::GetSceneObject<Handlers>("LoginPanel"), nullptr);

    using Devops::Test::IBaseTestNode;
    EXPECT_EQ(IBaseTestNode::MethodName("void Game::Test::LoginCase::Open(int) const"), "Open");
    EXPECT_EQ(IBaseTestNode::MethodName("std::function<void(int)> Game::Make(std::vector<int>)"), "Make");
    EXPECT_EQ(IBaseTestNode::MethodName("void Game::Box<T>::Fill(T) [with T = int]"), "Fill");
    EXPECT_EQ(IBaseTestNode::MethodName("int main()"), "main");
}

TEST_F(RunnerFixture, ClickOverGUILogsEveryObjectUnderTheFirstTouchFrontToBack) {
    auto rect = [](const std::string& name, const std::shared_ptr<SceneObject>& parent, Platform::Vector2 at) {
        auto o = SceneObject::Create<Platform::RectTransform>(name);
        if (parent)
            o->GetTransform()->SetParent(parent->GetTransform(), false);
        auto transform = std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform());
        transform->SetSize(Platform::Vector2{100, 100});
        transform->SetAnchoredPosition(at);
        return o;
    };
    auto canvas = SceneObject::Create<Platform::RectTransform>("Canvas");
    std::dynamic_pointer_cast<Platform::RectTransform>(canvas->GetTransform())->SetSize(Platform::Vector2{1920, 1080});
    canvas->AddComponent<Platform::Canvas>();
    canvas->AddComponent<Platform::GraphicRaycaster>();
    SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
    auto panel = rect("Panel", canvas, {500, 500});
    panel->AddComponent<Platform::Image>();
    rect("Button", panel, {0, 0})->AddComponent<Platform::Image>();
    rect("Corner", canvas, {0, 0})->AddComponent<Platform::Image>();

    auto touched = [&] {
        std::lock_guard lock(m_logMutex);
        std::vector<std::string> names;
        for (const auto& line : logLines)
            if (line.rfind("TouchUIName: ", 0) == 0)
                names.push_back(line.substr(13));
        logLines.clear();
        return names;
    };
    Devops::Test::OTestUtils::ClickOverGUI();
    EXPECT_EQ(touched(), (std::vector<std::string>{"Corner"})) << "no touch: the origin";

    Platform::Input::TouchBegin(0, {510, 490});
    Platform::Input::TouchBegin(1, {0, 0});
    engine->Step(0.02f);
    ASSERT_EQ(Platform::Input::TouchCount(), 2);
    Devops::Test::OTestUtils::ClickOverGUI();
    EXPECT_EQ(touched(), (std::vector<std::string>{"Button", "Panel"})) << "the first touch only";
}

TEST_F(RunnerFixture, TheCaptureHelperIsCalledOnAndroidAndItsAbsenceReachesTheCase) {
    using Devops::Test::OTestNativeManager;
    const std::string helper = OTestNativeManager::kCaptureUtilsClass;
    auto started = [&] {
        auto native = SceneObject::Create("OTestNative")->AddComponent<OTestNativeManager>();
        engine->Step(0.02f);
        return native;
    };
    auto desktop = started();
    EXPECT_FALSE(desktop->CTUtils);
    EXPECT_FALSE(Logged(OTestNativeManager::kLogHelperFailed)) << "no helper class off Android";
    EXPECT_THROW(desktop->StarServer(), Platform::JavaException);

    platform = Platform::RuntimePlatform::Android;
    PackageConfig();
    auto missing = started();
    EXPECT_FALSE(missing->CTUtils);
    EXPECT_TRUE(Logged(std::string(OTestNativeManager::kLogHelperFailed) + "java.lang.ClassNotFoundException"));
    EXPECT_THROW(missing->StarServer(), Platform::JavaException);

    int calls = 0;
    std::size_t arguments = 99;
    auto library = std::make_shared<Platform::ScriptedHostClass>();
    library->OnStatic(OTestNativeManager::kGetMemoryData, [&](const std::vector<Platform::JavaValue>& args) {
        ++calls;
        arguments = args.size();
        return Platform::JavaValue{std::string("ignored")};
    });
    Platform::JavaBridge::RegisterClass(helper, library);
    auto native = started();
    ASSERT_TRUE(native->CTUtils);
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(helper), 1);
    native->StarServer();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(arguments, 0u);
    Platform::JavaBridge::FailNext(helper, OTestNativeManager::kGetMemoryData, "java.lang.IllegalStateException");
    EXPECT_THROW(native->StarServer(), Platform::JavaException) << "the helper's failure reaches the case";
    Platform::Object::DestroyImmediate(native->GetSceneObject());
    EXPECT_EQ(Platform::JavaBridge::OpenHandleCount(helper), 0) << "released with the component";
    Platform::JavaBridge::UnregisterClass(helper);
}

} // namespace
} // namespace Devops::Testing
