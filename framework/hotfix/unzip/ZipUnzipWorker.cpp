/*
 * Unpacks a zip archive in two stages. The constructor opens the archive once to add up its file
 * sizes and to set error flags early; Start then either calls the finish action at once, when a
 * flag is already set, or queues Run on the pool. Run lists and checks the entries, makes the
 * folders, unpacks an optional first file alone, and lets several tasks drain one shared queue.
 * The tasks share the atomic error word and extracted size, plus a cancellation source through
 * which one failure stops the rest. Setup has to come before Start, because Run reads the folder,
 * rewrite and finish action it stores.
 */
#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <zip.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/threading/ConcurrentQueue.h"
#include "platform/threading/PoolTask.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Hotfix {

using Core::FileSystem::VirtualPath;
using Core::FileSystem::VirtualPathRefused;

// An archive that is not a readable zip, or whose entries break its own promises.
class WrongZipArchive : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One archive member, with its target path already resolved and rewritten. The index, not the
// name, finds it again, which works across handles because each task opens the same archive.
struct ZipUnzipWorker::Entry {
    std::string target;
    zip_uint64_t index = 0;
    std::int64_t size = 0;
};

namespace {

// zip_discard closes without writing anything back, which suits handles opened read-only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

// These codes mean the content is damaged, encrypted or in an unsupported form, so reading it
// again would not help. Other codes become an IOException in RaiseZip and end as IOError or
// HardDiskFull.
bool IsInvalidData(int code) {
    return code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_CRC || code == ZIP_ER_COMPNOTSUPP ||
           code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_EOF || code == ZIP_ER_ZLIB || code == ZIP_ER_NOPASSWD ||
           code == ZIP_ER_WRONGPASSWD;
}

[[noreturn]] void RaiseZip(zip_error_t* error) {
    const std::string text = zip_error_strerror(error);
    if (IsInvalidData(zip_error_code_zip(error)))
        throw WrongZipArchive(text);
    throw Platform::IOException(text);
}

// With no handle to ask, zip_open reports failure through the int code, which is wrapped in a
// zip_error_t so that RaiseZip can sort it like other errors. ZIP_CHECKCONS adds stricter
// consistency checks, so an inconsistent archive fails here instead of halfway through unpacking.
ZipHandle Open(const std::string& path) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        RaiseZip(&error);
    }
    return ZipHandle(z);
}

// The exception's own code is tried first; the platform hook is asked for those it does not
// settle, and a hook that throws counts as "not full".
bool IsDiskFull(const std::exception& e) {
    if (const auto* io = dynamic_cast<const Platform::IOException*>(&e))
        if (io->HResult() == Platform::HResult::DiskFull || io->HResult() == Platform::HResult::HandleDiskFull)
            return true;
    try {
        return DiskUtilsBridge::IsHardDiskFull(e);
    } catch (const std::exception&) {
        return false; // no platform hook: the exception's own kind decided
    }
}

// Bad content is recognised by exception type before the disk is considered, so a refused entry
// name maps to WrongArchive without asking the platform hook.
UnzipErrorFlags FlagFor(const std::exception& e) {
    if (dynamic_cast<const WrongZipArchive*>(&e) || dynamic_cast<const VirtualPathRefused*>(&e))
        return UnzipErrorFlags::WrongArchive;
    return IsDiskFull(e) ? UnzipErrorFlags::HardDiskFull : UnzipErrorFlags::IOError;
}

// Several tasks may create the same folder at once. A failed create is therefore rethrown only if
// the folder is still missing afterwards.
void CreateFolder(const std::string& folder) {
    if (Platform::FileSystem::DirectoryExists(folder))
        return;
    try {
        Platform::FileSystem::CreateDirectory(folder);
    } catch (const std::exception&) {
        if (!Platform::FileSystem::DirectoryExists(folder))
            throw; // not another task that made it at the same moment
    }
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// hardware_concurrency may return 0 when the count is unknown; the max keeps at least one task,
// without which the queue would never be drained.
ZipUnzipWorker::ZipUnzipWorker(std::string archivePath, int threads) : m_archivePath(std::move(archivePath)) {
    m_threadCount = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!Platform::FileSystem::Exists(m_archivePath)) {
        SetError(UnzipErrorFlags::ArchiveNotExist);
        // Leaving here keeps ArchiveNotExist as the sole flag; the zero-size check at the end
        // would otherwise add WrongArchive.
        return;
    }
    try {
        ZipHandle z = Open(m_archivePath);
        const zip_int64_t count = zip_get_num_entries(z.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
                RaiseZip(zip_get_error(z.get()));
            const std::string name = st.name ? st.name : "";
            // Names ending in '/' are folders and add no bytes, so an archive holding nothing but
            // folders totals 0.
            if (!name.empty() && name.back() != '/')
                m_totalSize += static_cast<std::int64_t>(st.size);
        }
    } catch (const std::exception& e) {
        SetError(dynamic_cast<const WrongZipArchive*>(&e) ? UnzipErrorFlags::WrongArchive : UnzipErrorFlags::IOError);
        HotfixLogger::LogError({kOpenFailed + std::string(e.what())});
    }
    if (m_totalSize == 0)
        SetError(UnzipErrorFlags::WrongArchive); // no file bytes: nothing this archive could deliver
}

void ZipUnzipWorker::Setup(const std::string& outputFolder, std::function<void()> onFinish,
                           const std::string& firstFileName, PathRewrite pathRewrite) {
    m_outputFolder = outputFolder;
    m_onFinish = std::move(onFinish);
    m_firstFileName = firstFileName;
    m_pathRewrite = std::move(pathRewrite);
    if (!m_outputFolder.empty() && !Platform::FileSystem::DirectoryExists(m_outputFolder))
        Platform::FileSystem::CreateDirectory(m_outputFolder);
}

void ZipUnzipWorker::Start() {
    if (m_error.load() != 0) {
        if (m_onFinish)
            m_onFinish();
        return;
    }
    // The captured shared pointer holds the worker until Run returns. The worker must therefore
    // already be owned by a shared_ptr, or shared_from_this throws.
    Platform::ThreadPool::QueueUserWorkItem([self = shared_from_this()] { self->Run(); });
}

void ZipUnzipWorker::Run() {
    const auto started = std::chrono::steady_clock::now();
    Platform::CancellationTokenSource cancel;
    // Every failure, also while listing entries or making folders, ends in a flag and the finish action.
    try {
        std::vector<Entry> entries;
        std::optional<Entry> first;
        {
            // This handle serves the listing alone; the enclosing block closes it before any task
            // opens its own.
            ZipHandle z = Open(m_archivePath);
            const zip_int64_t count = zip_get_num_entries(z.get(), 0);
            // Every name is checked before anything is made, so a hostile archive writes nothing.
            std::vector<std::pair<Entry, bool>> listed;
            for (zip_int64_t i = 0; i < count; ++i) {
                zip_stat_t st;
                if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
                    RaiseZip(zip_get_error(z.get()));
                std::string name = st.name ? st.name : "";
                const bool folder = !name.empty() && name.back() == '/';
                // The slash is dropped before resolving, and the folder flag remembers what kind
                // of entry it was.
                if (folder)
                    name.pop_back();
                std::string target = VirtualPath::Resolve(m_outputFolder, name);
                if (m_pathRewrite)
                    target = m_pathRewrite(target);
                listed.push_back(
                    {Entry{target, static_cast<zip_uint64_t>(i), static_cast<std::int64_t>(st.size)}, folder});
            }
            for (auto& [entry, folder] : listed) {
                if (folder) {
                    CreateFolder(entry.target);
                    continue;
                }
                CreateFolder(std::filesystem::path(entry.target).parent_path().string());
                // The match is on the file name after the rewrite, so "a/b/list.bin" matches
                // "list.bin". Just the first match is taken; later files of that name go to the
                // common list.
                if (!m_firstFileName.empty() && FileNameOf(entry.target) == m_firstFileName && !first)
                    first = entry;
                else
                    entries.push_back(entry);
            }
        }
        auto queue = std::make_shared<Platform::ConcurrentQueue<Entry>>();
        const Platform::CancellationToken token = cancel.Token();
        // The task handles its own exceptions and reports through the error word and the token. It
        // holds the worker and the cancellation source without owning them, which relies on Run
        // waiting for its tasks.
        auto task = [this, queue, token, &cancel] {
            if (token.IsCancellationRequested())
                return;
            std::vector<std::uint8_t> buffer(kBufferSize);
            ZipHandle z;
            Entry entry;
            while (!token.IsCancellationRequested() && queue->TryDequeue(entry)) {
                const std::string temp = entry.target + kTempSuffix;
                try {
                    // Opened on the first entry taken, so a task that finds the queue empty opens
                    // nothing. Being inside the try, a failed open is flagged and stops the other
                    // tasks too.
                    if (!z)
                        z = Open(m_archivePath); // this task's own handle
                    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(z.get(), entry.index, 0),
                                                                          zip_fclose);
                    if (!in)
                        RaiseZip(zip_get_error(z.get()));
                    const std::string folder = std::filesystem::path(temp).parent_path().string();
                    if (!Platform::FileSystem::DirectoryExists(folder))
                        CreateFolder(folder);
                    else if (Platform::FileSystem::Exists(temp))
                        Platform::FileSystem::Delete(temp); // left by an earlier run
                    std::int64_t written = 0;
                    {
                        // The inner block ends the stream's life before the temporary file is
                        // moved or deleted.
                        Platform::FileStream out(temp, Platform::FileMode::Create, Platform::FileAccess::Write);
                        while (!token.IsCancellationRequested()) {
                            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
                            if (n < 0)
                                RaiseZip(zip_file_get_error(in.get()));
                            if (n == 0)
                                break;
                            // Counted before writing, so the excess never reaches the disk. An
                            // entry declaring 5000 bytes is read as 2048, 2048 and 904; one byte
                            // more makes 5001 and throws.
                            written += n;
                            // The declared sizes bound what the free-space checks allowed for.
                            if (written > entry.size)
                                throw WrongZipArchive("entry larger than it declares: " + entry.target);
                            out.Write(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
                        }
                        out.Close();
                    }
                    // The read loop ends the same way at the end of data and on cancellation.
                    // Without this test, a half-written file could be moved into place.
                    if (token.IsCancellationRequested()) {
                        if (Platform::FileSystem::Exists(temp))
                            Platform::FileSystem::Delete(temp);
                        return;
                    }
                    // The move is told not to overwrite, so an existing target has to go first.
                    if (Platform::FileSystem::Exists(entry.target))
                        Platform::FileSystem::Delete(entry.target);
                    Platform::FileSystem::Move(temp, entry.target, false);
                    // Progress grows by whole files, after the move, so a partly written file is
                    // not counted.
                    m_extractedSize.fetch_add(entry.size);
                } catch (const std::exception& e) {
                    SetError(FlagFor(e));
                    cancel.Cancel(); // the other tasks stop at their next entry or read
                    HotfixLogger::LogError({kTaskFailed + std::string(e.what())});
                    try {
                        if (Platform::FileSystem::Exists(temp))
                            Platform::FileSystem::Delete(temp);
                    } catch (const std::exception&) {
                    }
                    return;
                }
            }
        };
        // The first file is the queue's sole entry and is waited for, so it is in place before the
        // others start.
        if (first) {
            queue->Enqueue(*first);
            Platform::PoolTaskFactory::StartNew(task, token).Wait();
        }
        // A failure in the first file shows up here through the token, since the task does not
        // throw it on.
        if (!cancel.IsCancellationRequested() && !entries.empty()) {
            // The queue is filled before the tasks start, so a task may take an empty queue as the
            // end of the work.
            for (Entry& entry : entries)
                queue->Enqueue(std::move(entry));
            std::vector<Platform::PoolTask> tasks;
            for (int i = 0; i < m_threadCount; ++i)
                tasks.push_back(Platform::PoolTaskFactory::StartNew(task, token));
            Platform::PoolTask::WaitAll(tasks);
        }
    } catch (const std::exception& e) {
        SetError(FlagFor(e));
        HotfixLogger::LogError({kTaskFailed + std::string(e.what())});
    }
    // Stored before the finish action runs, so that action can already read the duration of this
    // run.
    m_elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (m_onFinish)
        m_onFinish();
}

} // namespace Vorex::Framework::Hotfix
