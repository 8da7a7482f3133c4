#include "platform/io/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/durable/FolderSync.h"
#include "platform/io/FileStream.h"
#include "platform/io/IOException.h"
#include "platform/io/ReplaceBatch.h"
#include "platform/process/ProcessReset.h"

namespace fs = std::filesystem;

namespace Platform::FileSystem {

namespace {

std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool LExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

[[noreturn]] void Raise(const std::error_code& ec, const std::string& op, const std::string& path, bool dir = false) {
    ThrowIOError(ec.value() != 0 ? ec.value() : EIO, op, path, dir);
}

bool Match(const char* n, const char* p) {
    // Iterative wildcard match with one backtrack point: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' || (*p != '*' && *p == *n)) {
            ++n;
            ++p;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

template <class Keep>
std::vector<std::string> List(const std::string& directory, const std::string& pattern, bool recursive, Keep keep) {
    if (!DirectoryExists(directory)) {
        struct stat st {};
        ThrowIOError(::stat(directory.c_str(), &st) == 0 ? ENOTDIR : ENOENT, "List", directory, true);
    }
    std::vector<std::string> out;
    std::error_code ec;
    auto consider = [&](const fs::directory_entry& entry) {
        std::error_code typeEc;
        if (keep(entry, typeEc) && Match(entry.path().filename().c_str(), pattern.c_str()))
            out.push_back(entry.path().string());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    }
    if (ec)
        Raise(ec, "List", directory, true);
    std::sort(out.begin(), out.end());
    return out;
}

std::atomic<unsigned> g_tempCounter{0};

constexpr std::string_view kTempMark = ".tmp-";

// The folders already swept of dead writers' temporaries by this process, under g_sweptMutex.
std::mutex g_sweptMutex;
std::set<std::string> g_sweptFolders;

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "FileSystem temporaries", [] {
        std::lock_guard lock(g_sweptMutex);
        g_sweptFolders.clear();
    });

// The writer's process id of a temporary named "<file>.tmp-<pid>-<n>", or -1 for any other name.
long TempWriter(const std::string& name) {
    const auto mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0)
        return -1;
    const auto dash = name.find('-', mark + kTempMark.size());
    auto digits = [&](std::size_t from, std::size_t to) {
        return to > from &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                           name.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t pidFrom = mark + kTempMark.size();
    if (dash == std::string::npos || !digits(pidFrom, dash) || !digits(dash + 1, name.size()) || dash - pidFrom > 9)
        return -1;
    return std::stol(name.substr(pidFrom, dash - pidFrom));
}

// A writer killed between writing its temporary and renaming it leaves the temporary for good. The first replace
// in a folder removes those whose writer is gone: another process's when no process of that id runs any more. One
// with this process's own id is an earlier process's that had the same id: each replace here sweeps its folder
// before it creates its temporary, so none of this process's can be there yet. A live writer's temporary is never
// touched; a reused process id only keeps a stale one. Best effort: never raises.
void SweepDeadTemps(const std::string& path) {
    // One spelling per folder ("a/b", "./a//b"), or a second sweep would find this process's own temporaries.
    char* resolved = ::realpath(ParentOf(path).c_str(), nullptr);
    if (!resolved)
        return; // no folder: the write fails on its own
    const std::string folder(resolved);
    std::free(resolved);
    std::lock_guard lock(g_sweptMutex);
    if (!g_sweptFolders.insert(folder).second)
        return;
    std::error_code ec;
    const long self = static_cast<long>(::getpid());
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long writer = TempWriter(it->path().filename().string());
        if (writer <= 0)
            continue;
        const bool gone = writer == self || (::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH);
        std::error_code typeEc;
        if (gone && it->is_regular_file(typeEc))
            ::unlink(it->path().c_str());
    }
}

} // namespace

bool Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateDirectory(const std::string& path) {
    if (path.empty())
        throw IOException("CreateDirectory: empty path");
    if (DirectoryExists(path))
        return;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        Raise(ec, "CreateDirectory", path, true);
    if (!DirectoryExists(path)) // a file stands where the folder should be
        ThrowIOError(EEXIST, "CreateDirectory", path, true);
}

void Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0)
        return;
    int err = errno;
    if (err == ENOENT && DirectoryExists(ParentOf(path)))
        return;
    ThrowIOError(err, "Delete", path, err == ENOENT);
}

void SetLastAccessTimeNow(const std::string& path) {
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        const int err = errno;
        ThrowIOError(err, "SetLastAccessTime", path);
    }
}

void DeleteDirectory(const std::string& path, bool recursive) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        ThrowIOError(errno, "DeleteDirectory", path, true);
    if (!S_ISDIR(st.st_mode))
        ThrowIOError(ENOTDIR, "DeleteDirectory", path, true);
    std::error_code ec;
    if (recursive) {
        fs::remove_all(path, ec);
        if (ec)
            Raise(ec, "DeleteDirectory", path, true);
    } else if (::rmdir(path.c_str()) != 0) {
        ThrowIOError(errno, "DeleteDirectory", path, true);
    }
}

void Move(const std::string& source, const std::string& target, bool overwrite) {
    if (!Exists(source))
        ThrowIOError(ENOENT, "Move", source);
    if (!overwrite && LExists(target))
        ThrowIOError(EEXIST, "Move", target);
    if (::rename(source.c_str(), target.c_str()) == 0)
        return;
    int err = errno;
    if (err == EXDEV) {
        Copy(source, target, overwrite);
        Delete(source);
        return;
    }
    ThrowIOError(err, "Move", target, err == ENOENT);
}

void Copy(const std::string& source, const std::string& target, bool overwrite) {
    FileStream in(source, FileMode::Open, FileAccess::Read);
    struct stat a {
    }, b{};
    if (::stat(source.c_str(), &a) == 0 && ::stat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        throw IOException("Copy: '" + source + "' and '" + target + "' are the same file", HResult::FileExists);
    FileStream out(target, overwrite ? FileMode::Create : FileMode::CreateNew, FileAccess::Write);
    try {
        std::vector<std::uint8_t> buffer(1 << 20);
        for (;;) {
            std::int32_t n = in.Read(buffer);
            if (n == 0)
                break;
            out.Write(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
        }
        out.Close();
    } catch (...) {
        ::unlink(target.c_str()); // no half-copied file is left behind
        throw;
    }
}

namespace {
// The whole file into a byte container (a vector or a string).
template <class Bytes> Bytes ReadAll(const std::string& path) {
    FileStream in(path, FileMode::Open, FileAccess::Read);
    Bytes bytes(static_cast<std::size_t>(in.Length()), 0);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 64 * 1024); // the file may have grown since Length()
        std::int32_t n = in.Read(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled));
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}
} // namespace

std::vector<std::uint8_t> ReadAllBytes(const std::string& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

std::string ReadAllText(const std::string& path) {
    return ReadAll<std::string>(path);
}

void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    FileStream out(path, FileMode::Create, FileAccess::Write);
    out.Write(bytes);
    out.Close();
}

namespace {

// A written temporary beside the file it will replace, still open for its sync.
struct Temporary {
    std::string path;
    std::unique_ptr<FileStream> out;
};

// Runs `step` on the temporary; on failure removes the temporary and raises.
template <class Step> void OnTemporary(Temporary& temp, Step step) {
    try {
        step();
    } catch (...) {
        temp.out.reset();
        ::unlink(temp.path.c_str());
        throw;
    }
}

// Sweeps the folder of dead writers' temporaries, then writes `bytes` to a new temporary of `path`; on failure
// removes it and raises.
Temporary WriteTemporary(const std::string& path, std::span<const std::uint8_t> bytes) {
    SweepDeadTemps(path);
    Temporary temp{path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++),
                   nullptr};
    OnTemporary(temp, [&] {
        temp.out = std::make_unique<FileStream>(temp.path, FileMode::CreateNew, FileAccess::Write);
        temp.out->Write(bytes);
    });
    return temp;
}

void SyncTemporary(Temporary& temp) {
    OnTemporary(temp, [&] {
        temp.out->Sync();
        temp.out->Close();
    });
}

void RenameTemporary(Temporary& temp, const std::string& path) {
    OnTemporary(temp, [&] {
        if (::rename(temp.path.c_str(), path.c_str()) != 0)
            ThrowIOError(errno, "Replace", path);
    });
}

} // namespace

void ReplaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    Temporary temp = WriteTemporary(path, bytes);
    SyncTemporary(temp);
    RenameTemporary(temp, path);
    Durable::SyncFolderAfterRename(ParentOf(path));
}

void Detail::FinishReplace(PendingReplace& pending, std::string error) {
    pending.m_error = std::move(error);
    pending.m_done.store(true, std::memory_order_release);
    pending.m_done.notify_all();
}

namespace {

std::atomic<TestHooks::AfterBatchFolderSyncFn> g_afterBatchFolderSync{nullptr};

constexpr std::size_t kSyncsInFlight = 8;
constexpr std::size_t kMostPending = 512; // temporaries held open at once; a writer waits beyond that

struct BatchedReplace {
    std::string path;
    Temporary temp;
    std::shared_ptr<PendingReplace> pending;
    std::string error;
};

struct ReplaceBatches {
    std::mutex mutex;
    std::condition_variable taken; // the pending list was taken by the runner
    std::vector<BatchedReplace> pending;
    std::thread runner;
    bool running = false;

    ReplaceBatches() {
        // The shared folder syncs' table is built first, so that it outlives the runner joined below at exit.
        Durable::Detail::SharedFor(".");
    }
    ~ReplaceBatches() {
        if (runner.joinable())
            runner.join();
    }
};

ReplaceBatches& Batches() {
    static ReplaceBatches batches;
    return batches;
}

// Syncs the batch's files side by side, renames them in order, syncs each touched folder once, then marks each
// file done.
void CommitBatch(std::vector<BatchedReplace>& batch) {
    // The error text of `step`, empty when it succeeded.
    auto errorOf = [](auto step) -> std::string {
        try {
            step();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    std::atomic<std::size_t> next{0};
    auto syncSome = [&] {
        for (std::size_t i; (i = next++) < batch.size();)
            batch[i].error = errorOf([&] { SyncTemporary(batch[i].temp); });
    };
    std::vector<std::thread> helpers;
    for (std::size_t h = 1; h < std::min(kSyncsInFlight, batch.size()); ++h) {
        try {
            helpers.emplace_back(syncSome);
        } catch (const std::system_error&) {
            break; // fewer syncs in flight
        }
    }
    syncSome();
    for (auto& helper : helpers)
        helper.join();
    for (auto& file : batch)
        if (file.error.empty())
            file.error = errorOf([&] { RenameTemporary(file.temp, file.path); });
    std::set<std::string> folders;
    for (const auto& file : batch)
        if (file.error.empty())
            folders.insert(ParentOf(file.path));
    for (const auto& folder : folders) {
        Durable::SyncFolderAfterRename(folder);
        if (auto hook = g_afterBatchFolderSync.load())
            hook(folder);
    }
    for (auto& file : batch)
        Detail::FinishReplace(*file.pending, std::move(file.error));
}

// The runner's loop: batches until no temporary waits.
void RunBatches(ReplaceBatches& batches) {
    std::unique_lock lock(batches.mutex);
    while (!batches.pending.empty()) {
        std::vector<BatchedReplace> batch = std::move(batches.pending);
        batches.pending.clear();
        batches.taken.notify_all();
        lock.unlock();
        CommitBatch(batch);
        lock.lock();
    }
    batches.running = false;
}

} // namespace

std::shared_ptr<const PendingReplace> ReplaceAtomicallyInBatch(const std::string& path,
                                                               std::span<const std::uint8_t> bytes) {
    Temporary temp = WriteTemporary(path, bytes);
    auto pending = std::make_shared<PendingReplace>();
    auto& batches = Batches();
    std::unique_lock lock(batches.mutex);
    batches.taken.wait(lock, [&] { return batches.pending.size() < kMostPending; });
    batches.pending.push_back({path, std::move(temp), pending, {}});
    if (!batches.running) {
        batches.running = true;
        // The last runner cleared `running` under this lock and only returns after that.
        if (batches.runner.joinable())
            batches.runner.join();
        try {
            batches.runner = std::thread([&batches] { RunBatches(batches); });
        } catch (const std::system_error&) {
            lock.unlock();
            RunBatches(batches); // no thread to spare: this caller commits the batch itself
        }
    }
    return pending;
}

void TestHooks::SetAfterBatchFolderSync(AfterBatchFolderSyncFn hook) {
    g_afterBatchFolderSync.store(hook);
}

std::vector<std::string> GetFiles(const std::string& directory, const std::string& pattern, bool recursive) {
    return List(directory, pattern, recursive,
                [](const fs::directory_entry& e, std::error_code& ec) { return e.exists(ec) && !e.is_directory(ec); });
}

std::vector<std::string> GetDirectories(const std::string& directory, const std::string& pattern, bool recursive) {
    return List(directory, pattern, recursive,
                [](const fs::directory_entry& e, std::error_code& ec) { return e.is_directory(ec); });
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    return Match(name.c_str(), pattern.c_str());
}

std::int64_t FreeSpace(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0)
        ThrowIOError(errno, "FreeSpace", path, true);
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

std::int64_t TotalSpace(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0)
        ThrowIOError(errno, "TotalSpace", path, true);
    return static_cast<std::int64_t>(st.f_blocks) * static_cast<std::int64_t>(st.f_frsize);
}

namespace {
std::chrono::system_clock::time_point ToTimePoint(const struct statx_timestamp& t) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

struct statx StatX(const std::string& path, unsigned int mask, const char* op) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, mask, &st) != 0)
        ThrowIOError(errno, op, path);
    return st;
}
} // namespace

std::chrono::system_clock::time_point GetLastWriteTime(const std::string& path) {
    return ToTimePoint(StatX(path, STATX_MTIME, "GetLastWriteTime").stx_mtime);
}

std::chrono::system_clock::time_point GetCreationTime(const std::string& path) {
    const struct statx st = StatX(path, STATX_BTIME | STATX_MTIME, "GetCreationTime");
    return ToTimePoint((st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_mtime);
}

} // namespace Platform::FileSystem
