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
#include "platform/async/Task.h"
#include "platform/json/JsonRecord.h"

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

    // ---- test-server requests (OTestNetConfig::url + api) ----
    // JSON post; the answer body, or none after a logged failure.
    static Platform::Task<std::optional<std::string>> PostJson(std::string api, std::string form);
    // Empty form post; the same.
    static Platform::Task<std::optional<std::string>> PostEmpty(std::string api);
    void PostFile(const std::string& api, const std::string& form) { PostJson(api, form).Forget(); }
    template <class Data>
    void PostFile(const std::string& api, const std::string& form,
                  std::function<void(std::optional<RequestData<Data>>, bool)> handler) {
        Answer<Data>(PostJson(api, form), std::move(handler)).Forget();
    }
    template <class Data>
    void Post(const std::string& api, std::function<void(std::optional<RequestData<Data>>, bool)> handler) {
        Answer<Data>(PostEmpty(api), std::move(handler)).Forget();
    }
    template <class Response>
    void GetConfigPost(const Response& response,
                       std::function<void(std::optional<RequestData<CaseNetList>>, bool)> handler) {
        PostFile<CaseNetList>(getConfig, Platform::JsonRecord::ToJson(response), std::move(handler));
    }
    template <class Response> void SendPostConfig(const Response& response) {
        PostFile(config, Platform::JsonRecord::ToJson(response));
    }
    void SendPostResult(const std::string& json) { PostFile(reuslt, json); }
    static std::string Result(const std::string& container, const std::string& datas) {
        return "{\"container\":" + container + ",\"datas\":" + datas + "}";
    }
    // Uploads the file `source` names under the persistent folder (resolved there: a name that climbs out is
    // refused before anything is read); true when the server took it.
    static Platform::Task<bool> UpLoadTexture(Attachments imageData);
    // One after another in list order, then `callback`.
    static Platform::Task<void> SendUpLoadTexture(std::vector<Attachments> images, std::function<void()> callback);

private:
    template <class Data>
    static Platform::Task<void> Answer(Platform::Task<std::optional<std::string>> request,
                                       std::function<void(std::optional<RequestData<Data>>, bool)> handler) {
        const auto body = co_await std::move(request);
        std::optional<RequestData<Data>> parsed;
        if (body) {
            try {
                parsed = Platform::JsonRecord::FromJson<RequestData<Data>>(*body);
            } catch (const std::exception& e) {
                LogError(e.what());
            }
        }
        if (handler)
            handler(parsed, parsed.has_value());
    }
    static void LogError(const std::string& text);
};

} // namespace Devops::Test
