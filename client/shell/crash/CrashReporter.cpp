#include "client/shell/crash/CrashReporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "client/shell/CodeLoader.h"
#include "client/shell/VersionAOT.h"
#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/foundation/TextFormat.h"
#include "platform/engine/Application.h"
#include "platform/engine/CallStack.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLogFrames.h"
#include "platform/engine/SystemInfo.h"
#include "platform/net/HttpClient.h"
#include "platform/net/WebUrl.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

// The fields a report shows, as they were when it was logged.
struct ReportFields {
    std::int32_t versionClr = 0;
    std::string username, account, platform, zoneId;
};

// The fields as they stand now, copied into `f`'s own room (a reused job's strings keep theirs).
void CopyCurrentFields(ReportFields& f) {
    f.versionClr = CrashReporter::VersionCLR_Version;
    f.username = CrashReporter::Username;
    f.account = CrashReporter::Account;
    f.platform = CrashReporter::Platform;
    f.zoneId = CrashReporter::ZoneId;
}

ReportFields CurrentFields() {
    ReportFields f;
    CopyCurrentFields(f);
    return f;
}

std::string ReportText(const DateTime& time, const std::string& message, const std::string& stackTrace,
                       const ReportFields& f) {
    std::string text;
    text += "Assert(" + DateTimeHelper::Format(time, "MM/dd/yyyy HH:mm:ss") + ")=>\n";
    text += "msg=" + message + "\n";
    text += stackTrace + "\n";
    text += "version=" + std::string(VersionAOT::BUNDLE_VERSION) + "." + std::to_string(f.versionClr) + "\n";
    text += "deviceModel=" + ::Platform::SystemInfo::DeviceModel() + "\n";
    text += "deviceName=" + ::Platform::SystemInfo::DeviceName() + "\n";
    text += "graphicsDeviceName=" + ::Platform::SystemInfo::GraphicsDeviceName() + "\n";
    text += "graphicsDeviceVersion=" + ::Platform::SystemInfo::GraphicsDeviceVersion() + "\n";
    text += "deviceUniqueIdentifier=" + ::Platform::SystemInfo::DeviceUniqueIdentifier() + "\n";
    text += "user_cfg.username=" + f.username + "_" + f.account + "\n";
    text += "user_cfg.channelName=" + VersionAOT::CHANNEL + "\n";
    text += "user_cfg.platform=" + f.platform + "\n";
    text += "user_cfg.recentServerID=" + f.zoneId + "\n";
    return text;
}

// A report from the log hook is taken on the main thread as its parts (the instant, the fields, the stack's frames)
// and written out by the worker, where the frames are named and the instant is put in the device's zone: the main
// thread only walks the stack and reads the clock.
// The frames are held beside these parts: a growable list in a queued job, inline in a ring slot.
struct LoggedParts {
    DateTime utc;
    std::string message;
    ReportFields fields;

    // Main thread: the message keeps its room when this holder is used again.
    void Take(const DateTime& at, const std::string& text) {
        utc = at;
        message.assign(text);
        CopyCurrentFields(fields);
    }
    // Worker: the report's text, the frames named and the instant in the device's zone.
    std::string Text(const ::Platform::CallStack::Frames& frames) const {
        return ReportText(utc.ToLocalTime(), message, ::Platform::CallStack::Text(frames), fields);
    }
};

struct LoggedReport : LoggedParts {
    ::Platform::CallStack::Frames frames;
};

// The folder and file of a report are shared with the reports queued before it while they stay the same, so the
// main thread copies no path per report.
using SharedText = std::shared_ptr<const std::string>;

// A job's room is used again for a later report (see Worker::jobs): queueing assigns every member.
struct Job {
    SharedText folder; // CrashPath when queued: made when missing, before the append
    SharedText fileName;
    std::string text;
    bool logged = false; // the text is still to be made from `report`
    LoggedReport report; // when logged
};

// Handled jobs kept for their room: enough for a burst of reports, no more held for the run.
constexpr std::size_t kSpareJobs = 64;

// The stack walk keeps at most 63 frames; a longer stack (none today) takes the queue of jobs.
constexpr std::size_t kSlotFrames = 63;
// Each slot's message room, made with the ring so that a first burst copies without allocating; a longer message
// grows its slot's room once.
constexpr std::size_t kSlotMessageRoom = 128;

// One report of the log hook in the worker's ring, filled in place: the message keeps its room for the next report
// in this slot, and the paths are assigned only when they change.
struct Slot {
    SharedText folder;
    SharedText fileName;
    LoggedParts report;
    std::size_t frameCount = 0;
    void* frames[kSlotFrames];
};

// The background worker: one thread, one report at a time, in order.
// The log hook (main thread only) fills the ring's slot at `tail` and publishes it by moving `tail` on; the worker
// hands the slot back by moving `head` on once the report is out. Everything else is queued under the mutex in
// `jobs`: SaveCrash, and the hook's reports while the ring is full or `spilled` is set (jobs wait that are newer
// than every report in the ring, so the ring takes no more until the worker has taken them: the order is kept).
struct Worker {
    std::mutex mutex;
    std::condition_variable wake; // a job queued, a slot published, or stop
    std::condition_variable idle; // the queue ran empty
    // Under mutex. The first `queued` jobs wait; the rest are handled ones whose strings and frames keep their
    // room. The worker takes the whole vector at once and gives back its handled batch, so a report queued on the
    // main thread copies into memory it already has instead of allocating what the worker frees.
    std::vector<Job> jobs;
    std::size_t queued = 0;
    bool busy = false; // under mutex: reports are being handled
    bool stop = false; // under mutex
    std::unique_ptr<Slot[]> ring = std::make_unique_for_overwrite<Slot[]>(CrashReporter::kReportSlots);
    // Each index on its own cache line, so that the worker's hand-back and the hook's publishing do not take the
    // line from each other on every report; the hook rereads `head` only when the ring looks full.
    alignas(64) std::atomic<std::uint64_t> head{0}; // written by the worker
    alignas(64) std::atomic<std::uint64_t> tail{0}; // written by the log hook
    std::uint64_t headSeen = 0;                     // the hook's last look at `head`
    std::atomic<bool> spilled{false};               // written under mutex: `queued` is not 0
    // Set by the worker, under mutex, before it waits: a report published in the ring must then wake it. The hook
    // reads it after publishing and the worker reads `tail` after setting it (both sequentially consistent), so at
    // least one of them sees the other.
    std::atomic<bool> asleep{false};
    std::thread thread;

    Worker() {
        for (std::size_t i = 0; i < CrashReporter::kReportSlots; ++i)
            ring[i].report.message.reserve(kSlotMessageRoom);
    }

    bool RingEmpty() const { return head.load(std::memory_order_acquire) == tail.load(); }

    // Also at process exit, when the static state goes: a joinable thread destroyed would end the process with
    // std::terminate.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

struct ReporterState {
    std::string fileName;      // fixed at Start (main thread)
    SharedText sharedFileName; // the same, for the reports of the log hook
    SharedText folder;         // the last CrashPath queued (main thread)
    int logHookId = 0;         // main thread
    std::unique_ptr<Worker> worker;
};

ReporterState& State() {
    static ReporterState state;
    return state;
}

void StopWorker() {
    State().worker.reset(); // the worker's destructor stops and joins it
}

// The worker reads shell fields (the channel, the build constants) that other resets of the client's layer put
// back: it is stopped first, from the layer above.
[[maybe_unused]] const bool kWorkerResetRegistered = ::Platform::ProcessReset::Register(
    ::Platform::ProcessReset::Layer::ClientUI, "CrashReporter worker", [] { StopWorker(); });

[[maybe_unused]] const bool kResetRegistered =
    ::Platform::ProcessReset::Register(::Platform::ProcessReset::Layer::Client, "CrashReporter", [] {
        StopWorker();
        if (State().logHookId != 0)
            ::Platform::EngineLogFrames::received.Remove(State().logHookId);
        State() = ReporterState{};
        CrashReporter::ExceptionUploadURL.clear();
        CrashReporter::VersionCLR_Version = 0;
        CrashReporter::Account = CrashReporter::Username = CrashReporter::Platform = CrashReporter::ZoneId = "null";
        CrashReporter::CrashPath.clear();
        CrashReporter::exclusives = {"WebSocket was disconnected", "Invalid request,"};
        CrashReporter::hash = 0;
        CrashReporter::lastTickTime = 0;
        CrashReporter::invalid = false;
        CrashReporter::MaxCrashFolderBytes = CrashReporter::kDefaultMaxCrashFolderBytes;
        CrashReporter::UploadTimeoutMs = CrashReporter::kDefaultUploadTimeoutMs;
        std::lock_guard lock(CodeLoader::crashHookMutex);
        CodeLoader::OnCrashReporter = nullptr;
    });

std::int32_t TextHash(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

// Appends `text` to `path`; raises std::runtime_error with the system's reason.
void Append(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw std::runtime_error(std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        throw std::runtime_error(std::strerror(errno));
}

// Worker thread: append, post, hook.
void Deliver(const std::string& folder, const std::string& fileName, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    try {
        Append(fileName, text);
    } catch (const std::exception& e) {
        ::Platform::Log::Error(FormatText(CrashReporter::kAppendFailed, {fileName, e.what()}));
        return; // no upload and no hook for this report
    }
    if (!CrashReporter::ExceptionUploadURL.empty())
        CrashReporter::Upload(text);
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(CodeLoader::crashHookMutex); // the game code may be setting it
        hook = CodeLoader::OnCrashReporter;
    }
    if (hook) {
        try {
            hook(text);
        } catch (...) {
            // the game code's hook must not end the worker
        }
    }
}

void Handle(Job& job) {
    if (job.logged) {
        job.text = job.report.Text(job.report.frames);
    }
    Deliver(*job.folder, *job.fileName, job.text);
}

// The ring's reports published so far, in order; each slot goes back to the hook once its report is out.
void DrainRing(Worker& worker) {
    std::uint64_t head = worker.head.load(std::memory_order_relaxed);
    for (std::uint64_t tail; head != (tail = worker.tail.load(std::memory_order_acquire));) {
        for (; head != tail; ++head) {
            const Slot& slot = worker.ring[head % CrashReporter::kReportSlots];
            const std::string text =
                slot.report.Text(::Platform::CallStack::Frames(slot.frames, slot.frames + slot.frameCount));
            Deliver(*slot.folder, *slot.fileName, text);
            worker.head.store(head + 1, std::memory_order_release);
        }
    }
}

void Run(Worker& worker) {
    std::vector<Job> batch;
    std::unique_lock lock(worker.mutex);
    while (true) {
        // The ring first: while jobs wait, the ring holds only reports logged before them.
        if (!worker.RingEmpty()) {
            worker.busy = true;
            lock.unlock();
            DrainRing(worker);
            lock.lock();
            continue;
        }
        if (worker.queued != 0) {
            batch.swap(worker.jobs);
            const std::size_t count = std::exchange(worker.queued, 0);
            worker.spilled.store(false, std::memory_order_release);
            worker.busy = true;
            lock.unlock();
            for (std::size_t i = 0; i < count; ++i)
                Handle(batch[i]);
            if (batch.size() > kSpareJobs)
                batch.resize(kSpareJobs);
            lock.lock();
            if (worker.queued == 0)
                worker.jobs.swap(batch); // the handled room goes back to the main thread now; else at the next take
            continue;
        }
        worker.busy = false;
        worker.idle.notify_all();
        if (worker.stop)
            return;
        worker.asleep.store(true);
        worker.wake.wait(lock, [&] { return worker.stop || worker.queued != 0 || !worker.RingEmpty(); });
        worker.asleep.store(false);
    }
}

// Deletes the oldest files of `folder` until the rest fit in `limit` bytes, never `keep`.
void Trim(const std::string& folder, const std::string& keep, std::uint64_t limit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uint64_t size;
    };
    std::vector<Entry> files;
    std::uint64_t total = 0;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (!item.is_regular_file(ec))
            continue;
        const std::uint64_t size = item.file_size(ec);
        files.push_back({item.path(), item.last_write_time(ec), size});
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time < b.time : a.path.filename() < b.path.filename();
    });
    for (const Entry& file : files) {
        if (total <= limit)
            break;
        if (file.path == fs::path(keep))
            continue;
        if (fs::remove(file.path, ec))
            total -= file.size;
    }
}

Worker& RunningWorker() {
    auto& s = State();
    if (!s.worker) {
        s.worker = std::make_unique<Worker>();
        Worker& worker = *s.worker;
        worker.thread = std::thread([&worker] { Run(worker); });
    }
    return *s.worker;
}

// Fills the next job of the queue (`fill` assigns every member) and wakes the worker when it sleeps.
template <class Fill> void Queue(Fill fill) {
    Worker& worker = RunningWorker();
    bool asleep = false;
    {
        // Hand-off: the main thread queues the report; the worker writes, posts and calls the hook.
        std::lock_guard lock(worker.mutex);
        // A worker not waiting looks at the queue again before it waits: no wake-up needed.
        asleep = worker.asleep.load();
        if (worker.queued == worker.jobs.size())
            worker.jobs.emplace_back();
        fill(worker.jobs[worker.queued++]);
        worker.spilled.store(true, std::memory_order_release);
    }
    if (asleep)
        worker.wake.notify_one();
}

// The current CrashPath, shared with the reports queued before while it stays the same (main thread).
const SharedText& CurrentFolder(ReporterState& s) {
    if (!s.folder || *s.folder != CrashReporter::CrashPath)
        s.folder = std::make_shared<const std::string>(CrashReporter::CrashPath);
    return s.folder;
}

// Fills the ring's next slot with a report of the log hook and publishes it; false when the report must take the
// queue of jobs instead (the ring full, jobs waiting, or more frames than a slot holds).
bool QueueInRing(Worker& worker, const DateTime& utc, const std::string& message,
                 const ::Platform::CallStack::Frames& frames, const SharedText& folder, const SharedText& fileName) {
    const std::uint64_t tail = worker.tail.load(std::memory_order_relaxed); // written by this thread only
    if (frames.size() > kSlotFrames || worker.spilled.load(std::memory_order_acquire))
        return false;
    if (tail - worker.headSeen == CrashReporter::kReportSlots &&
        tail - (worker.headSeen = worker.head.load(std::memory_order_acquire)) == CrashReporter::kReportSlots)
        return false;
    Slot& slot = worker.ring[tail % CrashReporter::kReportSlots];
    if (slot.folder != folder)
        slot.folder = folder;
    if (slot.fileName != fileName)
        slot.fileName = fileName;
    slot.report.Take(utc, message);
    std::copy(frames.begin(), frames.end(), slot.frames);
    slot.frameCount = frames.size();
    worker.tail.store(tail + 1);
    if (worker.asleep.load()) {
        { std::lock_guard lock(worker.mutex); } // the worker is inside its wait, or past its look at `tail`
        worker.wake.notify_one();
    }
    return true;
}

void OnLogMessage(const std::string& message, const ::Platform::CallStack::Frames& frames, ::Platform::LogLevel type) {
    if (type != ::Platform::LogLevel::Error && type != ::Platform::LogLevel::Exception)
        return;
    const DateTime utc = DateTime::UtcNow();
    ReporterState& s = State();
    const SharedText& folder = CurrentFolder(s);
    const SharedText& fileName = s.sharedFileName;
    if (QueueInRing(s.worker ? *s.worker : RunningWorker(), utc, message, frames, folder, fileName))
        return;
    Queue([&](Job& job) {
        job.folder = folder;
        job.fileName = fileName;
        job.text.clear();
        job.logged = true;
        job.report.Take(utc, message);
        job.report.frames.assign(frames.begin(), frames.end());
    });
}

} // namespace

void CrashReporter::Start() {
    auto& s = State();
    if (s.logHookId != 0)
        return;
    if (CrashPath.empty())
        CrashPath = ::Platform::Application::PersistentDataPath() + "/" + kFolderName;
    const std::string stamp = DateTimeHelper::Format(DateTime::Now(), "yyyyMMdd_HHmmss");
    s.fileName =
        CrashPath + "/" + FormatText(kFileNamePattern, {stamp, ::Platform::SystemInfo::DeviceUniqueIdentifier()});
    Trim(CrashPath, s.fileName, MaxCrashFolderBytes);
    s.sharedFileName = std::make_shared<const std::string>(s.fileName);
    s.logHookId = ::Platform::EngineLogFrames::received.Add(&OnLogMessage);
    RunningWorker(); // now rather than at the first error, which would wait for the thread to be made
}

std::string CrashReporter::FileName() {
    return State().fileName;
}

std::string CrashReporter::BuildReport(const std::string& message, const std::string& stackTrace) {
    return ReportText(DateTime::Now(), message, stackTrace, CurrentFields());
}

void CrashReporter::SaveCrash(const std::string& fileName, const std::string& ex) {
    SharedText folder = std::make_shared<const std::string>(CrashPath);
    SharedText file = std::make_shared<const std::string>(fileName);
    Queue([&](Job& job) {
        job.folder = std::move(folder);
        job.fileName = std::move(file);
        job.text.assign(ex);
        job.logged = false;
    });
}

void CrashReporter::Upload(const std::string& ex) {
    for (const std::string& exclusive : exclusives)
        if (ex.find(exclusive) != std::string::npos)
            return;
    if (invalid || ExceptionUploadURL.empty() || ex.empty())
        return;
    const std::int64_t now = DateTime::Now().Ticks();
    const std::int32_t textHash = TextHash(ex);
    if (now < lastTickTime + 10'000'000 && textHash == hash)
        return;
    hash = textHash;
    lastTickTime = now;
    try {
        OnWebRequestPost(ExceptionUploadURL, ex, nullptr);
    } catch (const std::exception& e) {
        invalid = true;
        Log::Error(FormatText(kUploadFailed,
                              {::Platform::RedactUrl(ExceptionUploadURL), e.what(), ::Platform::CallStack::Current()}));
    }
}

std::string CrashReporter::OnWebRequestPost(const std::string& url, const std::string& arguments,
                                            const std::vector<std::pair<std::string, std::string>>* headers) {
    ::Platform::HttpClientRequest request;
    request.url = url;
    request.timeoutMs = UploadTimeoutMs;
    if (headers)
        request.headers = *headers;
    else
        request.headers = {{"Content-Type", kContentType}};
    std::string answer;
    long status = 0;
    const std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(arguments.data()), arguments.size());
    const ::Platform::HttpClientResult result = ::Platform::HttpClient::Post(
        request, body, [&](long code) { return (status = code) < 400; },
        [&](std::span<const std::uint8_t> chunk) {
            answer.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            return true;
        });
    if (result.outcome == ::Platform::HttpClientOutcome::StoppedAtResponse)
        throw std::runtime_error("The remote server returned an error: (" + std::to_string(status) + ")");
    if (result.outcome != ::Platform::HttpClientOutcome::Completed)
        throw std::runtime_error(result.error.empty() ? "the post did not complete" : result.error);
    return answer;
}

bool CrashReporter::WaitIdle(std::chrono::milliseconds deadline) {
    auto& s = State();
    if (!s.worker)
        return true;
    std::unique_lock lock(s.worker->mutex);
    return s.worker->idle.wait_for(lock, deadline,
                                   [&] { return s.worker->queued == 0 && !s.worker->busy && s.worker->RingEmpty(); });
}

} // namespace Vorex::Shell
