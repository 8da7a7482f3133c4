#include "client/app/DevopsSample.h"

#include <fstream>
#include <sstream>
#include <string>

#include "client/app/ClientRun.h"
#include "devops/core/DevopsCoreDefine.h"
#include "devops/performance/DevopsProfilerClient.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Time.h"

namespace Vorex::Client {
namespace {

using Devops::Profiler::ClientSession;
using Devops::Profiler::DevopsProfilerClient;

constexpr const char* kSystemName = "DevopsSample";

int g_holds = 0;
bool g_quitWanted = false;

void QuitWhenFree() {
    if (g_quitWanted && g_holds == 0)
        Platform::Application::Quit();
}
constexpr float kMemorySeconds = 0.5f;

// "vss,pss,uss,rss" in KiB as the profiler reads them; this process's status gives size and resident set (the
// proportional and unique sets are not in it: the resident one stands for them).
std::string MemoryFigures() {
    std::ifstream in("/proc/self/status");
    std::string line, vss = "0", rss = "0";
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, value;
        fields >> name >> value;
        if (name == "VmSize:")
            vss = value;
        else if (name == "VmRSS:")
            rss = value;
    }
    return vss + "," + rss + "," + rss + "," + rss;
}

class DevopsSample {
public:
    void Start(int port) {
        Devops::Core::DevopsSetting::Current().profilerServerPort = port;
        ClientSession::OnServerConnected().Add([this] { m_connectedAt = Platform::Time::FrameCount(); });
        DevopsProfilerClient::Instance()
            .ConnectServer(false, "main-job", "main-job", "main-job", std::nullopt)
            .Forget();
        Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        PrintLine("devops: profiler connecting to the collection server on port " + std::to_string(port));
    }

private:
    void Frame() {
        // The system description goes out the frame after the connection: the records follow it.
        if (m_connectedAt < 0 || Platform::Time::FrameCount() < m_connectedAt + 2 ||
            !DevopsProfilerClient::HasInstance())
            return;
        auto& client = DevopsProfilerClient::Instance();
        m_memoryTimer += Platform::Time::UnscaledDeltaTime();
        if (!m_memorySent || m_memoryTimer >= kMemorySeconds) {
            client.ReceiveMemoryMethod(MemoryFigures());
            m_memorySent = true;
            m_memoryTimer = 0;
        }
        if (!m_screenshotTaken) {
            client.ProfilerScreenShot(false);
            m_screenshotTaken = true;
        }
        // The run ends once the client's first heartbeat is due and a frame more has passed to send it: the
        // streaming is complete whatever the machine's speed, and --seconds only bounds a run that never connects.
        m_connectedFor += Platform::Time::UnscaledDeltaTime();
        if (m_connectedFor > DevopsProfilerClient::kHeartBeatSeconds + 0.5f && !m_quitAsked) {
            m_quitAsked = true;
            PrintLine("devops: heartbeat due and sent; ending the run");
            g_quitWanted = true;
            QuitWhenFree();
        }
    }

    int m_connectedAt = -1;
    float m_memoryTimer = 0;
    bool m_memorySent = false;
    bool m_screenshotTaken = false;
    float m_connectedFor = 0;
    bool m_quitAsked = false;
};

} // namespace

void HoldDevelopmentRun() {
    ++g_holds;
}

void ReleaseDevelopmentRun() {
    if (g_holds > 0)
        --g_holds;
    QuitWhenFree();
}

void StartDevopsSample(int collectionPort) {
    static bool started = false;
    if (started || collectionPort <= 0 || !Core::DevelopmentSetting::IsDevelopmentBuild())
        return;
    started = true;
    static DevopsSample sample;
    sample.Start(collectionPort);
}

} // namespace Vorex::Client
