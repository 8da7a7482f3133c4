#include "platform/natives/archive/ExtractJob.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/EntryPath.h"

namespace Platform::Natives::Archive {
namespace {

// The CPUs this process may run on: a process held to fewer CPUs than the machine has (by its affinity mask)
// starts no more extraction threads than it can run at once.
unsigned UsableCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    return std::thread::hardware_concurrency();
}

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kCopyBuffer = 256 * 1024;
constexpr unsigned kMaxZipThreads = 4;
constexpr const char* kTempSuffix = ".~vxa";

thread_local std::int32_t t_callbackJob = 0;

// Marks the calling thread as inside a callback of `job` for the scope's life.
class CallbackScope {
public:
    explicit CallbackScope(std::int32_t job) : m_previous(t_callbackJob) { t_callbackJob = job; }
    ~CallbackScope() { t_callbackJob = m_previous; }

private:
    std::int32_t m_previous;
};

std::int32_t BitsOfErrno(int err) {
    return (err == ENOSPC || err == EDQUOT) ? VXA_ERROR_HARD_DISK_FULL : VXA_ERROR_IO;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

struct Reader {
    archive* a = nullptr;
    bool raw = false; // a single compressed file, not an archive
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (a)
            archive_read_free(a);
    }
};

archive* NewArchive(const ExtractJob::Config& config, bool raw) {
    archive* a = archive_read_new();
    if (!a)
        throw std::bad_alloc();
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    if (raw)
        archive_read_support_format_raw(a);
    // Built-in decoders only: no filter that would start an outside program.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lz4(a);
    if (!config.password.empty())
        archive_read_add_passphrase(a, config.password.c_str());
    return a;
}

enum class OpenResult { Ok, NotExist, Wrong };

OpenResult OpenReader(const ExtractJob::Config& config, Reader& reader, std::string& why) {
    if (config.archivePath.empty()) {
        why = "no archive path given";
        return OpenResult::NotExist;
    }
    struct stat st {};
    if (::stat(config.archivePath.c_str(), &st) != 0) {
        why = ErrnoText(errno);
        return OpenResult::NotExist;
    }
    if (!S_ISREG(st.st_mode) || ::access(config.archivePath.c_str(), R_OK) != 0) {
        why = "not a readable file";
        return OpenResult::NotExist;
    }
    // First as an archive; failing that, as one compressed file (raw) but only when a decompressor
    // recognised it, so that any other file is not taken for "one file" of its own bytes.
    for (bool raw : {false, true}) {
        archive* a = NewArchive(config, raw);
        if (archive_read_open_filename(a, config.archivePath.c_str(), kReadBlock) == ARCHIVE_OK) {
            if (!raw || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE) {
                reader.a = a;
                reader.raw = raw;
                return OpenResult::Ok;
            }
            why = "not an archive of a known format";
        } else {
            const char* text = archive_error_string(a);
            why = text ? text : "cannot be opened";
        }
        archive_read_free(a);
    }
    return OpenResult::Wrong;
}

// The name a raw (single compressed file) entry is written under: the archive's file name without its
// compression suffix.
std::string RawEntryName(const std::string& archivePath) {
    std::string base = archivePath.substr(archivePath.rfind('/') + 1);
    for (const char* suffix : {".gz", ".zst", ".zstd", ".bz2", ".xz", ".lzma", ".lz4", ".z", ".Z"}) {
        const std::size_t n = std::strlen(suffix);
        if (base.size() > n && base.compare(base.size() - n, n, suffix) == 0)
            return base.substr(0, base.size() - n);
    }
    return base + ".out";
}

std::string EntryName(const Reader& reader, archive_entry* entry, const std::string& archivePath) {
    if (reader.raw)
        return RawEntryName(archivePath);
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    const char* native = archive_entry_pathname(entry);
    return native ? native : "";
}

bool LooksLikeZip(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char magic[4] = {};
    const bool zip = ::read(fd, magic, sizeof magic) == 4 && magic[0] == 'P' && magic[1] == 'K' &&
                     ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
    ::close(fd);
    return zip;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// What one entry asks for, decided from its header alone before any of its bytes are read.
struct Planned {
    enum class Kind { None, Folder, File, Symlink, Hardlink };
    std::int64_t index = -1; // in the archive
    std::string name;        // as stored
    Kind kind = Kind::None;  // None: "." itself, or a type that is skipped
    std::string path;        // where it goes, after the path callback
    std::string key;         // that path below the output folder, normalised; empty when it lies elsewhere
    std::string target;      // a symbolic link's target, or the existing path a hard link names
};

// The proper prefixes of a "/"-separated key ("a", "a/b" for "a/b/c"), as views into it.
template <class F> bool ForEachFolderOf(std::string_view key, F&& folder) {
    for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1))
        if (!folder(key.substr(0, slash)))
            return false;
    return true;
}

// One extraction run: the configuration copy, the failure mark shared by its threads, and their work.
//
// The result is always that of extracting the entries one after another in archive order. A tar or a
// compressed stream is read front to back by one thread. A zip's entries can be reached independently, so
// its headers are read first into a plan, and the plan is cut into batches of entries that cannot affect each
// other (no name in a batch repeats, lies inside or around another, or passes through a link); a batch is
// shared by a few threads and ends before the next begins.
class Run {
public:
    Run(ExtractJob& job, const ExtractJob::Config& config) : m_job(job), m_config(config) {
        while (m_config.outputPath.size() > 1 && m_config.outputPath.back() == '/')
            m_config.outputPath.pop_back();
    }
    ~Run() { StopWorkers(); } // also when a batch was left by an exception: its workers finish it first
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Extracts the member named first, before all others.
    void FirstFile() {
        Guard([&] { FirstFileBody(); });
    }
    // Extracts the entries (but the first member) front to back on this thread.
    void Sequential() {
        Guard([&] { SequentialBody(); });
    }
    // Extracts the entries (but the first member) of a zip on this thread and up to `threads - 1` more.
    void Parallel(unsigned threads) {
        Guard([&] { ParallelBody(threads); });
    }

    bool Stopped() const { return m_failIndex.load() != kNoFailure; }
    bool FirstFileFound() const { return m_firstIndex >= 0; }
    const ExtractJob::Config& Config() const { return m_config; }

    // Records a failure of the entry this thread is at (all entries, outside one): entries after it are
    // not started, those before it are still written.
    void Fail(std::int32_t bits, const std::string& message) {
        m_job.AddError(bits);
        std::int64_t seen = m_failIndex.load();
        while (t_entryIndex < seen && !m_failIndex.compare_exchange_weak(seen, t_entryIndex)) {
        }
        ArchiveLog::Error("VorexArchive job " + std::to_string(m_job.Id()) + ": " + message);
    }

private:
    using FolderCache = std::unordered_set<std::string>;
    using Kind = Planned::Kind;

    // What one thread reads the archive with, and the entry it stands at.
    struct Slot {
        Reader reader;
        bool opened = false;
        bool broken = false;
        std::int64_t at = -1;
        archive_entry* entry = nullptr;
        std::vector<char> buffer;
        FolderCache folders;
    };

    template <class F> void Guard(F&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            Fail(VXA_ERROR_IO, std::string("internal error: ") + e.what());
        } catch (...) {
            Fail(VXA_ERROR_IO, "internal error");
        }
    }

    // Opens the slot's reader once; false (failure recorded) when the archive cannot be read.
    bool Open(Slot& slot) {
        if (slot.opened)
            return !slot.broken;
        slot.opened = true;
        slot.broken = true;
        std::string why;
        switch (OpenReader(m_config, slot.reader, why)) {
        case OpenResult::NotExist:
            Fail(VXA_ERROR_ARCHIVE_NOT_EXIST, "archive " + Quote(m_config.archivePath) + " not found: " + why);
            return false;
        case OpenResult::Wrong:
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "archive " + Quote(m_config.archivePath) + " unreadable: " + why);
            return false;
        case OpenResult::Ok:
            break;
        }
        slot.broken = false;
        slot.buffer.resize(kCopyBuffer);
        return true;
    }

    // Moves the slot to the next entry. False at the end (`end` set) or on a failure (recorded).
    bool Next(Slot& slot, bool& end) {
        end = false;
        t_entryIndex = slot.at + 1;
        const int rc = archive_read_next_header(slot.reader.a, &slot.entry);
        if (rc == ARCHIVE_EOF) {
            end = true;
            return false;
        }
        if (rc < ARCHIVE_WARN) {
            slot.broken = true;
            FailRead(slot.reader.a, "reading the next entry");
            return false;
        }
        ++slot.at;
        return true;
    }

    void FirstFileBody() {
        t_entryIndex = -1; // a failure to open stops everything
        Slot slot;
        if (!Open(slot))
            return;
        const std::optional<std::string> wanted = SafeEntryPath(m_config.firstFileName);
        bool end = false;
        while (Next(slot, end)) {
            const std::string name = EntryName(slot.reader, slot.entry, m_config.archivePath);
            if (name != m_config.firstFileName && !(wanted && SafeEntryPath(name) == wanted))
                continue;
            m_firstIndex = slot.at;
            if (const std::optional<Planned> planned = Plan(slot, name))
                Apply(slot, *planned, 0);
            return;
        }
    }

    void SequentialBody() {
        t_entryIndex = -1;
        Slot slot;
        if (!Open(slot))
            return;
        bool end = false;
        while (Next(slot, end)) {
            if (slot.at == m_firstIndex)
                continue;
            const std::optional<Planned> planned = Plan(slot, EntryName(slot.reader, slot.entry, m_config.archivePath));
            if (!planned || !Apply(slot, *planned, 0))
                return;
        }
    }

    void ParallelBody(unsigned threads) {
        {
            // The plan: every header in archive order, up to the first that is refused or unreadable.
            t_entryIndex = -1;
            Slot slot;
            if (!Open(slot))
                return;
            bool end = false;
            while (Next(slot, end)) {
                if (slot.at == m_firstIndex)
                    continue;
                std::optional<Planned> planned = Plan(slot, EntryName(slot.reader, slot.entry, m_config.archivePath));
                if (!planned)
                    break;
                m_plan.push_back(std::move(*planned));
            }
        }
        if (m_plan.empty())
            return;
        for (unsigned i = 0; i < threads; ++i)
            m_slots.push_back(std::make_unique<Slot>());
        StartWorkers(m_plan.size() > 1 ? threads - 1 : 0);
        for (std::size_t begin = 0; begin < m_plan.size() && m_failIndex.load() > m_plan[begin].index;) {
            const auto [end, madeLink] = FormBatch(begin);
            RunBatch(begin, end);
            if (madeLink)
                m_realFolders.clear(); // a folder checked before may be a link now
            begin = end;
        }
        StopWorkers();
    }

    // The longest run of entries from `begin` that may be extracted in any order, and whether it made a link.
    // An entry is kept apart from those before it when its name equals one of theirs, lies inside one of their
    // files or around one of their entries; it stands alone when it is a link, goes outside the output folder,
    // or passes through a link already there (another name may reach the same file through it).
    std::pair<std::size_t, bool> FormBatch(std::size_t begin) {
        std::unordered_set<std::string_view> files;
        std::unordered_set<std::string_view> folders;
        for (std::size_t i = begin; i < m_plan.size(); ++i) {
            const Planned& p = m_plan[i];
            if (p.kind == Kind::None)
                continue;
            const bool link = p.kind == Kind::Symlink || p.kind == Kind::Hardlink;
            if (link || p.key.empty() || PassesThroughLink(p.key))
                return i == begin ? std::pair{i + 1, link} : std::pair{i, false};
            const std::string_view key = p.key;
            const bool insideAFile = !ForEachFolderOf(key, [&](std::string_view f) { return !files.count(f); });
            if (files.count(key) || insideAFile || (p.kind == Kind::File && folders.count(key)))
                return {i, false};
            if (p.kind == Kind::File)
                files.insert(key);
            else
                folders.insert(key);
            ForEachFolderOf(key, [&](std::string_view f) {
                folders.insert(f);
                return true;
            });
        }
        return {m_plan.size(), false};
    }

    // True when a folder on the way to `key` is a symbolic link now. Folders found real (or missing: they will
    // be made real) are remembered until a link entry is extracted.
    bool PassesThroughLink(std::string_view key) {
        return !ForEachFolderOf(key, [&](std::string_view folder) {
            if (m_realFolders.count(folder))
                return true;
            struct stat st {};
            const std::string path = m_config.outputPath + "/" + std::string(folder);
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return false;
            m_realFolders.insert(folder);
            return true;
        });
    }

    void StartWorkers(unsigned count) {
        for (unsigned slot = 1; slot <= count; ++slot) {
            try {
                m_workers.emplace_back([this, slot] { WorkerLoop(slot); });
            } catch (const std::system_error&) {
                break; // fewer threads share the work
            }
        }
    }

    void StopWorkers() {
        {
            std::lock_guard lock(m_batchMutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (auto& worker : m_workers)
            worker.join();
        m_workers.clear();
    }

    // Extracts plan entries [begin, end) and returns when all are done.
    void RunBatch(std::size_t begin, std::size_t end) {
        m_next.store(begin);
        if (end - begin == 1 || m_workers.empty()) {
            Guard([&] { Work(0, end); });
            return;
        }
        {
            // Hand-off to the workers: the batch's end and a new generation, under m_batchMutex.
            std::lock_guard lock(m_batchMutex);
            m_batchEnd = end;
            m_busy = m_workers.size();
            ++m_generation;
        }
        m_wake.notify_all();
        Guard([&] { Work(0, end); });
        std::unique_lock lock(m_batchMutex);
        m_done.wait(lock, [&] { return m_busy == 0; });
    }

    void WorkerLoop(unsigned slot) {
        std::uint64_t seen = 0;
        for (;;) {
            std::size_t end = 0;
            {
                std::unique_lock lock(m_batchMutex);
                m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
                if (m_quit)
                    return;
                seen = m_generation;
                end = m_batchEnd;
            }
            Guard([&] { Work(slot, end); });
            std::lock_guard lock(m_batchMutex);
            if (--m_busy == 0)
                m_done.notify_one();
        }
    }

    // Takes the batch's entries one by one, in increasing order, so that the slot's reader only moves forward.
    void Work(unsigned slotIndex, std::size_t end) {
        Slot& slot = *m_slots[slotIndex];
        for (std::size_t next; (next = m_next.fetch_add(1)) < end;) {
            const Planned& p = m_plan[next];
            t_entryIndex = p.index;
            if (p.index > m_failIndex.load() || !Reach(slot, p) || !Apply(slot, p, slotIndex))
                return;
        }
    }

    // Moves the slot's reader to the planned entry; false (failure recorded) when it cannot.
    bool Reach(Slot& slot, const Planned& p) {
        if (!Open(slot))
            return false;
        bool end = false;
        while (slot.at < p.index)
            if (!Next(slot, end))
                break;
        t_entryIndex = p.index;
        if (slot.at != p.index || EntryName(slot.reader, slot.entry, m_config.archivePath) != p.name) {
            slot.broken = true;
            if (slot.at == p.index || end)
                Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                     "archive " + Quote(m_config.archivePath) + " changed while extracting");
            return false;
        }
        return true;
    }

    // Decides what the entry the slot stands at asks for; none (failure recorded) when it is refused.
    std::optional<Planned> Plan(const Slot& slot, std::string name) {
        archive_entry* entry = slot.entry;
        const bool raw = slot.reader.raw;
        Planned p;
        p.index = slot.at;
        p.name = std::move(name);
        const std::optional<std::string> relative = SafeEntryPath(p.name);
        if (!relative) {
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                 "refused entry " + Quote(p.name) + ": its path leaves the output folder");
            return std::nullopt;
        }
        if (relative->empty())
            return p; // "." itself
        const mode_t type = archive_entry_filetype(entry);
        p.path = m_config.outputPath + "/" + *relative;
        if (type == AE_IFDIR && !raw) {
            p.kind = Kind::Folder;
            p.key = *relative;
            return p;
        }
        const char* hardlink = archive_entry_hardlink_utf8(entry);
        if (!hardlink)
            hardlink = archive_entry_hardlink(entry);
        if (hardlink && *hardlink) {
            const std::optional<std::string> target = SafeEntryPath(hardlink);
            if (!target || target->empty()) {
                Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                     "refused link " + Quote(p.name) + ": its target " + Quote(hardlink) + " leaves the output folder");
                return std::nullopt;
            }
            p.kind = Kind::Hardlink;
            p.target = m_config.outputPath + "/" + *target;
        } else if (type == AE_IFLNK && !raw) {
            const char* target = archive_entry_symlink_utf8(entry);
            if (!target)
                target = archive_entry_symlink(entry);
            p.target = target ? target : "";
            if (!IsSafeLinkTarget(p.target)) {
                Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                     "refused link " + Quote(p.name) + ": its target " + Quote(p.target) + " leaves the output folder");
                return std::nullopt;
            }
            p.kind = Kind::Symlink;
        } else if (type != AE_IFREG && !raw) {
            ArchiveLog::Warning("VorexArchive job " + std::to_string(m_job.Id()) + ": skipped " + Quote(p.name) +
                                ": not a file, folder or link");
            p.path.clear();
            return p;
        } else {
            p.kind = Kind::File;
        }
        if (archive_entry_is_data_encrypted(entry) && m_config.password.empty()) {
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "entry " + Quote(p.name) + " is encrypted and no password was given");
            return std::nullopt;
        }
        p.path = ModifiedPath(p.path);
        p.key = KeyOf(p.path);
        return p;
    }

    // The path below the output folder, normalised; empty when it lies elsewhere or climbs with "..".
    std::string KeyOf(const std::string& path) const {
        const std::string& root = m_config.outputPath;
        if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
            return {};
        return SafeEntryPath(std::string_view(path).substr(root.size() + 1)).value_or(std::string());
    }

    // Writes what the entry the slot stands at asks for.
    bool Apply(Slot& slot, const Planned& p, unsigned slotIndex) {
        if (p.kind == Kind::None)
            return true;
        if (p.kind == Kind::Folder)
            return MakeFolders(p.path, slot.folders);
        if (!MakeFolders(ParentOf(p.path), slot.folders))
            return false;
        const std::string temp = p.path + kTempSuffix + std::to_string(slotIndex);
        ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_job.Id()) + ": " + p.name + " -> " + p.path);
        if (p.kind == Kind::Hardlink) {
            if (!Retry([&] { return ::link(p.target.c_str(), temp.c_str()); }, temp)) {
                FailErrno(errno, "linking " + Quote(p.target) + " to", temp);
                return false;
            }
            return Commit(temp, p.path);
        }
        if (p.kind == Kind::Symlink) {
            if (!Retry([&] { return ::symlink(p.target.c_str(), temp.c_str()); }, temp)) {
                FailErrno(errno, "creating the link", temp);
                return false;
            }
            return Commit(temp, p.path);
        }
        return WriteFile(slot.reader, slot.entry, p.name, temp, p.path, slot.buffer);
    }

    void FailRead(archive* a, const std::string& what) {
        const int err = archive_errno(a);
        const char* text = archive_error_string(a);
        const std::int32_t bits = (err == EIO || err == ENOMEM) ? VXA_ERROR_IO : VXA_ERROR_WRONG_ARCHIVE_FILE;
        Fail(bits, what + " of " + Quote(m_config.archivePath) + " failed: " + (text ? text : "unknown error"));
    }

    void FailErrno(int err, const std::string& what, const std::string& path) {
        Fail(BitsOfErrno(err), what + " " + Quote(path) + " failed: " + ErrnoText(err));
    }

    // Runs `create`; when the temporary name is taken (left by an earlier crash) removes it and tries again.
    template <class F> static bool Retry(F&& create, const std::string& temp) {
        if (create() == 0)
            return true;
        if (errno != EEXIST)
            return false;
        ::unlink(temp.c_str());
        return create() == 0;
    }

    bool WriteFile(Reader& reader, archive_entry* entry, const std::string& name, const std::string& temp,
                   const std::string& path, std::vector<char>& buffer) {
        mode_t mode = archive_entry_perm(entry) & 0777;
        mode = (mode == 0 ? 0644 : mode) | 0600; // the owner must be able to replace it on the next update
        int fd = -1;
        if (!Retry(
                [&] {
                    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
                    return fd < 0 ? -1 : 0;
                },
                temp)) {
            FailErrno(errno, "creating", temp);
            return false;
        }
        // The bytes of an entry that is not kept leave the count again: the space a rerun needs is counted from it.
        std::int64_t written = 0;
        auto abandon = [&] {
            if (fd >= 0)
                ::close(fd);
            ::unlink(temp.c_str());
            m_job.AddExtracted(-written);
            return false;
        };
        for (;;) {
            if (t_entryIndex > m_failIndex.load())
                return abandon(); // an earlier entry failed on another thread: end quickly, leave no partial file
            const la_ssize_t n = archive_read_data(reader.a, buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0) {
                FailRead(reader.a, "reading entry " + Quote(name));
                return abandon();
            }
            for (la_ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    FailErrno(errno, "writing", temp);
                    return abandon();
                }
                done += w;
                written += w;
                m_job.AddExtracted(w);
            }
        }
        if (archive_entry_mtime_is_set(entry)) {
            const struct timespec times[2] = {{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)},
                                              {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
            ::futimens(fd, times); // best effort: a missing time is no reason to fail the update
        }
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            FailErrno(errno, "closing", temp);
            return abandon();
        }
        if (Commit(temp, path))
            return true;
        m_job.AddExtracted(-written); // Commit removed the temporary file
        return false;
    }

    // Moves the complete temporary file to its final name, replacing a file, a link or an empty folder there.
    bool Commit(const std::string& temp, const std::string& path) {
        if (::rename(temp.c_str(), path.c_str()) == 0)
            return true;
        int err = errno;
        if (err == EISDIR || err == ENOTEMPTY || err == EEXIST) {
            if (::rmdir(path.c_str()) != 0) {
                const int rmErr = errno;
                ::unlink(temp.c_str());
                Fail(VXA_ERROR_REMOVE_OLD_FILE, "removing the folder " + Quote(path) + " failed: " + ErrnoText(rmErr));
                return false;
            }
            if (::rename(temp.c_str(), path.c_str()) == 0)
                return true;
            err = errno;
        }
        ::unlink(temp.c_str());
        Fail(VXA_ERROR_RENAME_FINAL_FILE,
             "renaming " + Quote(temp) + " to " + Quote(path) + " failed: " + ErrnoText(err));
        return false;
    }

    std::string ModifiedPath(const std::string& path) {
        if (!m_config.modifyPath)
            return path;
        CallbackScope scope(m_job.Id());
        const char* replaced = m_config.modifyPath(m_job.Id(), path.c_str());
        return (replaced && *replaced) ? std::string(replaced) : path;
    }

    bool MakeFolders(const std::string& folder, FolderCache& known) {
        if (folder.empty() || known.count(folder))
            return true;
        if (::mkdir(folder.c_str(), 0755) != 0) {
            int err = errno;
            if (err == ENOENT) {
                if (!MakeFolders(ParentOf(folder), known))
                    return false;
                err = ::mkdir(folder.c_str(), 0755) == 0 ? 0 : errno;
            }
            if (err == EEXIST) {
                struct stat st {};
                if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                    Fail(VXA_ERROR_IO, "creating the folder " + Quote(folder) + " failed: a file is in the way");
                    return false;
                }
            } else if (err != 0) {
                FailErrno(err, "creating the folder", folder);
                return false;
            }
        }
        known.insert(folder);
        return true;
    }

    ExtractJob& m_job;
    ExtractJob::Config m_config;
    static constexpr std::int64_t kNoFailure = std::numeric_limits<std::int64_t>::max();
    static thread_local std::int64_t t_entryIndex;     // archive index of the entry this thread works on
    std::atomic<std::int64_t> m_failIndex{kNoFailure}; // lowest index that failed
    std::int64_t m_firstIndex = -1;                    // archive index of the member extracted first

    // Parallel runs. The plan, the slots and the folder checks are written by the run's own thread while no
    // batch runs; during a batch the plan is only read and each slot is used by its own thread.
    std::vector<Planned> m_plan;
    std::vector<std::unique_ptr<Slot>> m_slots;         // one per thread
    std::unordered_set<std::string_view> m_realFolders; // views into plan keys
    std::vector<std::thread> m_workers;
    std::atomic<std::size_t> m_next{0}; // the batch's next plan entry to take
    std::mutex m_batchMutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0; // under m_batchMutex
    std::size_t m_batchEnd = 0;     // under m_batchMutex
    std::size_t m_busy = 0;         // under m_batchMutex: workers still in the batch
    bool m_quit = false;            // under m_batchMutex
};

thread_local std::int64_t Run::t_entryIndex = -1;

} // namespace

ExtractJob::ExtractJob(std::int32_t id, std::string archivePath) : m_id(id) {
    m_config.archivePath = std::move(archivePath);
}

std::int32_t ExtractJob::CallbackJobOfThisThread() {
    return t_callbackJob;
}

template <class F> bool ExtractJob::Configure(F&& change) {
    std::lock_guard lock(m_mutex);
    if (m_running)
        return false;
    change(m_config);
    return true;
}

bool ExtractJob::SetOutputPath(std::string path) {
    return Configure([&](Config& c) { c.outputPath = std::move(path); });
}
bool ExtractJob::SetFirstFileName(std::string name) {
    return Configure([&](Config& c) { c.firstFileName = std::move(name); });
}
bool ExtractJob::SetPassword(std::string password) {
    return Configure([&](Config& c) { c.password = std::move(password); });
}
bool ExtractJob::SetFinishCallback(VxArchiveFinishFn callback) {
    return Configure([&](Config& c) { c.finish = callback; });
}
bool ExtractJob::SetModifyPathCallback(VxArchiveModifyPathFn callback) {
    return Configure([&](Config& c) { c.modifyPath = callback; });
}

std::int64_t ExtractJob::CalcAllFileSize() {
    Config config;
    {
        std::lock_guard lock(m_mutex);
        config = m_config;
    }
    Reader reader;
    std::string why;
    std::int64_t total = 0;
    switch (OpenReader(config, reader, why)) {
    case OpenResult::NotExist:
        AddError(VXA_ERROR_ARCHIVE_NOT_EXIST);
        ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": archive " + Quote(config.archivePath) +
                          " not found: " + why);
        break;
    case OpenResult::Wrong:
        AddError(VXA_ERROR_WRONG_ARCHIVE_FILE);
        ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": archive " + Quote(config.archivePath) +
                          " unreadable: " + why);
        break;
    case OpenResult::Ok: {
        std::vector<char> buffer;
        archive_entry* entry = nullptr;
        int rc;
        while ((rc = archive_read_next_header(reader.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
            const bool file = reader.raw || archive_entry_filetype(entry) == AE_IFREG;
            if (!file || archive_entry_hardlink(entry))
                continue;
            if (archive_entry_size_is_set(entry)) {
                total += archive_entry_size(entry);
                continue;
            }
            // Size not in the header (a compressed stream, a streamed zip entry): count the data.
            buffer.resize(kCopyBuffer);
            la_ssize_t n;
            while ((n = archive_read_data(reader.a, buffer.data(), buffer.size())) > 0)
                total += n;
            if (n < 0) {
                rc = ARCHIVE_FATAL;
                break;
            }
        }
        if (rc != ARCHIVE_EOF) {
            AddError(VXA_ERROR_WRONG_ARCHIVE_FILE);
            const char* text = archive_error_string(reader.a);
            ArchiveLog::Error("VorexArchive job " + std::to_string(m_id) + ": reading " + Quote(config.archivePath) +
                              " failed: " + (text ? text : "unknown error"));
        }
        break;
    }
    }
    std::lock_guard lock(m_mutex);
    m_total = total;
    m_totalKnown = true;
    return total;
}

std::int64_t ExtractJob::GetAllFileSize() {
    {
        std::lock_guard lock(m_mutex);
        if (m_totalKnown)
            return m_total;
    }
    return CalcAllFileSize();
}

bool ExtractJob::Extract() {
    Config config;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return false;
        m_running = true;
        config = m_config;
    }
    m_error.store(0);
    m_curSize.store(0);
    auto work = [this, &config] {
        RunExtraction(config);
        if (config.finish && ArchiveLog::CallbacksAllowed()) {
            CallbackScope scope(m_id);
            config.finish(m_id);
        }
    };
    try {
        std::thread thread(work); // the extraction and its callbacks run on the library's own thread
        thread.join();
    } catch (const std::system_error&) {
        work(); // no thread to be had: do the work here rather than not at all
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
    return true;
}

void ExtractJob::RunExtraction(const Config& config) {
    Run run(*this, config);
    if (run.Config().outputPath.empty()) {
        run.Fail(VXA_ERROR_IO, "no output folder set");
        return;
    }
    if (!config.firstFileName.empty()) {
        run.FirstFile();
        if (run.Stopped())
            return;
        if (!run.FirstFileFound())
            ArchiveLog::Warning("VorexArchive job " + std::to_string(m_id) + ": first file " +
                                Quote(config.firstFileName) + " is not in the archive");
    }
    // A zip's entries can be reached independently through its central directory, so a few threads share
    // them; a tar or a compressed stream is read front to back by one.
    const unsigned threads = LooksLikeZip(config.archivePath) ? std::clamp(UsableCpus(), 1u, kMaxZipThreads) : 1;
    if (threads > 1)
        run.Parallel(threads);
    else
        run.Sequential();
    ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_id) + ": extracted " +
                         std::to_string(m_curSize.load()) + " bytes, error " + std::to_string(m_error.load()));
}

} // namespace Platform::Natives::Archive
