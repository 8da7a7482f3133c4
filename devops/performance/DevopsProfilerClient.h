// devops/performance/DevopsProfilerClient.h
//
// DevopsProfilerClient — connects the running game to the performance-collection server while a performance test
// runs: after the performance information and a report id of the devops core, it opens the TCP session (server
// from the project variables, client port DevopsSetting::profilerServerPort), describes the device once, sends a
// heartbeat every 5 s of unscaled time, takes and uploads a screenshot every CaptureInterval frames (at least 30)
// while the engine's frame profiler is on, and forwards tags, memory figures, manual screenshots and
// object-reference marks as binary messages.
// ConnectServer refuses (logging why, completing with false) while the devops tools are off, after GlobleDisable,
// while the engine profiler is already on, without performance information, or without a report id; a connection
// already made is stopped first, so a second ConnectServer never leaks the first or doubles its events.
// ClientSession — the client's session: the transport's I/O thread only queues its events (1 connected,
// 2 disconnected); the client's per-frame update takes them out on the main thread, the only crossing besides the
// connect-failure flag.
// Threads: main thread, except where ClientSession says otherwise.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "devops/performance/ProfilerMessages.h"
#include "devops/performance/TqSocket.h"
#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackList.h"

namespace Devops::Profiler {

class ClientSession : public TqNet::TqSession {
public:
    static Platform::CallbackList<>& OnServerConnected();
    static Platform::CallbackList<>& OnServerDisconnected();

    void OnConnected() override;
    void OnReciveMsg(std::int32_t msgId, const std::vector<std::uint8_t>& buffer) override;
    void OnDisConnected() override;
    // Main thread: hands the queued events to the static callbacks (1 connected, 2 disconnected; others dropped).
    void OnUpdate();

private:
    void Queue(std::int32_t value);
    std::mutex m_mutex;
    std::deque<std::int32_t> mQueueMsg; // under m_mutex
};

class DevopsProfilerClient : public Platform::Behaviour {
public:
    static constexpr const char* kObjectName = "DevopsProfilerClient";
    static constexpr const char* kEngineVersion = "2021.3.x";
    static constexpr const char* kSystemInfoClass = "com.vexa.ravsdk.SystemInfo";
    static constexpr const char* kCaptureUtilsClass = "com.vexa.ravsdk.CaptureUtils";
    static constexpr int kMinCaptureInterval = 30;
    static constexpr float kHeartBeatSeconds = 5.0f;
    static constexpr const char* kLogGlobleDisable = "ConnectServer return globleDisable";
    static constexpr const char* kLogProfilerEnabled = "ConnectServer return profiler has enabled";
    static constexpr const char* kLogNoPerformanceInfo = "Can not get performanceInfo from core";
    static constexpr const char* kLogNoReportId = "Can not get reportId";
    static constexpr const char* kLogTryConnect = "Devops TryConnectServer:";
    static constexpr const char* kLogDevopsOff = "ConnectServer return devops tools are off";
    static constexpr const char* kLogBadMemory = "ReceiveMemoryMethod refused: ";
    static constexpr const char* kLogSendFailed = "Profiler message not sent: ";

    static DevopsProfilerClient& Instance();
    static bool HasInstance();

    Platform::Task<bool> ConnectServer(bool bAuto, std::string runid, std::string deviceId, std::string gameTestPlan,
                                       StringArray profilerTags);
    void StopConnectServer();
    void GlobleDisable();
    bool IsConnect() const { return mTqClient != nullptr; }
    bool IsOpen() const;
    const std::string& GetReportId() const { return mReportId; }
    std::int32_t GetProfilerFrame() const;
    static const char* GetEngineVersion() { return kEngineVersion; }
    static std::string GetOperatingSystem();
    void SetTagData(const std::string& tag);
    void SetRemark(const std::string& remark) { mRemarkInfo = remark; }
    std::int32_t SetInterval(std::int32_t n);
    std::int32_t GetInterval() const { return CaptureInterval; }
    void ProfilerScreenShot(bool bAuto);
    void ObjectReferences();
    void ScreenShotNative();
    void ReceiveMemoryMethod(const std::string& memoryData);

    Platform::CallbackList<bool> EventServerConnected;
    Platform::CallbackList<bool> EventSnapScreening;

    const ClientSystemInfo& SystemInfoRecord() const { return mClientSystemInfo; }
    const std::string& ScreenshotPath() const { return mScreenshotPath; }
    float HeartBeatTimer() const { return mHeartBeatTimer; }
    const MemoryInfo& Memory() const { return memoryinfo; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<ClientSession> Session() const;
    template <class Record> void Send(const Record& record);
    void SendPacket(std::span<const std::uint8_t> packet);
    void OnServerConnected();
    Platform::Routine ConnectRoutine(std::string ip);
    Platform::Routine SendSystemInfoNextFrame();
    Platform::Routine SendTagNextFrame();
    void TakeScreenShot(bool bAuto, eScreenShotReason reason);

    std::unique_ptr<TqNet::TqSocket<ClientSession>> mTqClient;
    ClientSystemInfo mClientSystemInfo;
    ScreenShotTextureInfo mScreenShotTextureInfo;
    TagFrameInfo mTagFrameInfo;
    bool NeedCheckProfilerState = false;
    float mHeartBeatTimer = 0;
    HeartBeatInfo mHeartBeatInfo;
    std::string mRemarkInfo;
    MemoryInfo memoryinfo;
    bool globleDisable = false;
    std::string mReportId;
    std::string mScreenshotPath;
    std::unique_ptr<NetMsgSender> MemorySnapshotSender;
    std::unique_ptr<NetMsgSender> ObjectMemorySnapshotSender;
    std::int32_t CaptureInterval = 300;
    std::int32_t FrameIndex = 0;
    std::int32_t ProfilerStartFrame = 0;

    int m_connectedId = 0;
    int m_disconnectedId = 0;
    // Set by the transport's I/O thread when the connect failed; the next update stops the client.
    std::shared_ptr<std::atomic<bool>> m_connectFailed;
    // Counts ConnectServer calls and stops, so a lookup that ends after a newer call or a stop changes nothing.
    std::uint64_t m_attempt = 0;
};

} // namespace Devops::Profiler
