/*
 * Puts planned entries on disk. Apply makes the parent folders first, then creates a file or link
 * under a temporary name in the same folder, and Commit renames it, so that an existing file goes
 * from its old content to the complete new content in one step. Failures are recorded where they
 * happen, while the error code is still at hand; the callers above only pass false on.
 */
#include "platform/natives/archive/EntryWriter.h"

#include <cerrno>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/ArchiveReader.h"
#include "platform/natives/archive/EntryPlanner.h"
#include "platform/natives/archive/ExtractFailures.h"
#include "platform/natives/archive/ExtractJob.h"

namespace Platform::Natives::Archive {
namespace {

// The slot number follows it: slot 2 writes "/out/a/b" as "/out/a/b.~vxa2".
constexpr const char* kTempSuffix = ".~vxa";

// "/a/b" gives "/a", "/a" gives "/", and "a" gives "", which MakeFolders takes as nothing to make.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Runs `create`; when the temporary name is taken (left by an earlier crash) removes it and tries again.
template <class F> bool Retry(F&& create, const std::string& temp) {
    // Works for each caller because link, symlink and open with O_EXCL all report a taken name as
    // EEXIST. After false, errno is that of the last create, which the callers log.
    if (create() == 0)
        return true;
    if (errno != EEXIST)
        return false;
    ::unlink(temp.c_str());
    return create() == 0;
}

} // namespace

bool EntryWriter::Apply(Reader& reader, archive_entry* entry, std::vector<char>& buffer, FolderCache& folders,
                        const Planned& p, unsigned slotIndex) {
    using Kind = Planned::Kind;
    if (p.kind == Kind::None)
        return true;
    if (p.kind == Kind::Folder)
        return MakeFolders(p.path, folders);
    if (!MakeFolders(ParentOf(p.path), folders))
        return false;
    const std::string temp = p.path + kTempSuffix + std::to_string(slotIndex);
    ArchiveLog::Detailed("VorexArchive job " + std::to_string(m_job.Id()) + ": " + p.name + " -> " + p.path);
    if (p.kind == Kind::Hardlink) {
        // link needs an existing target, so the entry it names has to be on disk before this one.
        if (!Retry([&] { return ::link(p.target.c_str(), temp.c_str()); }, temp)) {
            m_failures.FailErrno(errno, "linking " + Quote(p.target) + " to", temp);
            return false;
        }
        return Commit(temp, p.path);
    }
    if (p.kind == Kind::Symlink) {
        if (!Retry([&] { return ::symlink(p.target.c_str(), temp.c_str()); }, temp)) {
            m_failures.FailErrno(errno, "creating the link", temp);
            return false;
        }
        return Commit(temp, p.path);
    }
    return WriteFile(reader, entry, p.name, temp, p.path, buffer);
}

bool EntryWriter::WriteFile(Reader& reader, archive_entry* entry, const std::string& name, const std::string& temp,
                            const std::string& path, std::vector<char>& buffer) {
    mode_t mode = archive_entry_perm(entry) & 0777;
    // Only the permission bits are kept: 0 and 0444 both become 0644, and 0555 becomes 0755,
    // before the process's umask applies.
    mode = (mode == 0 ? 0644 : mode) | 0600; // the owner must be able to replace it on the next update
    int fd = -1;
    if (!Retry(
            [&] {
                // O_EXCL makes sure that the descriptor belongs to a file created here, not to
                // something already under that name.
                fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
                return fd < 0 ? -1 : 0;
            },
            temp)) {
        m_failures.FailErrno(errno, "creating", temp);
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
        // Asked before each chunk: with a failure at 5, entry 7 stops while entry 3 is finished.
        if (ExtractFailures::Entry() > m_failures.FailIndex())
            return abandon(); // an earlier entry failed on another thread: end quickly, leave no partial file
        const la_ssize_t n = archive_read_data(reader.a, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            m_failures.FailRead(reader.a, "reading entry " + Quote(name));
            return abandon();
        }
        for (la_ssize_t done = 0; done < n;) {
            // write may take fewer bytes than asked: when it takes 600 of 1000, the next round
            // writes 400 from offset 600.
            const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                m_failures.FailErrno(errno, "writing", temp);
                return abandon();
            }
            done += w;
            written += w;
            m_job.AddExtracted(w);
        }
    }
    if (archive_entry_mtime_is_set(entry)) {
        // Set after the last write, which would otherwise move the modification time again.
        const struct timespec times[2] = {{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)},
                                          {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        ::futimens(fd, times); // best effort: a missing time is no reason to fail the update
    }
    // close can be the first call to report a lost write, so the file is renamed only after it
    // succeeds. Setting fd to -1 keeps abandon from closing a number that another thread may have
    // been given since.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        m_failures.FailErrno(errno, "closing", temp);
        return abandon();
    }
    if (Commit(temp, path))
        return true;
    m_job.AddExtracted(-written); // Commit removed the temporary file
    return false;
}

// Moves the complete temporary file to its final name, replacing a file, a link or an empty folder there.
bool EntryWriter::Commit(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    int err = errno;
    // A folder stands at the final name. rmdir removes it only when it is empty; a filled one
    // keeps its content and the entry fails.
    if (err == EISDIR || err == ENOTEMPTY || err == EEXIST) {
        if (::rmdir(path.c_str()) != 0) {
            const int rmErr = errno;
            ::unlink(temp.c_str());
            m_failures.Fail(VXA_ERROR_REMOVE_OLD_FILE,
                            "removing the folder " + Quote(path) + " failed: " + ErrnoText(rmErr));
            return false;
        }
        if (::rename(temp.c_str(), path.c_str()) == 0)
            return true;
        err = errno;
    }
    ::unlink(temp.c_str());
    m_failures.Fail(VXA_ERROR_RENAME_FINAL_FILE,
                    "renaming " + Quote(temp) + " to " + Quote(path) + " failed: " + ErrnoText(err));
    return false;
}

// Tries the deepest folder first and climbs only on ENOENT. With just "/out" there, mkdir of
// "/out/a/b" fails, the nested call creates "/out/a", and the second mkdir succeeds.
bool EntryWriter::MakeFolders(const std::string& folder, FolderCache& known) {
    if (folder.empty() || known.count(folder))
        return true;
    if (::mkdir(folder.c_str(), 0755) != 0) {
        int err = errno;
        if (err == ENOENT) {
            if (!MakeFolders(ParentOf(folder), known))
                return false;
            err = ::mkdir(folder.c_str(), 0755) == 0 ? 0 : errno;
        }
        // The folder may have been there before, or another thread may have made it in the
        // meantime; both count as success.
        if (err == EEXIST) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                m_failures.Fail(VXA_ERROR_IO, "creating the folder " + Quote(folder) + " failed: a file is in the way");
                return false;
            }
        } else if (err != 0) {
            m_failures.FailErrno(err, "creating the folder", folder);
            return false;
        }
    }
    // Entered only once the folder is known to exist, so later entries of this thread skip the
    // system calls.
    known.insert(folder);
    return true;
}

} // namespace Platform::Natives::Archive
