// devops/test/OTestNode.h
//
// OTestNode — what case code calls: objects by path ("A/B/C": the first name among the active objects, each next
// one among the children, inactive ones too), clicks and drags delivered to an object's own handlers (a drag
// moves a third of the way per frame-time unit and sends nothing once within 0.1 of its end), steps with or
// without screenshots, case parameters by index with defaults, tags, the profiler, the end of the case, and
// desktop mouse and keyboard injection. The same calls reach cases of code modules as the C table of
// OTestNodeAbi.h, offered to modules while the node manager exists.
// Injection goes through Platform::DesktopInput on Windows desktop builds only; elsewhere each injection raises
// Platform::DllNotFoundException ("user32.dll"), to the case code.
// OTestNodeManager — the node host's single instance; BOTestNode is the component that hosts the routines case
// code starts (the drags).
// IBaseTestNode — an optional base for case code: empty set-up and tear-down hooks, the active object of a name
// (and a component on it), and GetMethodDetail, a passed step without screenshot named after the method that calls
// it, with that method's source file as its log (empty when the compiler gives none).
// OTestUtils::ClickOverGUI (a diagnostic) casts a UI ray at the first touch (the origin without touches) and logs
// "TouchUIName: <name>" for each object hit, front to back; nothing without a current event system.
// KBEnum (KBEnum.h) holds the virtual-key codes; the low byte of a value is the key code sent.
// FilePath, DownCSV, DownCSVToJson, ReadCSV, SetCSVValue and ReadCSVToJson are the table files of OTestFiles.h.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devops/test/KBEnum.h"
#include "devops/test/OTestConfig.h"
#include "devops/test/OTestFiles.h"
#include "devops/test/OTestRecords.h"
#include "platform/async/Routine.h"
#include "platform/engine/Math.h"

namespace Devops::Test {

enum class MouseFlags : std::uint32_t {
    Move = 0x1,
    LeftDown = 0x2,
    LeftUp = 0x4,
    RightDown = 0x8,
    RightUp = 0x10,
    Absolute = 0x8000
};

class BOTestNode : public Platform::Behaviour {
public:
    void Drag(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start, Platform::Vector2 end);

private:
    Platform::Routine DragRoutine(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start,
                                  Platform::Vector2 end);
};

class OTestNodeManager : public Singleton<OTestNodeManager> {
public:
    std::shared_ptr<BOTestNode> testNode;
    void Awake() override;
    void OnDestroy() override;
};

struct OTestNode {
    static std::shared_ptr<Platform::SceneObject> GetSceneObject(const std::string& objpath);
    // The T on the active object named `name`, or null.
    template <class T> static std::shared_ptr<T> GetSceneObject(const std::string& name) {
        auto object = Platform::SceneObject::Find(name);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The objects of the active buttons on the object at `path` and below it, in hierarchy order.
    static std::vector<std::shared_ptr<Platform::SceneObject>> GetChildButton(const std::string& path);
    static void PointClick(const std::string& path);
    static void PointClick(const std::shared_ptr<Platform::SceneObject>& target);
    static void Drag(std::shared_ptr<Platform::SceneObject> target, Platform::Vector2 start, Platform::Vector2 end);

    static bool CaseDecide(bool result, const std::function<void()>& successed, const std::function<void()>& failed);
    static bool CaseAssertTrue(bool result, const std::string&) { return result; }
    static bool CaseAssertFalse(bool result, const std::string&) { return result; }
    static void CaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                          ScreenType screenType);
    static void CaseStepsSuccessed(const std::string& key, const std::string& des, const std::string& tag);
    static void CaseStepsSuccessedShot(const std::string& key, const std::string& des, const std::string& tag);
    static void CaseStepsFailed(const std::string& key, const std::string& des, const std::string& tag);
    static bool isEditorPlatform();
    static bool isPhonePlatform();

    static void KeyBoardPush(KBEnum key);
    static void KeyBoardIn(KBEnum key);
    static void KeyBoardOut(KBEnum key);
    static void KeyBoardHold(KBEnum key);
    static void MouseClick();
    static void MouseDrag();
    static void MouseRelease();
    static void MouseMove(std::int32_t x, std::int32_t y);
    static void MouseMove(Platform::Vector3 point);
    // The window among `main` and its children closest to the screen size (a title bar of 36 allowed).
    static std::intptr_t GetClosestWindow(std::intptr_t main, std::int32_t scrWidth, std::int32_t scrHeight);

    static void AddTag(const std::string& tag);
    static void AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                             ScreenType screenType = ScreenType::None);
    static void SendTag(const std::string& tag) { AddTag(tag); }
    // Parameter `index` (0 to 4) of the current case; `defaultValue` outside 0 to 4, without a current case, or
    // for a parameter that is none or empty.
    static std::string GetCaseParams(int index, const std::string& defaultValue);
    // The table files (OTestFiles.h).
    static std::string FilePath(const std::string& contentName) { return OTestFiles::FilePath(contentName); }
    static Platform::Task<std::string> DownCSV(std::string url, std::string contentName) {
        return OTestFiles::DownCSV(std::move(url), std::move(contentName));
    }
    static Platform::Task<std::string> DownCSVToJson(std::string url, std::string contentName,
                                                     std::function<void(const std::string&)> handler) {
        return OTestFiles::DownCSVToJson(std::move(url), std::move(contentName), std::move(handler));
    }
    static std::vector<std::unique_ptr<Platform::Reflection::Object>> ReadCSV(const std::string& path,
                                                                              const Platform::Reflection::Object& t) {
        return OTestFiles::ReadCSV(path, t);
    }
    static Platform::Reflection::Object& SetCSVValue(Platform::Reflection::Object& data,
                                                     const std::vector<std::string>& infos) {
        return OTestFiles::SetCSVValue(data, infos);
    }
    static std::string ReadCSVToJson(const std::string& path) { return OTestFiles::ReadCSVToJson(path); }
    static bool isRunning();
    static void CaseFinished();
    static void StartProfiler(const std::string& tag);
    static void StartProfiler(const std::string& tag, std::int32_t frame, bool snap);
    static void StopProfiler();
};

class IBaseTestNode {
public:
    virtual ~IBaseTestNode() = default;
    virtual void SetUpClass() {}
    virtual void TearDownClass() {}
    virtual void SetUpMethod() {}
    virtual void TearDownMethod() {}

    std::shared_ptr<Platform::SceneObject> GetSceneObject(const std::string& name) const {
        return Platform::SceneObject::Find(name);
    }
    template <class T> std::shared_ptr<T> GetSceneObject(const std::string& name) const {
        return OTestNode::GetSceneObject<T>(name);
    }
    // The caller's name and file come from the call-site builtins: the fuzz build's compiler has no
    // std::source_location.
    void GetMethodDetail(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE()) const;
    // The simple name of a function from a plain name or the compiler's signature text
    // ("void Game::LoginCase::Open(int) const" gives "Open").
    static std::string MethodName(std::string_view signature);
};

} // namespace Devops::Test
