/*
 * Runs test cases as two routines that share inTimer, InTestCaseItem and Testing: CaseDriver waits
 * on one ItemDriver per selected case while TimeOutWatcher counts seconds beside it. Init fills
 * types() and then caseNames, and LoadCaseList copies matching records into caseSelect, so a list
 * loaded before discovery selects nothing. A run that reaches its end or its time limit goes
 * through CaseFinish, which sends the results before clearing them. The profiler functions near
 * the end keep their own record, to which ItemDriver adds each case it starts.
 */
#include "devops/test/OTestManager.h"

#include <cxxabi.h>

#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "devops/core/DevopsUI.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestNetManager.h"
#include "devops/test/OTestNode.h"
#include "devops/test/OTestPanels.h"
#include "devops/test/SocketHelper.h"
#include "platform/engine/CallStack.h"
#include "platform/engine/Time.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Canvas.h"

namespace Devops::Test {
namespace {

using Platform::Reflection::Type;
using Platform::Reflection::TypeRegistry;
using Texts = OTestTexts;

// The registration is a side effect of initialising this constant, which is why nothing reads its
// value. The callback covers state that outlives a runner object: function-local statics, the
// OTestData globals and the singleton instances.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "OTestManager", [] {
        OTestManager::types().clear();
        // InitGameObj returns early while this pointer is set, so it must be emptied before a new
        // runner can be built.
        OTestManager::OTestobj().reset();
        OTestData::key.clear();
        OTestData::start = 0;
        OTestManager::ResetInstance();
        OTestDataManager::ResetInstance();
        OTestNetManager::ResetInstance();
        OTestNodeManager::ResetInstance();
        OTestAnimatorManager::ResetInstance();
        OTestUIManager::ResetInstance();
    });

void SendStatus(SocketStatus status) {
    SocketHelper::GetInstance().SendMessage(SocketStatusName(status));
}

const std::string& SimpleName(const CaseItemData& item) {
    static const std::string none;
    return item.type ? item.type->Name() : none;
}

// Null when there is no client, so that stopping, tagging and querying the profiler can cope
// without one.
Profiler::DevopsProfilerClient* Client() {
    return Profiler::DevopsProfilerClient::HasInstance() ? &Profiler::DevopsProfilerClient::Instance() : nullptr;
}

// Whole seconds, halves rounded up: 12.4 gives 12 and 12.5 gives 13.
float SecondsSinceStart() {
    return std::round(static_cast<float>(Platform::Time::RealtimeSinceStartup()));
}

} // namespace

// Valid indexes are 0 to 4; others, negative ones included, give an empty optional. The static
// gives the returned reference something lasting to point at.
const std::optional<std::string>& CaseItemData::Param(int index) const {
    static const std::optional<std::string> none;
    switch (index) {
    case 0:
        return CaseParam0;
    case 1:
        return CaseParam1;
    case 2:
        return CaseParam2;
    case 3:
        return CaseParam3;
    case 4:
        return CaseParam4;
    default:
        return none;
    }
}

// Rethrowing is the way to get at the object behind an exception_ptr. Something not derived from
// std::exception keeps the text "unknown exception" and an empty message.
std::string ExceptionFullText(const std::exception_ptr& error) {
    std::string type = "unknown exception", message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        // The demangled name is a malloc'd buffer owned by this function, copied into `type`
        // before it is freed. On failure the mangled name is used, and freeing null does nothing.
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        type = status == 0 && name ? name : typeid(e).name();
        std::free(name);
        message = e.what();
    } catch (...) {
    }
    return type + ": " + message + "\n" + Platform::CallStack::Current(1);
}

// ---- ICaseState ----
void ICaseState::OnEnter(const std::function<void()>& action) {
    // The action comes first so that the case's record is set up before the steps below can throw;
    // ErrorHandler then has a record to put the error step on.
    if (action)
        action();
    const Type* type = caseItemData->type;
    if (!type)
        throw std::runtime_error("case has no class");
    auto object = type->CreateInstance();
    // Ownership stays with `object` until the cast has succeeded, so the throw below still
    // destroys an instance of the wrong kind.
    auto* code = dynamic_cast<Platform::CodeLoad::CodeObject*>(object.get());
    if (!code)
        throw std::runtime_error("case class is not a code class: " + type->FullName());
    object.release();
    CaseObj.reset(code);
    // If "Start" throws, CaseObj is already set and the state is still Wait, so EndFailedCase can
    // still deliver "OnDestroy". If "Start" reports its end at once, that is kept in CaseFinish
    // and is not lost when the next line sets Running.
    CaseObj->Invoke(Texts::kStart);
    state_Enum = State_Enum::Running;
}

void ICaseState::OnExit() {
    // Moving the object out first means "OnDestroy" is called at most once. When it throws in
    // ItemDriver, EndFailedCase calls OnExit again, finds no object and only sets the state.
    auto object = std::move(CaseObj);
    state_Enum = State_Enum::Finished;
    if (object)
        object->Invoke(Texts::kOnDestroy);
}

void ICaseState::OnUpdate() {
    if (CaseFinish)
        state_Enum = State_Enum::Finished;
}

// ---- discovery and start-up ----
std::vector<const Type*>& OTestManager::types() {
    static std::vector<const Type*> list;
    return list;
}

std::shared_ptr<Platform::SceneObject>& OTestManager::OTestobj() {
    static std::shared_ptr<Platform::SceneObject> object;
    return object;
}

void OTestManager::RegisterToCore() {
    Core::DevopsUI::RegisterFunction(StaticDisplaySwitch, 0, Texts::kFunctionLabel);
    // Without a DevopsUI instance the runner is not built here; the first StaticDisplaySwitch
    // builds it.
    if (Core::DevopsUI::Instance())
        InitGameObj();
}

void OTestManager::InitGameObj() {
    if (OTestobj())
        return;
    // The runner object as the build's template lays it out: the managers, the node host and the main-thread
    // queue on one object kept across scene changes.
    auto object = Platform::SceneObject::Create("OTestManager");
    Platform::Object::DontDestroyOnLoad(object);
    object->AddComponent<Invoker>();
    object->AddComponent<OTestDataManager>();
    object->AddComponent<OTestNetManager>();
    object->AddComponent<OTestNodeManager>();
    object->AddComponent<OTestAnimatorManager>();
    auto ui = object->AddComponent<OTestUIManager>();
    auto canvas = MakeUiObject("OTestCanvas", object->GetTransform());
    ui->uiCanvas = canvas->AddComponent<Platform::Canvas>();
    ui->testUI = OTestUI::Build(canvas->GetTransform());
    ui->animator = MakeUiObject("animator", canvas->GetTransform());
    ui->animator->SetActive(false);
    auto manager = object->AddComponent<OTestManager>();
    // The window follows the runs through these hooks (the panels subscribe to the case events themselves).
    manager->onUiInit = [] {
        // The hooks look the UI manager up on each call instead of capturing it, so a call made
        // when there is none does nothing.
        if (auto* m = OTestUIManager::Instance())
            m->Init();
    };
    manager->onToggleWindow = [] {
        if (auto* m = OTestUIManager::Instance(); m && m->testUI)
            m->testUI->OnBtnUIShowClick();
    };
    manager->onRunStarted = [] {
        auto* m = OTestUIManager::Instance();
        if (!m || !m->testUI)
            return;
        m->HidePlane();
        m->StartTest();
        m->testUI->GetPlaneTesting()->InitCase();
        m->testUI->planeTestingMini->InitCase();
    };
    manager->onRunEnded = [] {
        if (auto* m = OTestUIManager::Instance())
            m->EndTest();
    };
    OTestobj() = object;
}

void OTestManager::StaticDisplaySwitch() {
    InitGameObj();
    if (auto* manager = Instance(); manager && manager->onToggleWindow)
        manager->onToggleWindow();
}

// A full-name match in any module wins over a simple-name match, because the first pass covers
// every module before the second begins. Asking for "Foo" finds an unqualified Foo in the last
// module before A.Foo in the first. Null means no match, which GetSubClassType accepts.
const Type* OTestManager::typen(const std::string& typeName) {
    const auto modules = TypeRegistry::Modules();
    if (modules.empty())
        return nullptr;
    for (const auto* module : modules)
        for (const Type* type : module->Types())
            if (type->FullName() == typeName)
                return type;
    for (const auto* module : modules)
        for (const Type* type : module->Types())
            if (type->Name() == typeName)
                return type;
    return nullptr;
}

void OTestManager::GetSubClassType(const Type* parentType) {
    if (!parentType)
        return;
    for (const auto* module : TypeRegistry::Modules())
        for (const Type* type : module->Types()) {
            // This test also passes deeper descendants; the comparison of the base's simple name
            // below narrows them to direct children. An empty caseFilter matches every name.
            // Matches are appended to the static list, so a second call with the same parent would
            // list its classes twice.
            if (!type->IsSubclassOf(*parentType))
                continue;
            const Type* base = type->BaseType();
            if (type->Name().find(otestObject.caseFilter) != std::string::npos && base &&
                base->Name() == parentType->Name())
                types().push_back(type);
        }
}

std::shared_ptr<CaseItemData> OTestManager::GetSubClassNames(const Type* type) {
    auto item = std::make_shared<CaseItemData>();
    item->type = type;
    return item;
}

void OTestManager::AddTestComponent() {
    for (const Type* type : types())
        caseNames.push_back(GetSubClassNames(type));
}

// Cases are selected in the order of the incoming list, matched by simple name, and names without
// a discovered class are skipped silently. The records are shared with caseNames, not copied, so a
// class named twice is selected twice with the parameters of its last entry. caseSelect is
// appended to, not replaced.
void OTestManager::LoadCaseList(const CaseNetList& NetList) {
    buildRunId = NetList.buildRunId;
    buildTaskId = NetList.buildTaskId;
    jobId = NetList.jobId;
    versionId = NetList.versionId;
    deviceId = NetList.deviceId;
    for (const auto& item : NetList.caseList)
        for (const auto& record : caseNames)
            if (SimpleName(*record) == item.Type) {
                record->CaseParam0 = item.CaseParam0;
                record->CaseParam1 = item.CaseParam1;
                record->CaseParam2 = item.CaseParam2;
                record->CaseParam3 = item.CaseParam3;
                record->CaseParam4 = item.CaseParam4;
                caseSelect.push_back(record);
            }
}

void OTestManager::InitConfig() {
    // The current value doubles as the default, so a missing preference leaves the layer
    // unchanged.
    OTestConfig::TestLayer = Platform::PlayerPrefs::GetInt(OTestDataConfig::OTestLayer, OTestConfig::TestLayer);
}

void OTestManager::Start() {
    Platform::StartRoutine(*this, Init());
}

Platform::Routine OTestManager::Init() {
    Platform::Log::Info(Texts::kLogInit);
    GameStartTime = OTestUtils::GetTimeStamp();
    InitConfig();
    // Discovery must precede AddTestComponent, which reads types(). Both run before the wait, so
    // caseNames is filled when the panels and the network manager are initialised.
    GetSubClassType(typen(Texts::kBaseClass));
    AddTestComponent();
    co_yield Platform::WaitForSeconds(2);
    if (onUiInit)
        onUiInit();
    if (auto* net = OTestNetManager::Instance())
        net->Init();
    co_yield nullptr;
}

// ---- runs ----
bool OTestManager::StartCases(bool) {
    if (Testing) {
        // A second driver would share the current case with the first.
        Platform::Log::Warning(Texts::kLogStartRefused);
        SendStatus(SocketStatus::TestStart);
        return false;
    }
    // Set before any hook or routine runs, so a start requested from inside one of them is
    // refused.
    Testing = true;
    TestFinished = false;
    if (auto* data = OTestDataManager::Instance())
        data->ClearCaseResult();
    // The subscriptions of the last run are dropped before onRunStarted, since the panels
    // subscribe again from that hook; clearing afterwards would remove the new ones.
    caseFailed.Clear();
    caseStart.Clear();
    caseEnd.Clear();
    if (onRunStarted)
        onRunStarted();
    SendStatus(SocketStatus::TestStart);
    m_caseHandle = Platform::StartRoutine(*this, CaseDriver());
    // Testing is false here if the run already ended inside StartRoutine; a watcher started then
    // would have no run to watch.
    if (Testing)
        m_timerHandle = Platform::StartRoutine(*this, TimeOutWatcher());
    return true;
}

Platform::Routine OTestManager::CaseDriver() {
    // The states are made up front, so changes to caseSelect during the run do not affect it. Each
    // selected entry gets its own state, even when two share a record.
    std::vector<std::shared_ptr<ICaseState>> states;
    for (const auto& item : caseSelect)
        states.push_back(std::make_shared<ICaseState>(item));
    Platform::Log::Info(Texts::kLogStartTest + std::to_string(states.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        std::exception_ptr error;
        try {
            // An exception from the case surfaces at this yield. It is carried out of the handler
            // and dealt with below, and the loop then goes on to the next case.
            co_yield ItemDriver(states[i]);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            const auto& type = states[i]->caseItemData->type;
            // Reported before the case is ended, so subscribers get caseFailed ahead of caseEnd.
            ErrorHandler(type ? type->FullName() : "OTestManager", ExceptionFullText(error));
            EndFailedCase(states[i]);
        }
    }
    // Set only when the driver has gone through its whole list; a run ended by the time limit
    // leaves it false. Testing stays true during the two-second wait, so a new start is still
    // refused.
    TestFinished = true;
    co_yield Platform::WaitForSecondsRealtime(2);
    CaseFinish();
}

Platform::Routine OTestManager::ItemDriver(std::shared_ptr<ICaseState> state) {
    // The state is passed by value so that the routine keeps it alive across its yields; `item`
    // refers into it.
    const CaseItemData& item = *state->caseItemData;
    Platform::Log::Info(Texts::kLogStartMethod + (item.type ? item.type->FullName() : std::string()));
    // Must be set before OnEnter, because CaseFinished acts on this pointer and the case may call
    // it from "Start". ProfilerDataAddCase reads it too.
    InTestCaseItem = state;
    ProfilerDataAddCase();
    // Restarting the shared counter makes the limit apply per case: with outTimer at 1000, two
    // cases of 600 seconds each both pass.
    inTimer = 0;
    caseStart.Invoke(item, true);
    state->OnEnter([&] { SetUpCase(item); });
    while (state->state_Enum == State_Enum::Running) {
        // The flag is read before the wait, so one more second passes after the end is noticed. A
        // case reporting its end at 3.4 seconds is seen at about 4 and left at about 5.
        if (state->CaseFinish)
            state->state_Enum = State_Enum::Finished;
        co_yield Platform::WaitForSecondsRealtime(1);
    }
    auto* data = OTestDataManager::Instance();
    // The end time is taken before OnExit, so it leaves out the time spent in "OnDestroy". A case
    // that failed earlier does not reach this point.
    if (!OTestData::key.empty() && data)
        if (CaseData* record = data->Find(OTestData::key))
            record->endTime = OTestUtils::GetTimeStamp();
    // If this throws, the caseEnd below is skipped here and raised by EndFailedCase instead.
    state->OnExit();
    caseEnd.Invoke(item, true);
    InTestCaseItem.reset();
}

// A failed case still gets its "OnDestroy" and caseEnd, so nothing of it leaks into the next case.
void OTestManager::EndFailedCase(const std::shared_ptr<ICaseState>& state) {
    try {
        state->OnExit();
    } catch (const std::exception& e) {
        Platform::Log::Error(Texts::kLogOnDestroyFailed + std::string(e.what()));
    } catch (...) {
        Platform::Log::Error(Texts::kLogOnDestroyFailed);
    }
    caseEnd.Invoke(*state->caseItemData, true);
    if (InTestCaseItem == state)
        InTestCaseItem.reset();
}

void OTestManager::ErrorHandler(const std::string& declaringClass, const std::string& fullText) {
    Platform::Log::Error(fullText);
    if (auto* data = OTestDataManager::Instance()) {
        // A failure to store the step is logged and goes no further, so the caseFailed subscribers
        // are still told.
        try {
            data->SetErrorSteps(declaringClass, fullText, false);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e); // no record to carry the step (the set-up itself failed)
        }
    }
    if (!caseFailed.Empty())
        caseFailed.Invoke(fullText);
}

Platform::Routine OTestManager::TimeOutWatcher() {
    while (inTimer < outTimer) {
        ++inTimer;
        co_yield Platform::WaitForSecondsRealtime(1);
    }
    m_timerHandle = {}; // this routine ends the run itself
    // The handle was emptied first, so Stop does not stop the routine that is calling it and the
    // steps below still run. The driver is stopped, so the remaining cases are not started.
    Stop();
    // The step must be added before CaseFinish, which sends the results and clears them.
    // OTestData::key still names the case that ran out of time.
    if (auto* data = OTestDataManager::Instance())
        data->SetTimeOutSteps(Texts::kTimeOutStep, OTestData::key + Texts::kTimeOutLog, false);
    CaseFinish();
}

void OTestManager::Stop() {
    // Stops the driver first, so it cannot move on to another case while the current one is being
    // ended. Stop sends no results itself; TimeOutWatcher calls CaseFinish for that.
    Platform::StopRoutine(m_caseHandle);
    m_caseHandle = {};
    // A watcher left running would end a later run at its limit.
    Platform::StopRoutine(m_timerHandle);
    m_timerHandle = {};
    if (InTestCaseItem && InTestCaseItem->state_Enum == State_Enum::Running) {
        InTestCaseItem->state_Enum = State_Enum::Finished;
        InTestCaseItem->OnExit();
    }
    Testing = false;
}

void OTestManager::CaseFinish() {
    Platform::StopRoutine(m_timerHandle);
    m_timerHandle = {};
    // SendData reads the results that ClearCaseResult drops, so the order matters. Testing is
    // cleared before onRunEnded, which lets that hook start another run.
    SendData();
    SendStatus(SocketStatus::TestFinish);
    if (auto* data = OTestDataManager::Instance())
        data->ClearCaseResult();
    Testing = false;
    if (onRunEnded)
        onRunEnded();
}

void OTestManager::CaseFinished() {
    // Ends the current case only, by a flag that ItemDriver polls, whereas CaseFinish ends the
    // whole run. Between cases there is nothing to flag and the call has no effect.
    if (InTestCaseItem)
        InTestCaseItem->CaseFinish = true;
}

void OTestManager::SetUpCase(const CaseItemData& caseItem) {
    // The simple name is the key under which ItemDriver later finds this record. It is left in
    // place after the case ends.
    OTestData::key = SimpleName(caseItem);
    OTestData::start = OTestUtils::GetTimeStamp();
    if (auto* data = OTestDataManager::Instance())
        data->CreateCaseData(OTestData::key);
}

// ---- results and profiler hooks ----
void OTestManager::SendData() {
    auto* data = OTestDataManager::Instance();
    if (!data)
        return;
    SocketData message;
    message.result = data->CaseResultToJson();
    const std::string text = Texts::kResultPrefix + Platform::JsonRecord::ToJson(message);
    Platform::Log::Info(text);
    SocketHelper::GetInstance().SendMessage(text);
}

void OTestManager::StartProfiler(const std::vector<std::string>& profilerTag, std::int32_t time, bool) {
    if (!startprofiler)
        return;
    auto& client = Profiler::DevopsProfilerClient::Instance();
    client.SetInterval(time);
    // The connection is not awaited, so the profiler record below begins whether or not it
    // succeeds.
    client.ConnectServer(true, buildRunId, deviceId, planName, profilerTag).Forget();
    client.SetTagData(GetSceneObject() ? GetSceneObject()->GetTag() : std::string());
    Platform::Log::Info(Texts::kLogStartProfiler);
    profilerData = std::make_shared<ProfilerData>();
    profilerData->time[0] = SecondsSinceStart();
    // Covers profiling started in the middle of a case: ItemDriver's own call came when there was
    // no record yet. Outside a case it adds nothing.
    ProfilerDataAddCase();
}

void OTestManager::StopProfiler() {
    if (!startprofiler)
        return;
    auto* client = Client();
    if (profilerData) {
        profilerData->time[1] = SecondsSinceStart();
        // The report id is read before the client is disconnected below; without a client it is
        // empty.
        profilerData->profilerId = client ? client->GetReportId() : std::string();
        SocketHelper::GetInstance().SendMessage(Texts::kProfilerPrefix + Platform::JsonRecord::ToJson(*profilerData));
    }
    if (client)
        client->StopConnectServer();
    // Later cases are then no longer added, and a second stop sends no second message.
    profilerData.reset();
}

void OTestManager::SendTag(const std::string& tag) {
    // The tag goes to the controller even when profiling is off; only the client call depends on
    // startprofiler.
    SocketHelper::GetInstance().SendMessage(Texts::kTagPrefix + tag);
    if (startprofiler)
        Profiler::DevopsProfilerClient::Instance().SetTagData(tag);
}

void OTestManager::ProfilerTag(const std::string& tag) {
    if (!startprofiler)
        return;
    if (auto* client = Client())
        client->SetRemark(tag);
}

void OTestManager::ProfilerSnap() {
    if (startprofiler)
        Profiler::DevopsProfilerClient::Instance().ProfilerScreenShot(false);
}

void OTestManager::ObjectReferences() {
    if (startprofiler)
        Profiler::DevopsProfilerClient::Instance().ObjectReferences();
}

bool OTestManager::isProfilerStart() const {
    // Reports the client's own state and does not look at startprofiler.
    auto* client = Client();
    return client && client->IsOpen();
}

void OTestManager::ProfilerSnapPremises() {
    if (startprofiler)
        Profiler::DevopsProfilerClient::Instance().ScreenShotNative();
}

void OTestManager::ProfilerDataAddCase() {
    if (!profilerData || !InTestCaseItem)
        return;
    // One entry per started case, so a class run twice appears twice and caseCount is 2.
    profilerData->caseNames.push_back(SimpleName(*InTestCaseItem->caseItemData));
    profilerData->caseCount = static_cast<std::int32_t>(profilerData->caseNames.size());
}

} // namespace Devops::Test
