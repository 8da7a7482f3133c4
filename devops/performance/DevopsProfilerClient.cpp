/*
 * Connects the running game to a profiler server and sends it system information, tags,
 * heartbeats, memory figures and notes of screenshots. ConnectServer fetches the server's details
 * and a report id, fills in the system record, and leaves the opening of the socket to a routine
 * one frame later. Session events are queued under a lock and handled in Update, which also drives
 * the heartbeat and the periodic captures. A counter of attempts, raised by each start and stop,
 * lets suspended work notice that it has been overtaken. StopConnectServer is the common way out
 * for a failure, a disconnection, a new attempt and destruction.
 */
#include "devops/performance/DevopsProfilerClient.h"

#include <charconv>
#include <exception>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/DevopsInfoSettings.h"
#include "devops/core/DevopsScreenshot.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/JavaBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Devops::Profiler {
namespace {

// Does not own the client. Awake sets it, and OnDestroy and the process reset clear it; callbacks
// that may run late compare against it before they touch the client.
DevopsProfilerClient* s_instance = nullptr;

// The constant exists for its initializer, which registers the reset while the program's static
// objects are being built.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "DevopsProfilerClient", [] {
        s_instance = nullptr;
        // The lists are static and outlive every client, so handlers that captured an old client
        // have to go with it.
        ClientSession::OnServerConnected().Clear();
        ClientSession::OnServerDisconnected().Clear();
    });

// These names are sent in the system record, so changing a spelling changes what the server
// receives. A platform not listed is sent as "Unknown".
const char* PlatformName(Platform::RuntimePlatform platform) {
    using P = Platform::RuntimePlatform;
    switch (platform) {
    case P::Android:
        return "Android";
    case P::IPhonePlayer:
        return "IPhonePlayer";
    case P::LinuxPlayer:
        return "LinuxPlayer";
    case P::WindowsPlayer:
        return "WindowsPlayer";
    case P::OSXPlayer:
        return "OSXPlayer";
    case P::LinuxEditor:
        return "LinuxEditor";
    case P::WindowsEditor:
        return "WindowsEditor";
    }
    return "Unknown";
}

} // namespace

// ---- ClientSession ----

Platform::CallbackList<>& ClientSession::OnServerConnected() {
    // Built on first use and shared by all sessions, which is why each client removes its own
    // handlers when it stops.
    static Platform::CallbackList<> list;
    return list;
}

Platform::CallbackList<>& ClientSession::OnServerDisconnected() {
    static Platform::CallbackList<> list;
    return list;
}

// Stores the number and does nothing else, so it can be called from a transport thread; OnUpdate
// acts on it later.
void ClientSession::Queue(std::int32_t value) {
    std::lock_guard lock(m_mutex);
    mQueueMsg.push_back(value);
}

void ClientSession::OnConnected() {
    TqSession::OnConnected();
    Queue(static_cast<std::int32_t>(EMessageType::Connect));
}

// The content of a message is dropped and just its id is queued; ids other than Connect and
// Disconnect are taken out by OnUpdate without effect.
void ClientSession::OnReciveMsg(std::int32_t msgId, const std::vector<std::uint8_t>&) {
    Queue(msgId);
}

void ClientSession::OnDisConnected() {
    TqSession::OnDisConnected();
    Queue(static_cast<std::int32_t>(EMessageType::Disconnect));
}

// Empties the queue in order of arrival. The lock covers only the removal of one entry and is
// released before the handlers run, so a handler that closes the session, or otherwise leads back
// to Queue, does not meet a held lock.
void ClientSession::OnUpdate() {
    for (;;) {
        std::int32_t value;
        {
            std::lock_guard lock(m_mutex);
            if (mQueueMsg.empty())
                return;
            value = mQueueMsg.front();
            mQueueMsg.pop_front();
        }
        if (value == static_cast<std::int32_t>(EMessageType::Connect))
            OnServerConnected().Invoke();
        else if (value == static_cast<std::int32_t>(EMessageType::Disconnect))
            OnServerDisconnected().Invoke();
    }
}

// ---- DevopsProfilerClient ----

DevopsProfilerClient& DevopsProfilerClient::Instance() {
    // Creating the component runs Awake, which sets s_instance, so the return below has something
    // to refer to.
    if (!s_instance)
        Core::MakeKeptInstance<DevopsProfilerClient>(kObjectName);
    return *s_instance;
}

bool DevopsProfilerClient::HasInstance() {
    return s_instance != nullptr;
}

// Both snapshot messages carry no content, so their packets are finished here once and can be sent
// again and again.
void DevopsProfilerClient::Awake() {
    s_instance = this;
    MemorySnapshotSender = std::make_unique<NetMsgSender>(static_cast<std::int32_t>(EMessageType::MemorySnapshot));
    MemorySnapshotSender->WriteEnd();
    ObjectMemorySnapshotSender =
        std::make_unique<NetMsgSender>(static_cast<std::int32_t>(EMessageType::ObjectMemorySnapshot));
    ObjectMemorySnapshotSender->WriteEnd();
    if (Platform::Application::GetPlatform() == Platform::RuntimePlatform::Android && Core::DevopsEnabled())
        Core::DevopsScreenshot::Instance();
}

// Stops first, since the registered handlers hold `this`. The pointer is cleared only if it is
// still this client's, so a newer instance is not lost.
void DevopsProfilerClient::OnDestroy() {
    StopConnectServer();
    if (s_instance == this)
        s_instance = nullptr;
}

// Null while there is no client and whenever the client has no session; callers treat both as not
// connected.
std::shared_ptr<ClientSession> DevopsProfilerClient::Session() const {
    return mTqClient ? mTqClient->GetSession() : nullptr;
}

bool DevopsProfilerClient::IsOpen() const {
    return Session() && Platform::Profiler::Enabled();
}

// Frames since the profiler was first seen on: started at frame 100, frame 130 gives 30. A start
// frame of 0 stands for not started.
std::int32_t DevopsProfilerClient::GetProfilerFrame() const {
    return ProfilerStartFrame == 0 ? 0 : Platform::Time::FrameCount() - ProfilerStartFrame;
}

std::string DevopsProfilerClient::GetOperatingSystem() {
    const std::string os = Platform::SystemInfo::OperatingSystem();
    // Cuts at the first slash: "Android OS 10 / API-29" gives "Android OS 10 ", with the space
    // kept. Without a slash, find returns npos and the whole name is returned.
    return os.substr(0, os.find('/'));
}

std::int32_t DevopsProfilerClient::SetInterval(std::int32_t n) {
    // A value under the minimum is raised to it, so callers should use the returned number and not
    // the one they passed.
    CaptureInterval = std::max(n, kMinCaptureInterval);
    return CaptureInterval;
}

// The result true means that the data was gathered and the connection attempt scheduled, not that
// the server answered. The three refusals come before any state is changed, so they leave an
// existing connection alone. The parameters are taken by value because the coroutine outlives the
// caller's statement.
Platform::Task<bool> DevopsProfilerClient::ConnectServer(bool bAuto, std::string runid, std::string deviceId,
                                                         std::string gameTestPlan, StringArray profilerTags) {
    if (!Core::DevopsEnabled()) {
        Platform::Log::Error(kLogDevopsOff);
        co_return false;
    }
    if (globleDisable) {
        Platform::Log::Error(kLogGlobleDisable);
        co_return false;
    }
    if (Platform::Profiler::Enabled()) {
        Platform::Log::Error(kLogProfilerEnabled);
        co_return false;
    }
    StopConnectServer(); // an earlier connection is ended, never leaked beside the new one
    m_connectedId = ClientSession::OnServerConnected().Add([this] { OnServerConnected(); });
    m_disconnectedId = ClientSession::OnServerDisconnected().Add([this] { StopConnectServer(); });
    mTqClient = std::make_unique<TqNet::TqSocket<ClientSession>>();
    // Taken after StopConnectServer, which raises the counter too; read any earlier, the attempt
    // would look stale from the start.
    const std::uint64_t attempt = ++m_attempt;
    DevopsProfilerClient* self = this;
    // The order of the two tests matters: if the client is gone, the first is true and the freed
    // object's m_attempt is not read.
    auto stale = [self, attempt] { return s_instance != self || self->m_attempt != attempt; };

    const auto info = co_await Core::DevopsInfoSettings::Instance().GetPerformanceInfo();
    // Needed after each wait, because a stop, another ConnectServer or the client's destruction
    // may have happened meanwhile. A stale attempt leaves without touching members that may now
    // belong to a newer one.
    if (stale())
        co_return false;
    if (!info) {
        Platform::Log::Error(kLogNoPerformanceInfo);
        co_return false;
    }
    const auto reportId = co_await Core::DevopsInfoSettings::Instance().GetReportId();
    if (stale())
        co_return false;
    // A failed request and an empty answer are treated alike from here on.
    mReportId = reportId.value_or(std::string());
    if (mReportId.empty()) {
        Platform::Log::Error(kLogNoReportId);
        co_return false;
    }

    ClientSystemInfo& s = mClientSystemInfo;
    s.deviceName = Platform::SystemInfo::DeviceName();
    s.deviceModel = Platform::SystemInfo::DeviceModel();
    s.graphicsDeviceID = std::to_string(Platform::SystemInfo::GraphicsDeviceID());
    s.graphicsDeviceName = Platform::SystemInfo::GraphicsDeviceName();
    s.graphicsDeviceType = Platform::SystemInfo::GraphicsDeviceTypeName();
    s.graphicsDeviceVendor = Platform::SystemInfo::GraphicsDeviceVendor();
    s.graphicsDeviceVendorID = std::to_string(Platform::SystemInfo::GraphicsDeviceVendorID());
    s.operatingSystem = GetOperatingSystem();
    s.engineVersion = kEngineVersion;
    s.reportWebAddress = info->WebIpPort;
    s.remarkInfo = mRemarkInfo;
    s.buildTimestamp = info->BuildTimestamp;
    s.versionId = info->VersionId;
    s.platform = PlatformName(Platform::Application::GetPlatform());
    s.processorType = Platform::SystemInfo::ProcessorType();
    if (Platform::Application::GetPlatform() == Platform::RuntimePlatform::Android) {
        // The Java call gives a better-suited name on Android; if it throws, processorType keeps
        // the value set above and the connection goes on.
        try {
            Platform::AndroidJavaClass systemInfo(kSystemInfoClass);
            s.processorType = systemInfo.CallStatic<std::string>("GetCpuName");
        } catch (const Platform::JavaException& e) {
            Platform::Log::Error(e.what());
        }
    }
    s.screenResolution = std::to_string(Platform::Screen::Width()) + " x " + std::to_string(Platform::Screen::Height());
    s.tags = std::move(profilerTags);
    s.autoConnect = bAuto;
    s.packageVersion = Core::DevopsCoreDefine::PackageVersion;
    s.buildRunId = std::move(runid);
    s.deviceUuid = std::move(deviceId);
    s.reportId = mReportId;
    s.testPlan = std::move(gameTestPlan);
    // With Id 12 and report id "345" this is "12/reportId-345/"; the final slash lets
    // TakeScreenShot append the file name directly.
    mScreenshotPath = std::to_string(info->Id) + "/reportId-" + mReportId + "/";

    // Listeners hear true here, before the socket is opened, and again from OnServerConnected, so
    // they must accept a repeated true.
    EventServerConnected.Invoke(true);
    Platform::StartRoutine(*this, ConnectRoutine(info->ServerIp));
    co_return true;
}

// Takes the address by value, as the routine resumes after ConnectServer's own variables are gone.
Platform::Routine DevopsProfilerClient::ConnectRoutine(std::string ip) {
    const std::uint64_t attempt = m_attempt;
    co_yield nullptr;
    // A stop during the frame's wait removes the client; a stop followed by a new start leaves a
    // client but another attempt number. Either way this routine must not open a socket.
    if (!mTqClient || attempt != m_attempt)
        co_return;
    NeedCheckProfilerState = true;
    Platform::Log::Info(std::string(kLogTryConnect) + ip);
    // Each attempt has its own flag, owned jointly with the callback. A failure reported after a
    // stop therefore sets a flag nobody reads and cannot end a newer connection.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    m_connectFailed = failed;
    // The transport reports the failure on its I/O thread; the flag carries it to the next update.
    mTqClient->StartAsClient(ip, Core::DevopsSetting::Current().profilerServerPort, [failed] { *failed = true; });
}

void DevopsProfilerClient::StopConnectServer() {
    // Raised even when there is no client, so the counter moves on every call. The event below is
    // sent only if there was something to stop, which makes repeated calls harmless to listeners.
    ++m_attempt;
    if (!mTqClient)
        return;
    // The lists are shared, so handlers left behind would run beside those of the next connection.
    ClientSession::OnServerConnected().Remove(m_connectedId);
    ClientSession::OnServerDisconnected().Remove(m_disconnectedId);
    mTqClient->Close();
    mTqClient.reset();
    m_connectFailed.reset();
    // Makes Update record a new start frame once the profiler is seen on again.
    NeedCheckProfilerState = true;
    ProfilerStartFrame = 0;
    EventServerConnected.Invoke(false);
}

// Blocks later calls of ConnectServer; nothing in this code lifts the block. An open connection is
// ended here only while the profiler is on.
void DevopsProfilerClient::GlobleDisable() {
    globleDisable = true;
    if (Session() && Platform::Profiler::Enabled())
        StopConnectServer();
}

// Runs inside Update, through the session's queue. The two records go out a frame later, and each
// routine looks for the session again because the connection may have ended by then.
void DevopsProfilerClient::OnServerConnected() {
    EventServerConnected.Invoke(true);
    Platform::StartRoutine(*this, SendSystemInfoNextFrame());
    Platform::StartRoutine(*this, SendTagNextFrame());
}

Platform::Routine DevopsProfilerClient::SendSystemInfoNextFrame() {
    co_yield nullptr;
    if (Session())
        Send(mClientSystemInfo);
}

Platform::Routine DevopsProfilerClient::SendTagNextFrame() {
    co_yield nullptr;
    // No tag has been set yet if it is empty; SetTagData will send one when it comes.
    if (Session() && !mTagFrameInfo.tag.empty())
        Send(mTagFrameInfo);
}

void DevopsProfilerClient::SendPacket(std::span<const std::uint8_t> packet) {
    if (auto session = Session())
        session->SendMsg(packet, static_cast<std::int32_t>(packet.size()));
}

// A record that cannot be packed is logged and dropped, and the connection stays open.
template <class Record> void DevopsProfilerClient::Send(const Record& record) {
    if (!Session())
        return;
    try {
        SendPacket(record.GetMsgSender().Packet());
    } catch (const NetMsgError& e) {
        Platform::Log::Error(std::string(kLogSendFailed) + e.what());
    }
}

void DevopsProfilerClient::Update() {
    // Notes the start once per connection: the flag is cleared here and set again by
    // ConnectRoutine and StopConnectServer.
    if (NeedCheckProfilerState && Platform::Profiler::Enabled()) {
        ProfilerStartFrame = Platform::Time::FrameCount();
        NeedCheckProfilerState = false;
    }
    if (m_connectFailed && m_connectFailed->load()) {
        StopConnectServer();
        return;
    }
    // The local shared_ptr keeps the session alive through OnUpdate, even when a disconnection
    // handled there destroys mTqClient.
    if (auto session = Session()) {
        session->OnUpdate(); // may stop the client (a disconnection)
        if (Session()) {
            // Unscaled time, so a paused or slowed game still sends its heartbeats.
            mHeartBeatTimer += Platform::Time::UnscaledDeltaTime();
            if (mHeartBeatTimer >= kHeartBeatSeconds) {
                mHeartBeatTimer = 0;
                mHeartBeatInfo.remark = mRemarkInfo;
                Send(mHeartBeatInfo);
            }
        }
    }
    if (Session() && Platform::Profiler::Enabled()) {
        // Counts only frames with a session and the profiler on. With an interval of 100, the
        // hundredth such frame takes the picture and counting restarts at 0.
        if (++FrameIndex >= CaptureInterval) {
            FrameIndex = 0;
            ProfilerScreenShot(true);
        }
    }
}

// Sends the record with the picture's name as soon as GetScreenShot returns it, without waiting
// for the callback. The callback may come after the client is gone, hence its check of s_instance
// before it uses `self`.
void DevopsProfilerClient::TakeScreenShot(bool bAuto, eScreenShotReason reason) {
    DevopsProfilerClient* self = this;
    const std::string name =
        Core::DevopsScreenshot::Instance().GetScreenShot(true, mScreenshotPath, [self](Core::ScreenshotInfo&) {
            if (s_instance == self)
                self->EventSnapScreening.Invoke(false);
        });
    mScreenShotTextureInfo.frame = GetProfilerFrame();
    mScreenShotTextureInfo.isAuto = bAuto;
    mScreenShotTextureInfo.reason = static_cast<std::int32_t>(reason);
    mScreenShotTextureInfo.textureName = mScreenshotPath + name;
    Send(mScreenShotTextureInfo);
}

void DevopsProfilerClient::ProfilerScreenShot(bool bAuto) {
    if (Session())
        TakeScreenShot(bAuto, eScreenShotReason::None);
}

// The snapshot request goes first, then a picture marked with the matching reason.
void DevopsProfilerClient::ObjectReferences() {
    if (!Session())
        return;
    SendPacket(ObjectMemorySnapshotSender->Packet());
    TakeScreenShot(false, eScreenShotReason::ObjectSnapShot);
}

// Needs no session and sends no record, unlike the other captures.
void DevopsProfilerClient::ScreenShotNative() {
    Core::DevopsScreenshot::Instance().GetScreenShot(false, mScreenshotPath, nullptr);
}

// The tag is stored even when nothing is connected; SendTagNextFrame then sends it after the next
// connection, with the frame number from the moment it was set.
void DevopsProfilerClient::SetTagData(const std::string& tag) {
    mTagFrameInfo.tag = tag;
    mTagFrameInfo.frame = GetProfilerFrame();
    Send(mTagFrameInfo);
}

// Expects exactly four whole numbers separated by commas, in the order vss, pss, uss, rss, such as
// "10,20,30,40". All four are read into a local array first, so bad input leaves the previous
// memoryinfo as it was and sends nothing.
void DevopsProfilerClient::ReceiveMemoryMethod(const std::string& memoryData) {
    std::int32_t values[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The last number runs to the end of the text, so "1,2,3,4,5" leaves "4,5" for it and is
        // refused below.
        const std::size_t end = i < 3 ? memoryData.find(',', at) : memoryData.size();
        const char* first = memoryData.data() + at;
        const char* last = memoryData.data() + (end == std::string::npos ? memoryData.size() : end);
        const auto [ptr, ec] = std::from_chars(first, last, values[i]);
        // Catches a missing comma, as in "1,2,3", a number that does not fit 32 bits, and leftover
        // characters. A space after a comma is refused too, since from_chars does not skip it.
        if (end == std::string::npos || ec != std::errc() || ptr != last) {
            Platform::Log::Error(std::string(kLogBadMemory) + memoryData);
            return;
        }
        at = end + 1;
    }
    memoryinfo.vss = values[0];
    memoryinfo.pss = values[1];
    memoryinfo.uss = values[2];
    memoryinfo.rss = values[3];
    Send(memoryinfo);
}

} // namespace Devops::Profiler
