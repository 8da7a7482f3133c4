// devops/test/OTestNetManager.h
//
// OTestNetManager — the runner's side of the command connection and of the test server. Init starts the command
// server and routes its commands here (main thread): "Status" (the whole text) is answered "TestStart" during a
// run, else "TestWait"; a text containing "vexa_Start" carries a CaseNetList as its second "$" piece and starts a
// run with it (refused with "TestStart" while one runs; a piece that is not such JSON closes the connection with
// a log line); anything else is only logged. While a run is in progress it sends a frame-rate sample
// ("DATAFPS$" + FPSData) each second of unscaled time, counting janks (a frame over 1/12 s and twice the mean of
// the three before it; over 0.125 s a big jank too).
// Test-server requests (OTestNetConfig::url + name): JSON posts with their answers parsed as RequestData, uploads of
// files under the persistent folder, each failure logged and handed to the handler as false.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"
#include "platform/async/Routine.h"

namespace Devops::Test {

class OTestNetManager : public Singleton<OTestNetManager> {
public:
    const std::string reuslt = "result";
    const std::string upload = "upload";
    const std::string config = "config";
    const std::string getConfig = "getConfig";

    float fps = 0;
    float totalTimer = 0;
    float last_1_frame_cost = 0;
    float last_2_frame_cost = 0;
    float last_3_frame_cost = 0;
    std::int32_t jank = 0;
    std::int32_t bigJank = 0;
    float timer = 0;
    FPSData fPSData;
    float m_time = 0;

    void Init();
    void SocketCallBack(const std::string& text);
    float GetTimer() const { return timer; }
    // One frame of the sampling (Update calls it while a run is in progress).
    void Sample(float dt);

    void Update() override;
};

} // namespace Devops::Test
