// devops/test/OTestDataManager.h
//
// OTestDataManager — the step results of the current run: one CaseData per case set up, kept in set-up order
// under the case's simple class name. Steps go to the record of the case being run (OTestData::key); every step
// sends the whole run to the controller (OTestManager::SendData). The first failed step marks its case "failed",
// an error step marks it "error" for good; the time-out step carries no end time and no snapshot. A duplicate key
// is refused (std::invalid_argument) and a step outside any record raises std::out_of_range, to the caller.
// OTestUtils — Unix time in seconds and milliseconds, and the screenshot of a step (captured and uploaded by the
// devops screenshot service under versionId/job-jobId/buildTaskId/buildRunId/, announced with "Image&&").
// Threads: main thread.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"

namespace Devops::Test {

struct OTestData {
    static inline std::string key;
    static inline std::int64_t start = 0;
};

class OTestDataManager : public Singleton<OTestDataManager> {
public:
    std::vector<std::pair<std::string, CaseData>> CaseResults;
    std::string planName;

    void CreateCaseData(const std::string& key);
    void AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                      ScreenType screenType);
    void SetErrorSteps(const std::string& key, const std::string& des, bool successed);
    void SetTimeOutSteps(const std::string& key, const std::string& des, bool successed);
    void ClearCaseResult() { CaseResults.clear(); }
    TestData CaseResultToJson();
    // The record under `key`, or null.
    CaseData* Find(const std::string& key);

private:
    CaseData& Current();
};

struct OTestUtils {
    static std::int64_t GetTimeStamp();
    static std::int64_t GetTime();
    static Snapshot ScreenShot(const std::string& des);
    static void AddCaseSteps(const std::string& key, const std::string& des, const std::string& tag, bool successed,
                             ScreenType screenType);
    // Logs the UI objects under the first touch (OTestNode.h).
    static void ClickOverGUI();
};

} // namespace Devops::Test
