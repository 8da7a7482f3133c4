// devops/test/OTestManager.h
//
// OTestManager — the functional-test runner. At start-up it discovers the case classes: the direct subclasses of
// the registered class "BP_Base" (a code module declares them, platform/codeload) whose simple names contain the
// settings' caseFilter (case-sensitive; grandchildren never), one CaseItemData each. A run (StartCases) drives the
// selected cases one after another as routines on the main thread: each case object is made by its class's
// factory, "Start" begins it, the case reports its end through CaseFinished (polled once a second of real time),
// and "OnDestroy" ends it. A per-case limit of outTimer seconds ends the whole run with a "Time Out" step. An
// exception in a case becomes an error step; the case still gets "OnDestroy" (a throwing one is logged) and
// caseEnd, and the run goes on. Stop ends the run and its time-out watcher at once; a start while a run is in
// progress is refused (the controller is answered "TestStart"). Statuses "TestStart" and "TestFinish" and the
// results go to the controller through the command server (SocketHelper).
// ICaseState — one selected case in one run: Wait, Running (after Start), Finished.
// Profiler hooks drive the devops profiling client only when startprofiler was set by a start command.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"
#include "platform/async/Routine.h"
#include "platform/codeload/CodeModules.h"
#include "platform/engine/CallbackList.h"

namespace Devops::Test {

struct OTestSettingsAsset {
    std::string caseFilter;
};

class ICaseState {
public:
    explicit ICaseState(std::shared_ptr<CaseItemData> item) : caseItemData(std::move(item)) {}
    std::shared_ptr<CaseItemData> caseItemData;
    State_Enum state_Enum = State_Enum::Wait;
    std::unique_ptr<Platform::CodeLoad::CodeObject> CaseObj;
    bool CaseFinish = false;

    // Runs `action`, makes the case object and calls its "Start"; Running after.
    void OnEnter(const std::function<void()>& action);
    // Calls "OnDestroy" on the case object (if any); Finished, and the object released, even when it throws.
    void OnExit();
    void OnUpdate();
};

class OTestManager : public Singleton<OTestManager> {
public:
    std::int64_t outTimer = 1000;
    std::int32_t inTimer = 0;
    OTestSettingsAsset otestObject;
    std::vector<std::shared_ptr<CaseItemData>> caseNames;
    std::vector<std::shared_ptr<CaseItemData>> caseSelect;
    Platform::CallbackList<const CaseItemData&, bool> caseStart;
    Platform::CallbackList<const CaseItemData&, bool> caseEnd;
    Platform::CallbackList<const std::string&> caseFailed;
    bool Testing = false;
    bool TestFinished = false;
    bool startprofiler = false;
    std::string buildRunId, buildTaskId, jobId, versionId, planName, deviceId;
    std::int64_t GameStartTime = 0;
    std::shared_ptr<ICaseState> InTestCaseItem;
    std::shared_ptr<ProfilerData> profilerData;

    // Discovered case classes, in discovery order.
    static std::vector<const Platform::Reflection::Type*>& types();
    // The runner object, or null until InitGameObj.
    static std::shared_ptr<Platform::SceneObject>& OTestobj();

    static void RegisterToCore();
    // Makes the runner object once (its components: the managers, the node host and the main-thread queue).
    static void InitGameObj();
    static void StaticDisplaySwitch();
    static const Platform::Reflection::Type* typen(const std::string& typeName);

    void GetSubClassType(const Platform::Reflection::Type* parentType);
    std::shared_ptr<CaseItemData> GetSubClassNames(const Platform::Reflection::Type* type);
    void AddTestComponent();
    void LoadCaseList(const CaseNetList& NetList);
    void InitConfig();

    bool StartCases(bool startprofiler);
    void Stop();
    void CaseFinish();
    void CaseFinished();
    void SetUpCase(const CaseItemData& caseItem);

    void SendData();
    void StartProfiler(const std::vector<std::string>& profilerTag, std::int32_t time, bool snap);
    void StopProfiler();
    void SendTag(const std::string& tag);
    void ProfilerTag(const std::string& tag);
    void ProfilerSnap();
    void ObjectReferences();
    bool isProfilerStart() const;
    void ProfilerSnapPremises();
    void ProfilerDataAddCase();

    // Hooks of the runner's panels: main window first panel, running indicator, subscriptions (set by the UI).
    std::function<void()> onRunStarted;
    std::function<void()> onRunEnded;
    std::function<void()> onToggleWindow;
    std::function<void()> onUiInit;

    void Start() override;

private:
    Platform::Routine Init();
    Platform::Routine CaseDriver();
    Platform::Routine ItemDriver(std::shared_ptr<ICaseState> state);
    Platform::Routine TimeOutWatcher();
    void ErrorHandler(const std::string& declaringClass, const std::string& fullText);
    void EndFailedCase(const std::shared_ptr<ICaseState>& state);

    Platform::RoutineHandle m_timerHandle;
    Platform::RoutineHandle m_caseHandle;
};

// The full text of the exception being handled: its type, message and the stack where it is handled.
std::string ExceptionFullText(const std::exception_ptr& error);

} // namespace Devops::Test
