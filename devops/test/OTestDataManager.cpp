#include "devops/test/OTestDataManager.h"

#include <chrono>
#include <stdexcept>

#include "devops/core/DevopsScreenshot.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "devops/test/OTestManager.h"
#include "devops/test/SocketHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"
#include "platform/json/JsonRecord.h"

namespace Devops::Test {

namespace {
constexpr const char* kEngineType = "elvora";
constexpr const char* kStartType = "自动";
} // namespace

const char* SocketStatusName(SocketStatus status) {
    switch (status) {
    case SocketStatus::TestStart:
        return "TestStart";
    case SocketStatus::TestEnd:
        return "TestEnd";
    case SocketStatus::ClientSuccess:
        return "ClientSuccess";
    case SocketStatus::Status:
        return "Status";
    case SocketStatus::TestFinish:
        return "TestFinish";
    case SocketStatus::TestWait:
        return "TestWait";
    }
    return "";
}

TestData TestData::Make() {
    TestData data;
    data.engineType = kEngineType;
    data.startType = kStartType;
    data.cpuModel = Platform::SystemInfo::ProcessorType();
    data.gpuModel = Platform::SystemInfo::GraphicsDeviceName();
    data.engineVersion = Profiler::DevopsProfilerClient::GetEngineVersion();
    data.deviceId = Platform::SystemInfo::DeviceModel();
    data.systemType = Platform::Application::IsMobilePlatform() ? "Handheld" : "Desktop";
    data.systemVersion = Platform::SystemInfo::OperatingSystem();
    data.appVersion = Platform::Application::Version();
    data.packageId = Platform::Application::Identifier();
    return data;
}

void CaseHistoryData::Push(CaseHistoryItemData run) {
    caseHistories.insert(caseHistories.begin(), std::move(run));
    if (caseHistories.size() > kMaxRuns)
        caseHistories.resize(kMaxRuns);
}

// ---- OTestDataManager ----
CaseData* OTestDataManager::Find(const std::string& key) {
    for (auto& [name, record] : CaseResults)
        if (name == key)
            return &record;
    return nullptr;
}

CaseData& OTestDataManager::Current() {
    if (CaseData* record = Find(OTestData::key))
        return *record;
    throw std::out_of_range("The given key '" + OTestData::key + "' was not present in the dictionary.");
}

void OTestDataManager::CreateCaseData(const std::string& key) {
    if (Find(key))
        throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
    CaseData record;
    record.caseName = key;
    record.startTime = OTestUtils::GetTimeStamp();
    CaseResults.emplace_back(key, std::move(record));
}

void OTestDataManager::AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag,
                                    bool successed, ScreenType screenType) {
    CaseData& record = Current();
    StepData step;
    step.name = key;
    step.result = successed ? StepData::kPassed : StepData::kFailed;
    step.log = des;
    step.endTime = OTestUtils::GetTimeStamp();
    if (record.caseResult == StepData::kPassed)
        record.caseResult = step.result;
    auto* manager = OTestManager::Instance();
    if (manager)
        manager->ProfilerTag(key);
    if (screenType != ScreenType::None) {
        if (manager && manager->startprofiler) {
            if (screenType == ScreenType::SceenShot)
                manager->ObjectReferences();
            else
                manager->ProfilerSnap();
        }
        step.snapshot = std::make_shared<Snapshot>(OTestUtils::ScreenShot(OTestTexts::kFailShot));
        step.snapshot->tag = tag;
        step.snapshot->profiler = manager && manager->isProfilerStart();
    }
    record.steps.push_back(std::move(step));
    if (manager)
        manager->SendData();
}

void OTestDataManager::SetErrorSteps(const std::string& key, const std::string& des, bool) {
    auto snapshot = std::make_shared<Snapshot>(OTestUtils::ScreenShot(OTestTexts::kFailShot));
    CaseData& record = Current();
    auto* manager = OTestManager::Instance();
    snapshot->profiler = manager && manager->isProfilerStart();
    StepData step;
    step.name = key;
    step.result = StepData::kFailed;
    step.log = des;
    step.endTime = OTestUtils::GetTimeStamp();
    step.snapshot = std::move(snapshot);
    record.steps.push_back(std::move(step));
    record.caseResult = CaseData::kError;
    record.endTime = OTestUtils::GetTimeStamp();
    record.caseCost = record.endTime - record.startTime;
    if (manager)
        manager->SendData();
}

void OTestDataManager::SetTimeOutSteps(const std::string& key, const std::string& des, bool successed) {
    CaseData* record = Find(OTestData::key);
    if (!record && !CaseResults.empty())
        record = &CaseResults.back().second;
    auto* manager = OTestManager::Instance();
    // The watcher fired before any case was set up: there is no record to carry the step.
    if (record) {
        StepData step;
        step.name = key;
        step.result = successed ? StepData::kPassed : StepData::kFailed;
        step.log = des;
        record->steps.push_back(std::move(step));
        record->caseResult = successed ? StepData::kPassed : StepData::kFailed;
        record->endTime = OTestUtils::GetTimeStamp();
        record->caseCost = record->endTime - record->startTime;
    }
    if (manager)
        manager->SendData();
}

TestData OTestDataManager::CaseResultToJson() {
    TestData data = TestData::Make();
    data.testPlanName = planName;
    for (auto& [name, record] : CaseResults) {
        record.caseCost = record.endTime - record.startTime;
        data.datas.push_back(record);
        if (record.caseResult == StepData::kPassed)
            ++data.passedCaseCount;
        else if (record.caseResult == StepData::kFailed)
            ++data.failedCaseCount;
        else if (record.caseResult == CaseData::kError)
            ++data.errorCaseCount;
    }
    if (auto* manager = OTestManager::Instance())
        data.totalCaseCount = static_cast<std::int32_t>(manager->caseSelect.size());
    return data;
}

// ---- OTestUtils ----
std::int64_t OTestUtils::GetTimeStamp() {
    using namespace std::chrono;
    return (duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 500) / 1000;
}

std::int64_t OTestUtils::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Snapshot OTestUtils::ScreenShot(const std::string&) {
    std::string path;
    if (auto* m = OTestManager::Instance())
        path = m->versionId + "/job-" + m->jobId + "/" + m->buildTaskId + "/" + m->buildRunId + "/";
    Snapshot snapshot;
    snapshot.name = path + Core::DevopsScreenshot::Instance().GetScreenShot(true, path, nullptr);
    ImageData image;
    image.name = snapshot.name;
    SocketHelper::GetInstance().SendMessage(OTestTexts::kImagePrefix + Platform::JsonRecord::ToJson(image));
    snapshot.frameCount = Platform::Time::FrameCount();
    return snapshot;
}

void OTestUtils::AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                              ScreenType screenType) {
    auto* data = OTestDataManager::Instance();
    if (!data)
        throw std::out_of_range("The given key '" + OTestData::key + "' was not present in the dictionary.");
    data->AddCaseSteps(key, des, tag, successed, screenType);
}

} // namespace Devops::Test
