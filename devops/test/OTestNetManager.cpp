#include "devops/test/OTestNetManager.h"

#include <cmath>

#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestFiles.h"
#include "devops/test/OTestManager.h"
#include "devops/test/SocketHelper.h"
#include "platform/engine/Time.h"
#include "platform/io/FileSystem.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"

namespace Devops::Test {

using Texts = OTestTexts;

void OTestNetManager::Init() {
    auto& server = SocketHelper::GetInstance();
    server.SetCallBack([](const std::string& text) {
        if (auto* net = OTestNetManager::Instance())
            net->SocketCallBack(text);
    });
    server.CreateSocketServer();
}

void OTestNetManager::SocketCallBack(const std::string& text) {
    auto* manager = OTestManager::Instance();
    auto& server = SocketHelper::GetInstance();
    if (text == Texts::kStatusQuery) {
        server.SendMessage(
            SocketStatusName(manager && manager->Testing ? SocketStatus::TestStart : SocketStatus::TestWait));
    } else if (text.find(Texts::kStartCommand) != std::string::npos && manager) {
        const auto first = text.find('$');
        if (first != std::string::npos) {
            const auto second = text.find('$', first + 1);
            const std::string piece =
                text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            CaseNetList list;
            try {
                list = Platform::JsonRecord::FromJson<CaseNetList>(piece);
            } catch (const std::exception& e) {
                // A malformed command is the peer's fault: say so and drop that connection.
                Platform::Log::Error(Texts::kLogBadCommand + std::string(e.what()));
                server.Closed();
                Platform::Log::Info(Texts::kLogResult + text);
                return;
            }
            if (manager->Testing) {
                manager->StartCases(false); // refused, answered "TestStart"
            } else {
                manager->outTimer = list.caseTime;
                manager->planName = list.planName;
                Platform::Log::Info(Texts::kLogCaseList + Platform::JsonRecord::ToJson(list));
                if (list.startprofiler)
                    manager->startprofiler = true;
                manager->LoadCaseList(list);
                manager->StartCases(false);
            }
        }
    }
    Platform::Log::Info(Texts::kLogResult + text);
}

void OTestNetManager::Update() {
    auto* manager = OTestManager::Instance();
    if (manager && manager->Testing)
        Sample(Platform::Time::UnscaledDeltaTime());
}

void OTestNetManager::Sample(float dt) {
    m_time += (dt - m_time) * 0.1f;
    fps = m_time > 0 ? 1.0f / m_time : 0;
    if (last_3_frame_cost != 0 && last_2_frame_cost != 0 && last_1_frame_cost != 0 && dt > 0.083333336f &&
        dt > 2 * (last_3_frame_cost + last_2_frame_cost + last_1_frame_cost) / 3) {
        ++jank;
        if (dt > 0.125f)
            ++bigJank;
    }
    last_3_frame_cost = last_2_frame_cost;
    last_2_frame_cost = last_1_frame_cost;
    last_1_frame_cost = dt;
    totalTimer += dt;
    if (totalTimer >= 1.0f) {
        FPSData sample;
        sample.frameCount = static_cast<float>(Platform::Time::FrameCount());
        sample.timer = OTestUtils::GetTimeStamp();
        sample.FPS = fps;
        sample.jank = static_cast<float>(jank);
        sample.bigJank = static_cast<float>(bigJank);
        sample.gameTimer = static_cast<std::int64_t>(std::llround(Platform::Time::RealtimeSinceStartup()));
        fPSData = sample;
        SocketHelper::GetInstance().SendMessage(Texts::kFpsPrefix + Platform::JsonRecord::ToJson(sample));
        totalTimer = 0;
        jank = 0;
        bigJank = 0;
        timer += 1;
    }
}

// ---- test-server requests ----
namespace {

// The answer body of a sent request, or none after logging why it failed.
std::optional<std::string> Conclude(const Platform::WebRequest& request) {
    if (request.Result() != Platform::WebRequestResult::Success) {
        Platform::Log::Error(request.Error());
        return std::nullopt;
    }
    const std::string body = request.GetDownloadHandler() ? request.GetDownloadHandler()->Text() : std::string();
    Platform::Log::Info(body);
    return body;
}

} // namespace

void OTestNetManager::LogError(const std::string& text) {
    Platform::Log::Error(text);
}

Platform::Task<std::optional<std::string>> OTestNetManager::PostJson(std::string api, std::string form) {
    auto request = Platform::WebRequest::Post(OTestNetConfig::url + api, form, "application/json;charset=utf-8");
    request->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
    request->SetRequestHeader("Expect", "100-continue");
    co_await request->SendWebRequest();
    co_return Conclude(*request);
}

Platform::Task<std::optional<std::string>> OTestNetManager::PostEmpty(std::string api) {
    auto request = Platform::WebRequest::PostForm(OTestNetConfig::url + api, {});
    co_await request->SendWebRequest();
    co_return Conclude(*request);
}

Platform::Task<bool> OTestNetManager::UpLoadTexture(Attachments imageData) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = Platform::FileSystem::ReadAllBytes(OTestFiles::FilePath(imageData.source));
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(Texts::kLogUploadFailed) + e.what());
        co_return false;
    }
    Platform::WebForm form;
    form.AddBinaryData("file", bytes, imageData.source);
    auto request = Platform::WebRequest::Post(OTestNetConfig::url + "upload", form);
    co_await request->SendWebRequest();
    if (request->Result() != Platform::WebRequestResult::Success) {
        Platform::Log::Error(std::string(Texts::kLogUploadFailed) + request->Error());
        co_return false;
    }
    Platform::Log::Info(std::string(Texts::kLogServerAnswer) + request->GetDownloadHandler()->Text());
    Platform::Log::Info(Texts::kLogUploadDone);
    co_return true;
}

Platform::Task<void> OTestNetManager::SendUpLoadTexture(std::vector<Attachments> images,
                                                        std::function<void()> callback) {
    for (auto& image : images)
        co_await UpLoadTexture(image);
    if (callback)
        callback();
}

} // namespace Devops::Test
