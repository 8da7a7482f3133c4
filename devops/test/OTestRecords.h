// devops/test/OTestRecords.h
//
// The functional-test runner's records, each written as JSON with its field names as keys in declaration order
// (Platform::JsonRecord, no blanks): the step results sent to the controller ("&result&&" + SocketData), the
// screenshot, frame-rate and profiler messages, the start command's case list, the test server's request and
// response forms, and the run history kept under the preference "TestHistory". A step without a snapshot writes
// "snapshot":null.
// CaseHistoryData::Push keeps the history newest first and at most kMaxRuns runs (the oldest dropped), so the
// stored preference cannot grow without bound.
// Threads: plain data; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Devops::Test {

// The values are written out, so moving a name to another place in the list does not change the
// number it stands for; the same goes for the two enums below.
enum class ScreenType : std::int32_t { None = 0, SceenShot = 1, ObjectShot = 2 };
enum class State_Enum : std::int32_t { Wait = 0, Running = 1, Finished = 2 };
enum class SocketStatus : std::int32_t {
    TestStart = 0,
    TestEnd = 1,
    ClientSuccess = 2,
    Status = 3,
    TestFinish = 4,
    TestWait = 5
};
const char* SocketStatusName(SocketStatus status);

// The size and the content are separate members and nothing here checks one against the other, so
// whoever fills the record has to set both.
struct Snapshot {
    std::string tag;
    std::string name;
    std::string content;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t frameCount = 0;
    bool profiler = false;
    // The keys come from this tuple and not from the members themselves: a member added above but
    // not listed here is left out of the JSON, and its place in the tuple decides its place in the
    // text.
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Snapshot, tag), PLATFORM_JSON_FIELD(Snapshot, name),
                               PLATFORM_JSON_FIELD(Snapshot, content), PLATFORM_JSON_FIELD(Snapshot, width),
                               PLATFORM_JSON_FIELD(Snapshot, height), PLATFORM_JSON_FIELD(Snapshot, frameCount),
                               PLATFORM_JSON_FIELD(Snapshot, profiler));
    }
};

// Its four keys have the same names and types as in Snapshot, but the two structs are not related;
// a change to one does not reach the other.
struct ImageData {
    std::string name;
    std::string content;
    std::int32_t width = 0;
    std::int32_t height = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ImageData, name), PLATFORM_JSON_FIELD(ImageData, content),
                               PLATFORM_JSON_FIELD(ImageData, width), PLATFORM_JSON_FIELD(ImageData, height));
    }
};

struct StepData {
    static constexpr const char* kPassed = "passed";
    static constexpr const char* kFailed = "failed";
    std::string name;
    // A fresh step already counts as passed, so only a failing step has to overwrite this.
    std::string result = kPassed;
    std::string log;
    std::int64_t endTime = 0;
    // Null until a snapshot is attached. Copies of a step share the one Snapshot, so a change made
    // through one copy shows in the others.
    std::shared_ptr<Snapshot> snapshot;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StepData, name), PLATFORM_JSON_FIELD(StepData, result),
                               PLATFORM_JSON_FIELD(StepData, log), PLATFORM_JSON_FIELD(StepData, endTime),
                               PLATFORM_JSON_FIELD(StepData, snapshot));
    }
};

struct CaseData {
    // A third result beside the two in StepData; results are plain strings, so compare them by
    // content and not by pointer.
    static constexpr const char* kError = "error";
    std::string caseName;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    // Stored as its own number: nothing in this struct works it out from startTime and endTime, so
    // it stays 0 until it is set.
    std::int64_t caseCost = 0;
    // Starts as passed and is not derived from `steps`. Adding a failed step leaves it unchanged;
    // the code that records the failure must set this as well.
    std::string caseResult = StepData::kPassed;
    std::vector<StepData> steps;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CaseData, caseName), PLATFORM_JSON_FIELD(CaseData, startTime),
                               PLATFORM_JSON_FIELD(CaseData, endTime), PLATFORM_JSON_FIELD(CaseData, caseCost),
                               PLATFORM_JSON_FIELD(CaseData, caseResult), PLATFORM_JSON_FIELD(CaseData, steps));
    }
};

struct TestData {
    // The member's spelling is also the JSON key, so renaming it changes the message. CaseNetList
    // has a buildRunId that is a string, so a value taken from there must be converted to a number
    // first.
    std::int32_t buildRundId = 0;
    std::string testPlanName = "test";
    std::string engineType;
    std::string startType;
    std::string cpuModel;
    std::string gpuModel;
    std::vector<std::string> tags;
    std::string engineVersion;
    std::string autoPluginVersion = "1.0";
    std::string testPluginVersion = "1.0";
    std::string deviceId;
    std::string systemType;
    std::string systemVersion;
    std::string appVersion;
    std::string packageId;
    // The five counts are independent members. Adding a case to `datas` does not raise them, so
    // the total and the count for the result have to be kept in step by the code that fills the
    // record.
    std::int32_t totalCaseCount = 0;
    std::int32_t passedCaseCount = 0;
    std::int32_t failedCaseCount = 0;
    std::int32_t skippedCaseCount = 0;
    std::int32_t errorCaseCount = 0;
    std::vector<CaseData> datas;

    // A record filled with this device's description.
    static TestData Make();

    // Two tuples of 11 and 10 fields are joined into one of 21. tuple_cat keeps the order, so
    // systemType follows deviceId directly and the split does not show in the JSON; a new field
    // goes into the half where its neighbours are.
    static constexpr auto Fields() {
        return std::tuple_cat(
            std::make_tuple(PLATFORM_JSON_FIELD(TestData, buildRundId), PLATFORM_JSON_FIELD(TestData, testPlanName),
                            PLATFORM_JSON_FIELD(TestData, engineType), PLATFORM_JSON_FIELD(TestData, startType),
                            PLATFORM_JSON_FIELD(TestData, cpuModel), PLATFORM_JSON_FIELD(TestData, gpuModel),
                            PLATFORM_JSON_FIELD(TestData, tags), PLATFORM_JSON_FIELD(TestData, engineVersion),
                            PLATFORM_JSON_FIELD(TestData, autoPluginVersion),
                            PLATFORM_JSON_FIELD(TestData, testPluginVersion), PLATFORM_JSON_FIELD(TestData, deviceId)),
            std::make_tuple(
                PLATFORM_JSON_FIELD(TestData, systemType), PLATFORM_JSON_FIELD(TestData, systemVersion),
                PLATFORM_JSON_FIELD(TestData, appVersion), PLATFORM_JSON_FIELD(TestData, packageId),
                PLATFORM_JSON_FIELD(TestData, totalCaseCount), PLATFORM_JSON_FIELD(TestData, passedCaseCount),
                PLATFORM_JSON_FIELD(TestData, failedCaseCount), PLATFORM_JSON_FIELD(TestData, skippedCaseCount),
                PLATFORM_JSON_FIELD(TestData, errorCaseCount), PLATFORM_JSON_FIELD(TestData, datas)));
    }
};

// Wraps the whole test record under the single key "result", so the text has the form
// {"result":{...}} and not the bare fields of TestData.
struct SocketData {
    TestData result;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(SocketData, result)); }
};

struct ProfilerData {
    std::string profilerId;
    // The braces set both values to 0; without them a fresh record would hold indeterminate
    // numbers, because std::array does not initialise its floats by itself.
    std::array<float, 2> time{};
    // Kept beside caseNames and not computed from its size, so both must be updated together when
    // a name is added.
    std::int32_t caseCount = 0;
    std::vector<std::string> caseNames;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ProfilerData, profilerId), PLATFORM_JSON_FIELD(ProfilerData, time),
                               PLATFORM_JSON_FIELD(ProfilerData, caseCount),
                               PLATFORM_JSON_FIELD(ProfilerData, caseNames));
    }
};

struct FPSData {
    float FPS = 0;
    float jank = 0;
    float bigJank = 0;
    // A float here, while Snapshot counts frames in 64-bit integers. A float holds every whole
    // number exactly only up to 16,777,216; beyond that neighbouring counts can fall together.
    float frameCount = 0;
    std::int64_t timer = 0;
    std::int64_t gameTimer = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(FPSData, FPS), PLATFORM_JSON_FIELD(FPSData, jank),
                               PLATFORM_JSON_FIELD(FPSData, bigJank), PLATFORM_JSON_FIELD(FPSData, frameCount),
                               PLATFORM_JSON_FIELD(FPSData, timer), PLATFORM_JSON_FIELD(FPSData, gameTimer));
    }
};

// The parameters are five separate strings and not a list, so a sixth has no place without a new
// member and a new entry in Fields(). These keys start with a capital letter, and the case must be
// kept.
struct CaseNetItemData {
    std::string Type;
    std::string Method;
    std::string CaseParam0;
    std::string CaseParam1;
    std::string CaseParam2;
    std::string CaseParam3;
    std::string CaseParam4;
    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(CaseNetItemData, Type), PLATFORM_JSON_FIELD(CaseNetItemData, Method),
            PLATFORM_JSON_FIELD(CaseNetItemData, CaseParam0), PLATFORM_JSON_FIELD(CaseNetItemData, CaseParam1),
            PLATFORM_JSON_FIELD(CaseNetItemData, CaseParam2), PLATFORM_JSON_FIELD(CaseNetItemData, CaseParam3),
            PLATFORM_JSON_FIELD(CaseNetItemData, CaseParam4));
    }
};

// The ids are strings here, buildRunId included, so they can hold text that is not a number.
struct CaseNetList {
    std::string planName;
    std::string buildRunId;
    std::string buildTaskId;
    std::string jobId;
    std::string versionId;
    std::string deviceId;
    bool startprofiler = false;
    std::int64_t caseTime = 10000;
    std::vector<CaseNetItemData> caseList;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CaseNetList, planName), PLATFORM_JSON_FIELD(CaseNetList, buildRunId),
                               PLATFORM_JSON_FIELD(CaseNetList, buildTaskId), PLATFORM_JSON_FIELD(CaseNetList, jobId),
                               PLATFORM_JSON_FIELD(CaseNetList, versionId), PLATFORM_JSON_FIELD(CaseNetList, deviceId),
                               PLATFORM_JSON_FIELD(CaseNetList, startprofiler),
                               PLATFORM_JSON_FIELD(CaseNetList, caseTime), PLATFORM_JSON_FIELD(CaseNetList, caseList));
    }
};

// ---- test server forms ----
template <class Data> struct RequestData {
    // Starts false, so a form that was never filled in does not report a success.
    bool result = false;
    std::string msg;
    // Held by value, so Data must be a complete type, and it must be default-constructible for an
    // empty form to be made. Its own fields are nested under "data" and do not mix with `result`
    // and `msg`.
    Data data;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(RequestData, result), PLATFORM_JSON_FIELD(RequestData, msg),
                               PLATFORM_JSON_FIELD(RequestData, data));
    }
};
// The empty tuple means that there are no keys to write, which still makes it usable as the Data
// of a RequestData.
struct ResponseData {
    static constexpr auto Fields() { return std::make_tuple(); }
};
// Carries a whole CaseNetList under "data", so a key added to that struct appears in this form
// too.
struct ResponseConfigData {
    std::string env = "dev";
    CaseNetList data;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ResponseConfigData, env),
                               PLATFORM_JSON_FIELD(ResponseConfigData, data));
    }
};
// Has the same default as ResponseConfigData, but as a separate literal; changing one does not
// change the other.
struct ResponseGetData {
    std::string env = "dev";
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(ResponseGetData, env)); }
};
struct Attachments {
    std::string name;
    std::string source;
    std::string type;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(Attachments, name), PLATFORM_JSON_FIELD(Attachments, source),
                               PLATFORM_JSON_FIELD(Attachments, type));
    }
};
struct LabelData {
    std::string name;
    std::string value;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(LabelData, name), PLATFORM_JSON_FIELD(LabelData, value));
    }
};
struct BeforesData {
    std::string name;
    std::string status;
    std::int64_t start = 0;
    std::int64_t stop = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(BeforesData, name), PLATFORM_JSON_FIELD(BeforesData, status),
                               PLATFORM_JSON_FIELD(BeforesData, start), PLATFORM_JSON_FIELD(BeforesData, stop));
    }
};

// ---- run history ----
struct CaseHItemData {
    // The name of the case's type, which ItemHistory::LoadCaseList compares with the names of the
    // known cases. After a case type is renamed, runs stored earlier no longer find it.
    std::string type;
    // A CaseStatus stored as its number and cast back when a run is opened. Renumbering CaseStatus
    // would give the runs already stored a different status.
    std::int32_t status = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CaseHItemData, type), PLATFORM_JSON_FIELD(CaseHItemData, status));
    }
};
// One run, split by result. There is no stored total: ItemHistory::InitCase adds the three list
// sizes, so a case put into two lists would be counted twice.
struct CaseHistoryItemData {
    std::vector<CaseHItemData> caseSuccessed;
    std::vector<CaseHItemData> caseWait;
    std::vector<CaseHItemData> caseFailed;
    // Kept as text and shown unchanged by ItemHistory::InitCase, with no parsing on the way.
    std::string time;
    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(CaseHistoryItemData, caseSuccessed), PLATFORM_JSON_FIELD(CaseHistoryItemData, caseWait),
            PLATFORM_JSON_FIELD(CaseHistoryItemData, caseFailed), PLATFORM_JSON_FIELD(CaseHistoryItemData, time));
    }
};
struct CaseHistoryData {
    static constexpr std::size_t kMaxRuns = 50;
    // The vector itself has no limit. Add runs through Push, because one inserted directly skips
    // both the order and the cap.
    std::vector<CaseHistoryItemData> caseHistories;
    // Puts `run` first and drops the oldest runs beyond kMaxRuns.
    void Push(CaseHistoryItemData run);
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(CaseHistoryData, caseHistories)); }
};
struct CaseHistoryListData {
    static constexpr auto Fields() { return std::make_tuple(); }
};

} // namespace Devops::Test
