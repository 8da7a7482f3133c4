/*
 * Turns a prefix handle and path parts into a destination path, and tracks which bytes of a range
 * already sit in the temporary file beside it. Prefixes live in a process-wide registry under one
 * mutex; everything else works from its arguments and the disk. A resolved path can then be
 * checked against links that lead out of its prefix. WriteProgressRecord stores spans in a small
 * text record, HeldSpans reads it back and trims it to what the file can really hold, and
 * CalcRealDownloadSize subtracts the result from the target size.
 */
#include "platform/natives/httpdownloader/DestPaths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/httpdownloader/TestHooks.h"

namespace VorexHttpDl {
namespace {

// Handles index the map, and `next` is the handle to give out next; 0 or less means that none is
// left.
struct PrefixRegistry {
    std::mutex mutex;
    std::map<std::int32_t, std::string> prefixes; // under mutex
    std::int32_t next = 1;                        // under mutex
};

PrefixRegistry& Registry() {
    static auto* registry = new PrefixRegistry(); // never destroyed: download threads may outlive static exit
    return *registry;
}

// Splits on both separators; empty and "." parts vanish.
bool AppendComponents(const std::string& part, std::vector<std::string>& out) {
    std::size_t start = 0;
    // `<=` lets a part that ends in a separator, or is empty, run one last round with an empty
    // component, which is dropped. "a//b/./c" gives a, b, c.
    while (start <= part.size()) {
        auto end = part.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = part.size();
        std::string component = part.substr(start, end - start);
        // ".." is refused rather than collapsed, so "a/../b" fails too. `out` may already hold the
        // components before it, so a caller must discard `out` on false.
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            out.push_back(std::move(component));
        start = end + 1;
    }
    return true;
}

// A leading separator of either kind counts, and so does a letter followed by a colon: "/x", "\x"
// and "C:x" are all absolute.
bool IsAbsolute(const std::string& part) {
    return !part.empty() &&
           (part[0] == '/' || part[0] == '\\' || (part.size() > 1 && part[1] == ':' && std::isalpha(part[0])));
}

} // namespace

// Returns the value it replaces, so that a test can put it back. Setting INT32_MAX lets one more
// handle out before Add starts to refuse.
std::int32_t TestHooks::SetNextPrefixHandle(std::int32_t next) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    return std::exchange(r.next, next);
}

std::int32_t PathPrefixes::Add(const std::string& prefix) {
    if (prefix.empty())
        return -1;
    std::error_code ec;
    // Made absolute when added, so a later change of the working directory does not move the
    // prefix. If that fails, the prefix is kept as given, only normalised.
    auto absolute = std::filesystem::absolute(prefix, ec);
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    if (r.next <= 0)
        return -1; // every handle was handed out once; none is handed out twice
    auto handle = r.next;
    // INT32_MAX is handed out as the last handle; `next` then turns 0 and the check above refuses
    // every later call. Adding 1 there would overflow a signed integer.
    r.next = r.next == INT32_MAX ? 0 : r.next + 1;
    r.prefixes[handle] = (ec ? std::filesystem::path(prefix) : absolute).lexically_normal().string();
    return handle;
}

// False when the handle is unknown or already removed. `next` stays where it is, so a removed
// handle is not given to another prefix.
bool PathPrefixes::Remove(std::int32_t handle) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.prefixes.erase(handle) > 0;
}

std::optional<std::string> PathPrefixes::Find(std::int32_t handle) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.prefixes.find(handle);
    if (it == r.prefixes.end())
        return std::nullopt;
    // A copy, made while the lock is held: the caller may go on using it after another thread
    // removes the handle.
    return it->second;
}

std::string ResolveDestination(const std::vector<std::string>& parts, std::int32_t prefixHandle, std::string& error,
                               std::string* rootOut) {
    std::vector<std::string> components;
    std::string root;
    if (prefixHandle == -1) {
        if (parts.size() != 1 || parts[0].empty()) {
            error = "prefix handle -1 needs exactly one part holding the whole path";
            return {};
        }
        // Splitting drops the leading separator, so the root has to bring it back: "/data/x.bin"
        // becomes "/" plus data and x.bin. A relative path keeps an empty root and stays relative.
        if (IsAbsolute(parts[0]))
            root = "/";
        if (!AppendComponents(parts[0], components)) {
            error = "destination holds a \"..\" part";
            return {};
        }
    } else {
        auto prefix = PathPrefixes::Find(prefixHandle);
        if (!prefix) {
            error = "unknown path prefix handle " + std::to_string(prefixHandle);
            return {};
        }
        root = *prefix;
        for (const auto& part : parts) {
            // The absolute check has to come first: splitting would drop the leading separator,
            // and "/etc" would pass as the plain component "etc". An empty part adds nothing.
            if (IsAbsolute(part) || !AppendComponents(part, components)) {
                error = "destination part \"" + part + "\" is absolute or holds \"..\"";
                return {};
            }
        }
    }
    // Reached with no parts, or with parts such as "." or "/" that leave no component. Without
    // this the result would be the prefix folder itself.
    if (components.empty()) {
        error = "empty destination path";
        return {};
    }
    std::string path = root;
    for (const auto& c : components) {
        // A prefix may already end in a separator, as "/" or "/data/" does, and then gets no
        // second one.
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += c;
    }
    // Written on success only; a caller must not read it after an empty result.
    if (rootOut)
        *rootOut = prefixHandle == -1 ? std::string() : root;
    return path;
}

namespace {

// `path` (absolute) with its links resolved as far as it exists; none when an existing part cannot be resolved.
std::optional<std::filesystem::path> ResolvedAsFarAsItExists(const std::filesystem::path& path) {
    auto existing = path.lexically_normal();
    std::vector<std::filesystem::path> missing; // innermost first
    struct stat st {};
    // lstat, not stat: a link whose target is gone still counts as existing, so the walk stops at
    // it and realpath fails below. With stat it would pass for a missing folder and be taken as
    // named.
    while (::lstat(existing.c_str(), &st) != 0) {
        // Only "not there" errors let the walk go up; ENOTDIR means that a parent is no folder. It
        // also gives up once nothing is left to strip, which keeps the loop finite.
        if ((errno != ENOENT && errno != ENOTDIR) || !existing.has_relative_path())
            return std::nullopt;
        // A path ending in a separator has an empty last name; parent_path then only drops that
        // separator, and no name is recorded.
        if (existing.has_filename())
            missing.push_back(existing.filename());
        existing = existing.parent_path();
    }
    char* real = ::realpath(existing.c_str(), nullptr);
    if (!real)
        return std::nullopt; // a link leading nowhere, or in a loop
    std::filesystem::path resolved(real);
    std::free(real);
    // Put back from the outermost in. For /data/app/x/y with only /data/app there, `missing` is y,
    // x and the result is the real path of /data/app followed by x/y.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        resolved /= *it;
    return resolved;
}

} // namespace

std::string LinkEscape(const std::string& root, const std::string& folder) {
    auto resolvedRoot = ResolvedAsFarAsItExists(root);
    auto resolvedFolder = ResolvedAsFarAsItExists(folder);
    if (!resolvedRoot || !resolvedFolder)
        return "the folder " + folder + " holds a link that leads nowhere";
    // Compares whole path components, not characters, so /data/app2 does not pass as being below
    // /data/app. The folder stays below when every component of the root was matched; the root
    // itself passes too.
    auto [rootEnd, folderAt] =
        std::mismatch(resolvedRoot->begin(), resolvedRoot->end(), resolvedFolder->begin(), resolvedFolder->end());
    if (rootEnd != resolvedRoot->end())
        return "the folder " + folder + " leads out of its prefix " + root + " through a link";
    return {};
}

void RemoveLinkAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(path.c_str());
}

std::string HeadTempPath(const std::string& dest) {
    return dest + kTempExtension;
}

std::string ProgressRecordPath(const std::string& dest) {
    return dest + kTempMark + "progress" + kTempExtension;
}

namespace {

// The older layout: size, then spans, no version of the remote file. Still read, never written.
constexpr const char* kRecordMagicV1 = "vxhd-progress 1";
// Size, the remote file's total and validator (each on a line of its own, the validator's line may be empty),
// then "spans" and the spans, or "head" when the head file holds the first bytes.
constexpr const char* kRecordMagic = "vxhd-progress 2";
constexpr const char* kListsSpans = "spans";
constexpr const char* kHeadHolds = "head";

std::string FreshRecordPath(const std::string& dest) {
    return dest + kTempMark + "progress_new" + kTempExtension;
}

// The whole line must be one number: "", "12x" and a value out of range all fail. "-1" is
// accepted, as an unknown total is written that way.
bool ParseLineInt(const std::string& line, std::int64_t& out) {
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
    return ec == std::errc() && ptr == line.data() + line.size();
}

struct RecordRead {
    ProgressRecordInfo info;
    std::vector<HeldSpan> spans; // when info.listsSpans
};

// What the record says; info.exists false without one. A record that cannot be read or parsed, or that was
// written for a range of another size, lists no spans (holds nothing).
RecordRead ReadProgressRecord(const std::string& dest, std::int64_t size) {
    RecordRead out;
    int fd = ::open(ProgressRecordPath(dest).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return out;
    out.info.exists = true;
    // Set before anything is parsed, so that each early return below means "holds nothing". Left
    // false, a damaged record would make HeldSpans count the whole head file as held.
    out.info.listsSpans = true;
    std::string text;
    char buffer[4096];
    for (;;) {
        auto n = ::read(fd, buffer, sizeof buffer);
        // Bounds the memory a damaged record can take: reading stops once more than 1 MiB is in,
        // so at most one buffer beyond that is kept.
        if (n <= 0 || text.size() > (1u << 20))
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::istringstream in(text);
    std::string magic;
    std::getline(in, magic);
    HeldSpan span;
    // `remote` is left at its defaults here, which is how this layout reads as an unknown version.
    if (magic == kRecordMagicV1) {
        std::int64_t recordSize = -1;
        if (!(in >> recordSize) || recordSize != size)
            return out;
        while (in >> span.start >> span.held)
            out.spans.push_back(span);
        return out;
    }
    std::string sizeLine, totalLine, validator, mode;
    std::int64_t recordSize = -1;
    RemoteVersion remote;
    // Parsed into locals, and `info` is filled only once every header line has passed, so a record
    // broken halfway leaves no partial remote version behind.
    if (magic != kRecordMagic || !std::getline(in, sizeLine) || !ParseLineInt(sizeLine, recordSize) ||
        recordSize != size || !std::getline(in, totalLine) || !ParseLineInt(totalLine, remote.total) ||
        !std::getline(in, validator) || !std::getline(in, mode) || (mode != kListsSpans && mode != kHeadHolds))
        return out;
    remote.validator = validator;
    out.info.remote = remote;
    out.info.listsSpans = mode == kListsSpans;
    if (out.info.listsSpans)
        while (in >> span.start >> span.held)
            out.spans.push_back(span);
    return out;
}

} // namespace

std::vector<HeldSpan> HeldSpans(const std::string& dest, std::int64_t size, bool* hasRecord, ProgressRecordInfo* info) {
    // A missing file gives -1, taken as 0, so a record left without its head file yields no spans.
    auto fileSize = std::max<std::int64_t>(0, FileSize(HeadTempPath(dest)));
    auto record = ReadProgressRecord(dest, size);
    // False also for a record in "head" mode, as such a record names no spans; `info` tells that
    // case from no record at all.
    if (hasRecord)
        *hasRecord = record.info.listsSpans;
    if (info)
        *info = record.info;
    std::vector<HeldSpan> spans = record.info.listsSpans ? record.spans : std::vector<HeldSpan>{{0, fileSize}};
    // Within the range and the file. A span starting outside the range goes before any sum is taken with it: a
    // damaged record may hold any number.
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [&](const HeldSpan& s) { return s.start < 0 || s.start >= size; }),
        spans.end());
    for (auto& s : spans)
        s.held = std::clamp<std::int64_t>(std::min(s.held, std::min(size, fileSize) - s.start), 0, size);
    spans.erase(std::remove_if(spans.begin(), spans.end(), [&](const HeldSpan& s) { return s.held <= 0; }),
                spans.end());
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<HeldSpan> kept;
    for (const auto& s : spans) {
        // The later span wins the shared bytes: (0, 100) and (50, 100) become (0, 50) and (50,
        // 100). With (20, 30) as the second, it is skipped instead. Callers can therefore add up
        // the lengths without counting a byte twice.
        if (!kept.empty() && s.start < kept.back().start + kept.back().held) {
            auto& prev = kept.back();
            if (s.start + s.held <= prev.start + prev.held)
                continue; // wholly inside the earlier span
            prev.held = s.start - prev.start;
        }
        kept.push_back(s);
    }
    return kept;
}

bool WriteProgressRecord(const std::string& dest, std::int64_t size, const std::vector<HeldSpan>& spans) {
    return WriteProgressRecord(dest, size, RemoteVersion{}, &spans);
}

namespace {

// Writes `text` over the record there (never creating one); false with errno set.
bool OverwriteProgressRecord(const std::string& dest, const std::string& text) {
    int fd = ::open(ProgressRecordPath(dest).c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Written first and cut to length after: truncating first could give back the very block that
    // a full disk cannot supply again.
    bool ok = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
              ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
    // A short write may leave errno at 0, so EIO stands in. The value is saved because close may
    // change errno.
    int err = ok ? 0 : (errno ? errno : EIO);
    ::close(fd);
    errno = err;
    return ok;
}

} // namespace

bool WriteProgressRecord(const std::string& dest, std::int64_t size, const RemoteVersion& remote,
                         const std::vector<HeldSpan>* spans, bool overwriteWhenFull) {
    // The order of the lines must match ReadProgressRecord, which takes them by position; for the
    // same reason the validator must fit on one line.
    std::string text = std::string(kRecordMagic) + "\n" + std::to_string(size) + "\n" + std::to_string(remote.total) +
                       "\n" + remote.validator + "\n" + (spans ? kListsSpans : kHeadHolds) + "\n";
    for (const auto& s : spans ? *spans : std::vector<HeldSpan>{})
        text += std::to_string(s.start) + " " + std::to_string(s.held) + "\n";
    auto fresh = FreshRecordPath(dest);
    ::unlink(fresh.c_str()); // a half-written one, or anything planted there: made anew, nothing followed
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    int err = errno;
    if (fd >= 0) {
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        err = errno;
        ::close(fd);
        // Until this rename the old record stays whole, so a reader finds either the old or the
        // new text, and a failed write costs nothing already recorded.
        if (ok && ::rename(fresh.c_str(), ProgressRecordPath(dest).c_str()) == 0)
            return true;
        err = ok ? errno : (err ? err : EIO);
        ::unlink(fresh.c_str());
    }
    // Only for a full disk or an exhausted quota; other errors go straight to the caller. With no
    // record in place the overwrite fails, since it creates none.
    if (overwriteWhenFull && (err == ENOSPC || err == EDQUOT) && OverwriteProgressRecord(dest, text))
        return true;
    // The first error is the one reported: unlink and the overwrite attempt may have changed errno
    // since.
    errno = err;
    return false;
}

void RemoveProgressRecord(const std::string& dest) {
    ::unlink(ProgressRecordPath(dest).c_str());
    ::unlink(FreshRecordPath(dest).c_str());
}

std::string PieceTempPath(const std::string& dest, std::int64_t offset) {
    return dest + kTempMark + std::to_string(offset) + kTempExtension;
}

std::set<std::string> TempNamesBeside(const std::string& dest) {
    auto parent = std::filesystem::path(dest).parent_path();
    // A destination without a folder has an empty parent and lies in the working directory.
    return ListFolderNames(parent.empty() ? "." : parent.string(), {}).temp;
}

FolderNames ListFolderNames(const std::string& folder, const std::unordered_set<std::string>& wanted) {
    FolderNames names;
    const std::string ext = kTempExtension;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        names.complete = ec == std::errc::no_such_file_or_directory;
        return names;
    }
    // increment reports a failure through `ec` instead of throwing; the loop then ends with
    // `complete` false, and the names gathered so far are still returned.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        auto name = it->path().filename().string();
        bool temp = name.find(kTempMark) != std::string::npos;
        bool tempExt = name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
        if (temp)
            names.temp.insert(name);
        // `temp` takes its copy above, before the name is moved from here.
        if (temp || tempExt || wanted.count(name))
            names.present.insert(std::move(name));
    }
    names.complete = !ec;
    return names;
}

std::vector<std::int64_t> PieceOffsetsAmong(const std::set<std::string>& names, const std::string& dest) {
    std::vector<std::int64_t> offsets;
    std::string stem = std::filesystem::path(dest).filename().string() + kTempMark;
    std::string ext = kTempExtension;
    // The set is sorted, so names sharing the stem stand together: start at the first and stop at
    // the first that differs, without walking the whole folder.
    for (auto it = names.lower_bound(stem); it != names.end() && it->compare(0, stem.size(), stem) == 0; ++it) {
        const auto& name = *it;
        if (name.size() <= stem.size() + ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        std::string digits = name.substr(stem.size(), name.size() - stem.size() - ext.size());
        // The progress record shares stem and extension and is filtered out here. Up to 18 digits
        // fit in 64 bits, so stoll cannot overflow. "a.bin_temp_4096.temp" gives 4096.
        if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            continue;
        auto offset = std::stoll(digits);
        if (offset > 0)
            offsets.push_back(offset);
    }
    // The names came in text order, where 1000 stands before 200.
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

std::vector<std::int64_t> ListPieceOffsets(const std::string& dest) {
    return PieceOffsetsAmong(TempNamesBeside(dest), dest);
}

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

bool MakeParentFolders(const std::string& filePath) {
    auto parent = std::filesystem::path(filePath).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        // Callers read errno, while the filesystem library reports through `ec`. Folders that
        // already exist are no error.
        errno = ec.value();
        return false;
    }
    return true;
}

std::int64_t CalcRealDownloadSize(const std::string& dest, std::int64_t targetSize) {
    if (targetSize <= 0)
        return 0;
    // Judged by size alone; the content is not checked here.
    if (FileSize(dest) == targetSize)
        return 0;
    // Exactly what a new run keeps (older piece files are not kept).
    std::int64_t held = 0;
    for (const auto& s : HeldSpans(dest, targetSize, nullptr))
        held += s.held;
    // What is still to fetch: with a target of 1000 and spans of 200 and 100 held, 700.
    return std::max<std::int64_t>(0, targetSize - std::min(held, targetSize));
}

} // namespace VorexHttpDl
