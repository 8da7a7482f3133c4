#include "devops/test/OTestNetManager.h"

#include <cmath>

#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestManager.h"
#include "devops/test/SocketHelper.h"
#include "platform/engine/Time.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"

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

} // namespace Devops::Test
