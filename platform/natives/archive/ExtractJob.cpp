#include "platform/natives/archive/ExtractJob.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/EntryPath.h"

namespace Platform::Natives::Archive {
namespace {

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

// One extraction run: the configuration copy, the stop flag shared by its threads, and their work.
class Run {
public:
    Run(ExtractJob& job, const ExtractJob::Config& config) : m_job(job), m_config(config) {
        while (m_config.outputPath.size() > 1 && m_config.outputPath.back() == '/')
            m_config.outputPath.pop_back();
    }

    enum class Pass { FirstFile, Main };

    // Extracts the entries whose index modulo `shards` is `shard` (or, in the first-file pass, the one
    // named first). Any thread; each call has its own reader.
    void Worker(Pass pass, unsigned shard, unsigned shards) {
        try {
            WorkerBody(pass, shard, shards);
        } catch (const std::exception& e) {
            Fail(VXA_ERROR_IO, std::string("internal error: ") + e.what());
        } catch (...) {
            Fail(VXA_ERROR_IO, "internal error");
        }
    }

    bool Stopped() const { return m_failIndex.load() != kNoFailure; }
    bool FirstFileFound() const { return m_firstIndex.load() >= 0; }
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

    void WorkerBody(Pass pass, unsigned shard, unsigned shards) {
        t_entryIndex = -1; // a failure to open stops every thread
        Reader reader;
        std::string why;
        switch (OpenReader(m_config, reader, why)) {
        case OpenResult::NotExist:
            Fail(VXA_ERROR_ARCHIVE_NOT_EXIST, "archive " + Quote(m_config.archivePath) + " not found: " + why);
            return;
        case OpenResult::Wrong:
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "archive " + Quote(m_config.archivePath) + " unreadable: " + why);
            return;
        case OpenResult::Ok:
            break;
        }
        std::vector<char> buffer(kCopyBuffer);
        FolderCache folders;
        std::optional<std::string> firstWanted;
        if (pass == Pass::FirstFile)
            firstWanted = SafeEntryPath(m_config.firstFileName);
        std::int64_t index = -1;
        for (;;) {
            t_entryIndex = ++index;
            if (index > m_failIndex.load())
                return;
            archive_entry* entry = nullptr;
            const int rc = archive_read_next_header(reader.a, &entry);
            if (rc == ARCHIVE_EOF)
                return;
            if (rc < ARCHIVE_WARN) {
                FailRead(reader.a, "reading the next entry");
                return;
            }
            const std::string name = EntryName(reader, entry, m_config.archivePath);
            if (pass == Pass::FirstFile) {
                const bool wanted =
                    name == m_config.firstFileName || (firstWanted && SafeEntryPath(name) == firstWanted);
                if (!wanted)
                    continue;
                m_firstIndex.store(index);
                ExtractEntry(reader, entry, name, buffer, folders, shard);
                return;
            }
            if (index == m_firstIndex.load() || static_cast<std::uint64_t>(index) % shards != shard)
                continue;
            if (!ExtractEntry(reader, entry, name, buffer, folders, shard))
                return;
        }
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

    bool ExtractEntry(Reader& reader, archive_entry* entry, const std::string& name, std::vector<char>& buffer,
                      FolderCache& folders, unsigned shard) {
        const std::optional<std::string> relative = SafeEntryPath(name);
        if (!relative) {
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "refused entry " + Quote(name) + ": its path leaves the output folder");
            return false;
        }
        if (relative->empty())
            return true; // "." itself
        const mode_t type = archive_entry_filetype(entry);
        std::string path = m_config.outputPath + "/" + *relative;
        if (type == AE_IFDIR && !reader.raw)
            return MakeFolders(path, folders);

        const char* hardlink = archive_entry_hardlink_utf8(entry);
        if (!hardlink)
            hardlink = archive_entry_hardlink(entry);
        std::optional<std::string> hardlinkPath;
        std::string symlinkTarget;
        if (hardlink && *hardlink) {
            const std::optional<std::string> target = SafeEntryPath(hardlink);
            if (!target || target->empty()) {
                Fail(VXA_ERROR_WRONG_ARCHIVE_FILE,
                     "refused link " + Quote(name) + ": its target " + Quote(hardlink) + " leaves the output folder");
                return false;
            }
            hardlinkPath = m_config.outputPath + "/" + *target;
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink_utf8(entry);
            if (!target)
                target = archive_entry_symlink(entry);
            symlinkTarget = target ? target : "";
            if (!IsSafeLinkTarget(symlinkTarget)) {
                Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "refused link " + Quote(name) + ": its target " +
                                                       Quote(symlinkTarget) + " leaves the output folder");
                return false;
            }
        } else if (type != AE_IFREG && !reader.raw) {
            ArchiveLog::Warning("VorexArchive job " + std::to_string(m_job.Id()) + ": skipped " + Quote(name) +
                                ": not a file, folder or link");
            return true;
        }
        if (archive_entry_is_data_encrypted(entry) && m_config.password.empty()) {
            Fail(VXA_ERROR_WRONG_ARCHIVE_FILE, "entry " + Quote(name) + " is encrypted and no password was given");
            return false;
        }

        path = ModifiedPath(path);
        if (!MakeFolders(ParentOf(path), folders))
            return false;
        const std::string temp = path + kTempSuffix + std::to_string(shard);
        ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_job.Id()) + ": " + name + " -> " + path);
        if (hardlinkPath) {
            if (!Retry([&] { return ::link(hardlinkPath->c_str(), temp.c_str()); }, temp)) {
                FailErrno(errno, "linking " + Quote(*hardlinkPath) + " to", temp);
                return false;
            }
            return Commit(temp, path);
        }
        if (type == AE_IFLNK && !reader.raw) {
            if (!Retry([&] { return ::symlink(symlinkTarget.c_str(), temp.c_str()); }, temp)) {
                FailErrno(errno, "creating the link", temp);
                return false;
            }
            return Commit(temp, path);
        }
        return WriteFile(reader, entry, name, temp, path, buffer);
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
        auto abandon = [&] {
            if (fd >= 0)
                ::close(fd);
            ::unlink(temp.c_str());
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
        return Commit(temp, path);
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
    std::atomic<std::int64_t> m_firstIndex{-1};        // archive index of the member extracted first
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
        run.Worker(Run::Pass::FirstFile, 0, 1);
        if (run.Stopped())
            return;
        if (!run.FirstFileFound())
            ArchiveLog::Warning("VorexArchive job " + std::to_string(m_id) + ": first file " +
                                Quote(config.firstFileName) + " is not in the archive");
    }
    // A zip's entries can be reached independently through its central directory, so a few threads share
    // them by index; a tar or a compressed stream is read front to back by one.
    unsigned shards = 1;
    if (LooksLikeZip(config.archivePath))
        shards = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxZipThreads);
    std::vector<std::thread> threads;
    std::vector<unsigned> notStarted;
    for (unsigned shard = 1; shard < shards; ++shard) {
        try {
            threads.emplace_back([&run, shard, shards] { run.Worker(Run::Pass::Main, shard, shards); });
        } catch (const std::system_error&) {
            notStarted.push_back(shard);
        }
    }
    run.Worker(Run::Pass::Main, 0, shards);
    for (unsigned shard : notStarted)
        run.Worker(Run::Pass::Main, shard, shards);
    for (auto& thread : threads)
        thread.join();
    ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_id) + ": extracted " +
                         std::to_string(m_curSize.load()) + " bytes, error " + std::to_string(m_error.load()));
}

} // namespace Platform::Natives::Archive
