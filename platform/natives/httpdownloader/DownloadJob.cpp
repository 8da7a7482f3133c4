#include "platform/natives/httpdownloader/DownloadJob.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_set>

#include <curl/curl.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/DurabilityBarrier.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/MultipartParser.h"
#include "platform/natives/httpdownloader/UrlTools.h"

namespace VorexHttpDl {

class Transfer;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRangesPerRequest = 32;
constexpr int kPollMs = 100;
constexpr int kThrottledPollMs = 5; // how soon a request paused for the speed budget is looked at again
// How often a range fetched in several pieces at once notes its progress while bytes arrive.
constexpr auto kRecordInterval = std::chrono::milliseconds(200);
// Verified ranges are made durable in batches of this many files (each keeps its descriptor open until then),
// with at most this many batches syncing while the transfer goes on.
constexpr std::size_t kBatchFiles = 1024;
constexpr std::size_t kMaxBatchesSyncing = 2;
// Complete files kept open for their batch's sync across the process; past it a file is closed and opened
// again when its batch is submitted.
constexpr std::int32_t kMaxFilesHeldForSync = 2048;
// Written bytes of a range after which their writeback to the disk is started, so that the sync before the
// rename has little left to wait for.
constexpr std::int64_t kWritebackStep = 8 << 20;
// Bytes a piece gathers before they are written with one call, when the body comes in small callbacks: one
// write for each of those costs as much as the transfer itself.
constexpr std::size_t kPieceBuffer = 1 << 20;
// Bytes of one callback that are written straight from libcurl's buffer, without being gathered (a copy).
constexpr std::size_t kDirectWrite = 64 << 10;
// The longest gathered bytes wait on a slow transfer, so that a killed process loses little of what arrived.
constexpr auto kPieceBufferAge = std::chrono::milliseconds(200);

struct RangeState;
// Starts (does not wait for) the writeback of the range's written bytes.
void StartWriteback(RangeState& range);

// CRC32 as zlib's crc32 computes it, at several times its speed (the transfer hashes every byte as it arrives).
uLong Crc32(uLong crc, const void* data, std::size_t size) {
    return libdeflate_crc32(static_cast<std::uint32_t>(crc), data, size);
}

bool IsDiskFull(int err) {
    return err == ENOSPC || err == EDQUOT;
}

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

// a + b, or false when the sum is no int64.
bool AddOffsets(std::int64_t a, std::int64_t b, std::int64_t& sum) {
    return !__builtin_add_overflow(a, b, &sum);
}

// a + b, held at INT64_MAX: for totals that only steer how much is asked at once.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return AddOffsets(a, b, sum) ? sum : INT64_MAX;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

struct RangeState;

// Bytes [start, end) of a range, written at their offsets of the range's temporary file.
struct Piece {
    RangeState* range = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t held = 0; // bytes [start, start + held) are in the file
    uLong crc = 0;         // CRC32 of those bytes, when the range has one to match
    bool busy = false;
    std::vector<char> pending;        // bytes after `held` that arrived but are not written yet
    Clock::time_point pendingSince{}; // when the first of them arrived

    std::int64_t Span() const { return end - start; }
    bool Complete() const { return held >= Span(); }
    // Bytes that arrived, written or not: where the next byte of the piece goes.
    std::int64_t Received() const { return held + static_cast<std::int64_t>(pending.size()); }
};

struct RangeState {
    RangeSpec spec;
    std::string dest;
    std::int64_t size = 0;
    std::vector<std::unique_ptr<Piece>> pieces; // ascending start
    int fd = -1;                                // "<dest>.temp", open while a request writes to it
    bool heldForSync = false;                   // `fd` is kept open for the batch's sync (counted)
    bool useRecord = false;                     // pieces written out of order: the progress record tells
    Clock::time_point recordAt{};
    EVP_MD_CTX* md5 = nullptr; // MD5 of bytes [0, md5Done), when the range has one to match
    std::int64_t md5Done = 0;
    std::int64_t held = 0;      // bytes written in this run
    std::int64_t flushedAt = 0; // `held` when writeback was last started
    bool verified = false;      // checksum matched; waiting for its rename
    bool done = false;
    bool failed = false;
    std::int32_t checkFailures = 0; // downloads of the whole range that did not match its checksum
    bool recordOnDisk = false;      // a progress record of this range may be on disk (removed with the range)
    // Without a checksum only the remote file's version tells its bytes apart from another version's: the
    // version the held bytes are of, whether the record on disk names it, and, once an answer of another
    // version came, the version to start again with when no request holds a piece any more.
    RemoteVersion remote;
    bool remoteRecorded = false;
    bool restart = false;
    RemoteVersion restartWith;

    std::int64_t RemoteStart(const Piece& p) const { return spec.from + p.start + p.held; }
    std::int64_t RemoteNext(const Piece& p) const { return spec.from + p.start + p.Received(); }
    std::int64_t RemoteEnd(const Piece& p) const { return spec.from + p.end; } // exclusive
    ~RangeState() {
        if (md5)
            EVP_MD_CTX_free(md5);
        CloseFile();
    }
    void CloseFile() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (heldForSync)
            LibraryState::Get().filesHeldForSync.fetch_sub(1);
        heldForSync = false;
    }
    // Keeps the open file of a complete range for its batch's sync, when the process holds few such files.
    bool HoldForSync() {
        auto& held = LibraryState::Get().filesHeldForSync;
        if (heldForSync || held.fetch_add(1) < kMaxFilesHeldForSync)
            return heldForSync = true;
        held.fetch_sub(1);
        return false;
    }
    bool HasCrc() const { return spec.hasCrc32; }
    bool Checked() const { return spec.hasCrc32 || !spec.md5.empty(); }
    // Bytes for it are still placed: neither failed nor waiting to start again.
    bool Takes() const { return !failed && !restart; }
    bool HoldsBytes() const {
        return std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Received() > 0; });
    }
    // Every byte is in and no request still holds a piece: ready to verify.
    bool ReadyToFinish() const {
        return !done && !failed && !verified &&
               std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Complete() && !p->busy; });
    }
};

void StartWriteback(RangeState& range) {
    range.flushedAt = range.held;
    ::sync_file_range(range.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

enum class BodyMode { Unknown, Whole, Single, Multi, Discard };

struct Request {
    CURL* easy = nullptr;
    std::vector<Piece*> pieces;
    std::size_t urlIndex = 0;
    std::string url;
    std::string origin;
    std::string rangeText;
    bool multiAsked = false;
    bool limited = false;
    bool throttled = false; // paused by its write callback until the shared speed budget refills
    long status = 0;
    std::string contentType;
    std::string contentRange;
    std::string etag;
    std::string lastModified;
    std::int64_t contentLength = -1;
    std::string ifRange;           // the validator sent as If-Range, empty for none
    curl_slist* headers = nullptr; // the If-Range header
    std::int64_t partTotal = -2;   // the multipart total last compared (-2: none yet)
    bool cutUntaken = false;       // cut because no range of it takes bytes any more (another version, no room)
    BodyMode mode = BodyMode::Unknown;
    std::int64_t singleOffset = 0;
    std::unique_ptr<MultipartParser> parser;
    std::int64_t progress = 0;
    bool completeEarly = false;
    bool stalled = false;
    int writeErrno = 0;
    RangeState* writeRange = nullptr; // whose write failed with writeErrno
    std::string badAnswer;            // why the answer was refused, when it was
    Clock::time_point lastActivity = Clock::now();
    Transfer* transfer = nullptr;

    // The answer's validator: a strong ETag, else its date (a weak tag cannot be sent in If-Range).
    std::string Validator() const { return !etag.empty() && etag.rfind("W/", 0) != 0 ? etag : lastModified; }
};

} // namespace

// The state of one run, on the job's thread.
class Transfer {
public:
    Transfer(DownloadJob& job, JobSettings settings, std::vector<RangeSpec> specs)
        : m_job(job), m_settings(std::move(settings)), m_specs(std::move(specs)) {}

    ~Transfer() {
        while (!m_active.empty())
            EndRequest(m_active.back());
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }

    DownloadJob::Outcome Run();

private:
    void Fail(std::int32_t bit, const std::string& text) {
        m_bits |= bit;
        if (m_text.empty())
            m_text = text;
        if (m_detail)
            LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": " + text);
    }
    bool Stopping() const { return m_fatal || m_job.m_abortRequested.load(); }
    // A write that found no space fails its range alone: the others go on, and those complete take their place
    // (a rename needs no space). Any other write error ends the download.
    void FailWrite(RangeState* range, int err, const std::string& what) {
        Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO, what + ": " + ErrnoText(err));
        if (IsDiskFull(err) && range)
            range->failed = true;
        else
            m_fatal = true;
    }
    static std::string WriteWhat(const RangeState* range) {
        return range ? "cannot write " + HeadTempPath(range->dest) : std::string("cannot write a temporary file");
    }
    static void NoteWriteError(Request& request, RangeState* range) {
        if (request.writeErrno != 0)
            return;
        request.writeErrno = errno ? errno : EIO;
        request.writeRange = range;
    }
    std::int32_t RetryLimit() const {
        auto over = m_job.m_retryOverride.load();
        if (over > 0)
            return over;
        return std::max<std::int32_t>(3, static_cast<std::int32_t>(m_settings.urls.size() * 2));
    }

    bool Prepare();
    bool PlanPieces(RangeState& range, bool listed);
    bool VerifyFile(const RangeState& range, const std::string& path, bool& matches);
    void FinishRange(RangeState& range);
    void SubmitVerified();
    void ReapBatches(bool wait);
    void CommitBatch(const std::vector<RangeState*>& batch, const std::vector<int>& errors);
    void CommitVerified();
    void ResetRange(RangeState& range);
    bool NoteProgress(RangeState& range);
    bool WriteRecord(RangeState& range);
    void CheckRemote(Request& request, std::int64_t total);
    static bool TakesAny(const Request& request) {
        return std::any_of(request.pieces.begin(), request.pieces.end(), [](Piece* p) { return p->range->Takes(); });
    }
    void RestartRange(RangeState& range);
    bool CatchUpMd5(RangeState& range);
    void CountFailure(std::int32_t kind, std::size_t urlIndex, const std::string& text);

    bool StartRequest();
    void CompleteRequest(Request* request, CURLcode code);
    void EndRequest(Request* request);
    bool OpenRange(RangeState& range);

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool Place(Request& request, std::int64_t offset, const char* data, std::size_t size);
    bool FlushPiece(Piece& piece);
    bool WritePiece(Piece& piece, const char* data, std::size_t size);
    bool FlushRange(RangeState& range);
    bool FlushRequest(Request& request);
    void WriteAgedBytes();

    DownloadJob& m_job;
    JobSettings m_settings;
    std::vector<RangeSpec> m_specs;
    std::vector<std::unique_ptr<RangeState>> m_ranges;
    std::vector<Request*> m_active;
    CURLM* m_multi = nullptr;
    std::size_t m_urlIndex = 0;
    std::int32_t m_failuresInRow = 0;
    bool m_singleRangeOnly = false;
    bool m_ignoresRanges = false;
    bool m_fatal = false;
    bool m_detail = false;
    std::int32_t m_bits = 0;
    std::string m_text;
    std::vector<RangeState*> m_verified;                         // waiting for their batch to be submitted
    std::map<std::uint64_t, std::vector<RangeState*>> m_syncing; // batches submitted to m_barrier, by number
    std::uint64_t m_nextBatch = 1;
    std::set<std::string> m_renamedInto;              // folders to sync once the renames are done
    std::map<std::string, FolderNames> m_folderNames; // folder -> what it held, listed once a run
    std::set<std::string> m_madeFolders;              // folders made (or found) this run
    std::map<std::string, std::string> m_linkEscapes; // prefix and folder -> LinkEscape, once a run
    // Last, so that it is destroyed first: it waits for syncs of descriptors the ranges still hold.
    DurabilityBarrier m_barrier;

    // LinkEscape of the folder of `dest` below `root`, found once per folder.
    const std::string& LinkEscapeOf(const std::string& root, const std::string& dest) {
        auto folder = std::filesystem::path(dest).parent_path().string();
        auto key = root + '\n' + folder;
        auto it = m_linkEscapes.find(key);
        if (it == m_linkEscapes.end())
            it = m_linkEscapes.emplace(key, LinkEscape(root, folder)).first;
        return it->second;
    }

    // The listing of the folder of `dest`, taken once a run (Prepare takes them for every destination first).
    const FolderNames& NamesBeside(const std::string& dest) {
        auto folder = std::filesystem::path(dest).parent_path().string();
        auto it = m_folderNames.find(folder);
        if (it == m_folderNames.end())
            it = m_folderNames.emplace(folder, ListFolderNames(folder.empty() ? "." : folder, {})).first;
        return it->second;
    }
    const std::set<std::string>& TempNamesOf(const std::string& dest) { return NamesBeside(dest).temp; }
    // False only when the run's listing shows that nothing stands at `path` (a file beside `dest`).
    bool MayExist(const std::string& dest, const std::string& path) {
        const auto& names = NamesBeside(dest);
        return !names.complete || names.present.count(std::filesystem::path(path).filename().string()) != 0;
    }
};

namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Adds bytes [offset, offset + length) of `fd` to `crc` and/or `md5`; false with errno set when they cannot be
// read in full.
bool HashRegion(int fd, std::int64_t offset, std::int64_t length, uLong* crc, EVP_MD_CTX* md5) {
    std::vector<unsigned char> buffer(1 << 18);
    while (length > 0) {
        auto n = ::pread(fd, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 18)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // shorter than it should be
            return false;
        }
        if (crc)
            *crc = Crc32(*crc, buffer.data(), static_cast<std::size_t>(n));
        if (md5)
            EVP_DigestUpdate(md5, buffer.data(), static_cast<std::size_t>(n));
        offset += n;
        length -= n;
    }
    return true;
}

} // namespace

bool Transfer::Prepare() {
    if (m_settings.urls.empty() ||
        std::any_of(m_settings.urls.begin(), m_settings.urls.end(), [](const auto& u) { return u.empty(); })) {
        Fail(VXHD_ERROR_PARAMS, "no mirror URL given, or an empty one");
        return false;
    }
    std::set<std::string> dests;
    for (auto& spec : m_specs) {
        auto range = std::make_unique<RangeState>();
        range->spec = spec;
        std::string error, root;
        range->dest = ResolveDestination(spec.parts, spec.prefixHandle, error, &root);
        // The offset after the range, to + 1, must be an int64 too.
        if (spec.from < 0 || spec.to < spec.from || spec.to == INT64_MAX)
            error = "bad range " + std::to_string(spec.from) + "-" + std::to_string(spec.to);
        else if (!error.empty() || !dests.insert(range->dest).second)
            error = error.empty() ? "two ranges share the destination " + range->dest : error;
        else if (!root.empty())
            error = LinkEscapeOf(root, range->dest);
        if (!error.empty()) {
            Fail(VXHD_ERROR_PARAMS, error);
            return false;
        }
        range->size = spec.to - spec.from + 1;
        m_ranges.push_back(std::move(range));
    }
    // One listing per folder tells which of the files a range may leave beside its destination are there; those
    // that are not need no look of their own.
    std::map<std::string, std::unordered_set<std::string>> wanted;
    for (auto& range : m_ranges) {
        std::filesystem::path dest(range->dest);
        wanted[dest.parent_path().string()].insert(dest.filename().string());
    }
    for (auto& [folder, names] : wanted)
        m_folderNames.emplace(folder, ListFolderNames(folder.empty() ? "." : folder, names));
    for (auto& range : m_ranges) {
        auto folder = std::filesystem::path(range->dest).parent_path().string();
        if (!m_madeFolders.count(folder)) {
            if (!MakeParentFolders(range->dest)) {
                FailWrite(range.get(), errno, "cannot create the folder of " + range->dest);
                if (m_fatal)
                    return false;
                continue;
            }
            m_madeFolders.insert(folder);
        }
        // A destination that already holds this range's verified bytes is kept as it is.
        bool hasCheck = !range->spec.md5.empty() || range->spec.hasCrc32;
        if (hasCheck && MayExist(range->dest, range->dest) && FileSize(range->dest) == range->size &&
            (!MayExist(range->dest, HeadTempPath(range->dest)) || FileSize(HeadTempPath(range->dest)) < 0) &&
            PieceOffsetsAmong(TempNamesOf(range->dest), range->dest).empty()) {
            bool matches = false;
            if (VerifyFile(*range, range->dest, matches) && matches) {
                if (TempNamesOf(range->dest)
                        .count(std::filesystem::path(ProgressRecordPath(range->dest)).filename().string()))
                    RemoveProgressRecord(range->dest); // left by a process killed right after the rename
                range->done = true;
                m_job.m_held += range->size;
                continue;
            }
        }
        if (!PlanPieces(*range, true) && !range->failed)
            return false;
    }
    return true;
}
// Turns what "<dest>.temp" holds into pieces: each holds bytes from its start on, and the rest of the range is
// split so that the thread limit can be used. The bytes already held are hashed here, once; the ones to come
// are hashed as they arrive. With `listed` the run's folder listing still holds (nothing of the range was
// written or removed since), and files it shows missing are not looked for.
bool Transfer::PlanPieces(RangeState& range, bool listed) {
    auto head = HeadTempPath(range.dest);
    bool headThere = !listed || MayExist(range.dest, head);
    bool recordThere = !listed || MayExist(range.dest, ProgressRecordPath(range.dest));
    // A link at a temporary name is none of ours: it goes, and what it points to is never read or written.
    if (headThere)
        RemoveLinkAt(head);
    if (recordThere)
        RemoveLinkAt(ProgressRecordPath(range.dest));
    bool hasRecord = false;
    ProgressRecordInfo record;
    std::vector<HeldSpan> spans;
    if (headThere || recordThere)
        spans = HeldSpans(range.dest, range.size, &hasRecord, &record);
    if (record.exists) {
        range.recordOnDisk = true;
        range.remote = record.remote; // unknown in a record of the older layout: resumed as before
        range.remoteRecorded = true;
    }
    // Piece files of the older layout: their bytes are not taken over.
    for (auto offset : PieceOffsetsAmong(TempNamesOf(range.dest), range.dest))
        ::unlink(PieceTempPath(range.dest, offset).c_str());
    if (headThere && FileSize(head) > range.size) {
        int fd = ::open(head.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        bool cut = fd >= 0 && ::ftruncate(fd, range.size) == 0;
        int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!cut) {
            Fail(VXHD_ERROR_IO, "cannot cut back " + head + ": " + ErrnoText(err));
            return false;
        }
    }
    if (spans.empty() || spans.front().start > 0)
        spans.insert(spans.begin(), HeldSpan{0, 0});
    range.pieces.clear();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto piece = std::make_unique<Piece>();
        piece->range = &range;
        piece->start = spans[i].start;
        piece->end = i + 1 < spans.size() ? spans[i + 1].start : range.size;
        piece->held = std::min(spans[i].held, piece->Span());
        range.pieces.push_back(std::move(piece));
    }
    // Split what is missing into pieces of at least the minimum clip size, one per thread.
    std::int64_t missing = 0;
    for (auto& p : range.pieces)
        missing += p->Span() - p->held;
    // Every sum below stays within [0, range.size]: a clip size beyond the range means the range.
    auto threads = std::clamp<std::int64_t>(m_job.m_threadLimit.load(), 1, DownloadJob::kMaxThreads);
    auto minClip = std::min(m_job.m_minClip.load(), range.size);
    auto pieceSize = std::max<std::int64_t>(minClip, missing / threads + (missing % threads != 0));
    std::vector<std::unique_ptr<Piece>> split;
    for (auto& p : range.pieces) {
        auto end = p->end;
        auto from = p->start + p->held;
        if (threads < 2 || end - from <= pieceSize)
            continue;
        for (auto cut = from + pieceSize; cut < end && end - cut > minClip / 2;) {
            p->end = std::min(p->end, cut);
            auto extra = std::make_unique<Piece>();
            extra->range = &range;
            extra->start = cut;
            extra->end = cut + std::min(pieceSize, end - cut);
            cut = extra->end;
            split.push_back(std::move(extra));
        }
    }
    for (auto& s : split)
        range.pieces.push_back(std::move(s));
    std::sort(range.pieces.begin(), range.pieces.end(),
              [](const auto& a, const auto& b) { return a->start < b->start; });
    for (std::size_t i = 0; i + 1 < range.pieces.size(); ++i)
        range.pieces[i]->end = range.pieces[i + 1]->start;
    range.pieces.back()->end = range.size;

    // Once pieces are written out of order the file's size no longer tells what it holds: the record must
    // exist before the first such byte is written.
    range.useRecord = hasRecord || range.pieces.size() > 1;
    if (range.useRecord && !NoteProgress(range)) {
        FailWrite(&range, errno, "cannot write the progress of " + range.dest);
        return false;
    }

    if (range.md5)
        EVP_MD_CTX_free(range.md5);
    range.md5 = nullptr;
    range.md5Done = 0;
    if (!range.spec.md5.empty()) {
        range.md5 = EVP_MD_CTX_new();
        if (!range.md5 || EVP_DigestInit_ex(range.md5, EVP_md5(), nullptr) != 1) {
            Fail(VXHD_ERROR_EXCEPTION, "cannot start an MD5");
            return false;
        }
    }
    bool anyHeld = false;
    for (auto& p : range.pieces) {
        p->crc = crc32(0L, Z_NULL, 0);
        anyHeld = anyHeld || p->held > 0;
    }
    if (anyHeld && (range.HasCrc() || range.md5)) {
        int fd = ::open(head.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        bool ok = fd >= 0;
        for (auto& p : range.pieces) {
            if (!ok || p->held == 0)
                continue;
            // The MD5 runs in order: it takes a piece along only where it has reached it.
            bool withMd5 = range.md5 && range.md5Done == p->start;
            ok = HashRegion(fd, p->start, p->held, range.HasCrc() ? &p->crc : nullptr, withMd5 ? range.md5 : nullptr);
            if (ok && withMd5)
                range.md5Done += p->held;
        }
        int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(err));
            return false;
        }
        if (range.md5 && !CatchUpMd5(range)) {
            Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
            return false;
        }
    }
    for (auto& p : range.pieces)
        m_job.m_held += p->held;
    return true;
}

// Notes which bytes the range holds. For a range without a checksum the bytes are made durable first, so that
// after a power loss the record never vouches for bytes the disk lacks (with a checksum a mismatch would throw
// them away). False with errno set.
bool Transfer::NoteProgress(RangeState& range) {
    range.recordAt = Clock::now();
    if (!FlushRange(range)) // the record never claims bytes the file lacks
        return false;
    return WriteRecord(range);
}

// Writes the record of what the file holds now (the spans, or for a range written in order that the file holds
// its first bytes) and of the remote version they are of; false with errno set.
bool Transfer::WriteRecord(RangeState& range) {
    if (range.useRecord && !range.Checked() && range.fd >= 0 && ::fdatasync(range.fd) != 0)
        return false;
    std::vector<HeldSpan> spans;
    for (auto& p : range.pieces)
        spans.push_back({p->start, p->held});
    if (!WriteProgressRecord(range.dest, range.size, range.remote, range.useRecord ? &spans : nullptr))
        return false;
    range.recordOnDisk = true;
    range.remoteRecorded = true;
    return true;
}

// Compares the remote version this answer is of with the one the bytes of each range without a checksum are
// of. A range holding bytes of another version starts again from its first byte once no request holds a piece
// of it (the answer's bytes for it are dropped); one holding none takes this version. An answer of another
// version counts as a failed request, so that a file that keeps changing ends the download.
void Transfer::CheckRemote(Request& request, std::int64_t total) {
    RemoteVersion answer{request.Validator(), total};
    // A whole file answering an If-Range without naming its version says that the one asked for is gone.
    bool wholeForIfRange = !request.ifRange.empty() && request.status == 200 && answer.validator.empty();
    for (auto* p : request.pieces) {
        auto& range = *p->range;
        if (range.Checked() || !range.Takes())
            continue;
        auto& known = range.remote;
        bool other = (!known.validator.empty() && !answer.validator.empty() && known.validator != answer.validator) ||
                     (known.total >= 0 && answer.total >= 0 && known.total != answer.total) ||
                     (wholeForIfRange && known.validator == request.ifRange);
        if (!other || !range.HoldsBytes()) {
            auto taken = other ? answer : known;
            if (taken.validator.empty())
                taken.validator = answer.validator;
            if (taken.total < 0)
                taken.total = answer.total;
            if (!(taken == known)) {
                known = taken;
                range.remoteRecorded = false; // recorded before the next bytes are written
            }
            continue;
        }
        range.restart = true;
        range.restartWith = answer;
        std::string text = "the remote file changed under " + range.dest + " (" +
                           (known.validator.empty() ? std::to_string(known.total) : known.validator) + " -> " +
                           (answer.validator.empty() ? std::to_string(answer.total) : answer.validator) +
                           "): it starts again from its first byte";
        if (m_detail)
            LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": " + text);
        if (++m_failuresInRow >= RetryLimit()) {
            Fail(VXHD_ERROR_NET, text + " (retry limit " + std::to_string(RetryLimit()) + " reached)");
            m_fatal = true;
        }
    }
}

// Drops the bytes of another remote version and plans the range anew under the version that replaced it.
void Transfer::RestartRange(RangeState& range) {
    range.restart = false;
    range.remote = range.restartWith;
    range.remoteRecorded = false;
    ResetRange(range); // the file goes before the record naming its version
}

// Hashes from the file what the MD5 has not reached yet but the pieces hold, in order.
bool Transfer::CatchUpMd5(RangeState& range) {
    if (!FlushRange(range)) // what is read must be in the file
        return false;
    int fd = range.fd;
    bool own = false;
    bool ok = true;
    for (auto& p : range.pieces) {
        if (p->end <= range.md5Done)
            continue;
        if (p->start > range.md5Done)
            break; // a gap: bytes before this piece are missing
        auto upTo = p->start + p->held;
        if (upTo > range.md5Done) {
            if (fd < 0) {
                fd = ::open(HeadTempPath(range.dest).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
                own = fd >= 0;
                if (fd < 0) {
                    ok = false;
                    break;
                }
            }
            if (!HashRegion(fd, range.md5Done, upTo - range.md5Done, nullptr, range.md5)) {
                ok = false;
                break;
            }
            range.md5Done = upTo;
        }
        if (!p->Complete())
            break;
    }
    int err = errno;
    if (own)
        ::close(fd);
    errno = err;
    return ok;
}

bool Transfer::VerifyFile(const RangeState& range, const std::string& path, bool& matches) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    EVP_MD_CTX* md5 = range.spec.md5.empty() ? nullptr : EVP_MD_CTX_new();
    if (md5)
        EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> buffer(1 << 16);
    std::int64_t total = 0;
    bool ok = true;
    for (;;) {
        auto n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        crc = Crc32(crc, buffer.data(), static_cast<std::size_t>(n));
        if (md5)
            EVP_DigestUpdate(md5, buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    matches = ok && total == range.size;
    if (matches && range.spec.hasCrc32)
        matches = static_cast<std::uint32_t>(crc) == range.spec.crc32;
    if (md5) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(md5, digest, &length);
        EVP_MD_CTX_free(md5);
        if (matches)
            matches = Hex(digest, length) == range.spec.md5;
    }
    return ok;
}

void Transfer::ResetRange(RangeState& range) {
    for (auto& p : range.pieces)
        m_job.m_held -= p->held;
    range.CloseFile();
    // The file goes before its record: a record without its file holds nothing.
    ::unlink(HeadTempPath(range.dest).c_str());
    if (range.useRecord || range.recordOnDisk)
        RemoveProgressRecord(range.dest);
    range.recordOnDisk = false;
    range.pieces.clear();
    range.verified = false;
    if (!PlanPieces(range, false) && !range.failed)
        m_fatal = true;
}

void Transfer::CountFailure(std::int32_t kind, std::size_t urlIndex, const std::string& text) {
    if (m_detail)
        LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": " + text);
    if (urlIndex == m_urlIndex) // concurrent failures on one mirror move on by one
        m_urlIndex = (m_urlIndex + 1) % (m_settings.urls.size() * 2);
    if (++m_failuresInRow >= RetryLimit()) {
        Fail(kind, text + " (retry limit " + std::to_string(RetryLimit()) + " reached)");
        m_fatal = true;
    }
}

// Verifies a range whose pieces are all complete, from the hashes taken as its bytes arrived; a verified range
// waits for CommitVerified.
void Transfer::FinishRange(RangeState& range) {
    auto head = HeadTempPath(range.dest);
    if (range.md5 && !CatchUpMd5(range)) {
        Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
        range.failed = true;
        return;
    }
    // The pieces say what the file holds: each byte of them was written by this run or found by its plan.
    std::int64_t held = 0;
    for (auto& p : range.pieces)
        held += p->held;
    bool matches = held == range.size && (!range.md5 || range.md5Done == range.size);
    if (matches && range.HasCrc()) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (auto& p : range.pieces)
            crc = crc32_combine(crc, p->crc, static_cast<z_off_t>(p->held));
        matches = static_cast<std::uint32_t>(crc) == range.spec.crc32;
    }
    if (matches && range.md5) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(range.md5, digest, &length);
        matches = Hex(digest, length) == range.spec.md5;
    }
    if (!matches) {
        // The bad bytes go; the range is fetched again from the next mirror, up to the retry limit.
        ResetRange(range);
        std::string text = "checksum mismatch for " + range.dest;
        if (m_detail)
            LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": " + text);
        m_urlIndex = (m_urlIndex + 1) % (m_settings.urls.size() * 2);
        if (++range.checkFailures >= RetryLimit()) {
            Fail(VXHD_ERROR_CHECK_FAIL, text + " (retry limit " + std::to_string(RetryLimit()) + " reached)");
            m_fatal = true;
        }
        return;
    }
    range.verified = true;
    m_verified.push_back(&range);
    if (m_verified.size() >= kBatchFiles)
        SubmitVerified();
}

// Hands the verified ranges to the barrier as one batch: their files are synced side by side while the
// transfer goes on, and renamed once the batch has ended (ReapBatches). A killed process loses nothing without
// a sync (the page cache outlives it); against a power loss the bytes reach the disk before the rename.
void Transfer::SubmitVerified() {
    if (m_verified.empty())
        return;
    auto batch = std::move(m_verified);
    m_verified.clear();
    std::vector<int> fds;
    std::vector<RangeState*> syncing;
    for (auto* range : batch) {
        // Still open unless an earlier run completed it or the process held too many such files (counted again
        // when under the cap).
        if (range->fd < 0) {
            range->fd = ::open(HeadTempPath(range->dest).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (range->fd >= 0)
                range->HoldForSync();
        }
        if (range->fd < 0) {
            CommitBatch({range}, {errno ? errno : EIO});
            continue;
        }
        fds.push_back(range->fd);
        syncing.push_back(range);
    }
    if (syncing.empty())
        return;
    auto number = m_nextBatch++;
    m_syncing.emplace(number, std::move(syncing));
    m_barrier.Submit(number, fds);
    // Each batch holds its files open: past a few, the oldest is waited for.
    ReapBatches(false);
    while (m_syncing.size() > kMaxBatchesSyncing)
        ReapBatches(true);
}

void Transfer::ReapBatches(bool wait) {
    for (auto& done : m_barrier.Reap(wait)) {
        auto it = m_syncing.find(done.batch);
        if (it == m_syncing.end())
            continue;
        auto batch = std::move(it->second);
        m_syncing.erase(it);
        CommitBatch(batch, done.errors);
    }
}

// Renames the files of a batch whose syncs have ended, each whose sync succeeded; one that failed may not have
// reached the disk: it is not renamed, and fetched again next time.
void Transfer::CommitBatch(const std::vector<RangeState*>& batch, const std::vector<int>& errors) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto* range = batch[i];
        auto head = HeadTempPath(range->dest);
        range->CloseFile();
        if (int syncErr = i < errors.size() ? errors[i] : EIO) {
            Fail(IsDiskFull(syncErr) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO,
                 "cannot write " + head + " to the disk: " + ErrnoText(syncErr));
            range->failed = true;
            ::unlink(head.c_str());
            if (range->useRecord || range->recordOnDisk)
                RemoveProgressRecord(range->dest);
            continue;
        }
        int renamed = ::rename(head.c_str(), range->dest.c_str());
        int err = renamed == 0 ? 0 : errno;
        if (err == EISDIR) {
            // An empty folder standing at the destination gives way; any other stays.
            std::error_code ec;
            std::filesystem::remove(range->dest, ec);
            if (ec) {
                Fail(VXHD_ERROR_REMOVE_OLD_FILE, "a folder stands at " + range->dest + ": " + ec.message());
                range->failed = true;
                continue;
            }
            renamed = ::rename(head.c_str(), range->dest.c_str());
            err = renamed == 0 ? 0 : errno;
        }
        if (err != 0) {
            Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_RENAME_FINAL_FILE,
                 "cannot rename " + head + ": " + ErrnoText(err));
            range->failed = true;
            continue;
        }
        if (range->useRecord || range->recordOnDisk) // after the rename: a record without its file holds nothing
            RemoveProgressRecord(range->dest);
        range->done = true;
        m_renamedInto.insert(std::filesystem::path(range->dest).parent_path().string());
        if (m_detail)
            LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": verified " + range->dest);
    }
}

// Every verified range through its batch and renamed, then each folder renamed into synced once, so that the
// renames outlast a power loss too (a rename lost with one leaves a verified file that the next run renames).
void Transfer::CommitVerified() {
    SubmitVerified();
    while (!m_syncing.empty())
        ReapBatches(true);
    for (const auto& folder : m_renamedInto) {
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    m_renamedInto.clear();
}

bool Transfer::OpenRange(RangeState& range) {
    auto head = HeadTempPath(range.dest);
    range.fd = ::open(head.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (range.fd < 0) {
        FailWrite(&range, errno, "cannot open " + head);
        return false;
    }
    return true;
}

// Starts one request for the next idle pieces; false when there is nothing to ask for.
bool Transfer::StartRequest() {
    std::vector<Piece*> idle;
    std::int64_t idleBytes = 0;
    for (auto& range : m_ranges) {
        if (range->done || range->failed)
            continue;
        for (auto& p : range->pieces)
            if (!p->busy && !p->Complete()) {
                idle.push_back(p.get());
                idleBytes = SaturatingAdd(idleBytes, p->Span() - p->held);
            }
    }
    if (idle.empty())
        return false;
    std::sort(idle.begin(), idle.end(),
              [](Piece* a, Piece* b) { return a->range->RemoteStart(*a) < b->range->RemoteStart(*b); });

    auto request = std::make_unique<Request>();
    request->transfer = this;
    request->urlIndex = m_urlIndex;
    request->url = RotatedUrl(m_settings.urls, m_urlIndex, std::time(nullptr));
    request->origin = OriginOf(request->url);
    bool multi = !m_singleRangeOnly && LibraryState::Get().MultiRangeOf(request->origin) != MultiRange::Unsupported;
    auto maxClip = m_job.m_maxClip.load();
    auto freeSlots = std::max<std::int64_t>(1, m_job.m_threadLimit.load() - static_cast<std::int64_t>(m_active.size()));
    auto target = std::clamp<std::int64_t>(idleBytes / freeSlots, m_job.m_minClip.load(), maxClip);

    // Spans asked for, merged where they touch. Ranges without a checksum whose bytes are of a known version
    // ask for that version (If-Range): ranges of two versions are asked in two requests.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans; // [first, last]
    std::int64_t asked = 0;
    for (auto* p : idle) {
        if (!request->pieces.empty() &&
            (request->pieces.size() >= kMaxRangesPerRequest || (!m_ignoresRanges && (!multi || asked >= target))))
            break;
        if (!p->range->Checked() && !p->range->remote.validator.empty()) {
            if (request->ifRange.empty() && request->pieces.empty())
                request->ifRange = p->range->remote.validator;
            else if (request->ifRange != p->range->remote.validator)
                continue;
        }
        auto first = p->range->RemoteStart(*p);
        auto last = first + std::min(p->range->RemoteEnd(*p) - first, maxClip) - 1;
        if (!spans.empty() && first <= spans.back().second + 1)
            spans.back().second = std::max(spans.back().second, last);
        else
            spans.emplace_back(first, last);
        request->pieces.push_back(p);
        asked = SaturatingAdd(asked, last - first + 1);
    }
    for (auto* p : request->pieces)
        if (p->range->fd < 0 && !OpenRange(*p->range))
            return !m_fatal; // a range that has no room failed alone: ask again without it
    for (const auto& [first, last] : spans)
        request->rangeText +=
            (request->rangeText.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
    request->multiAsked = spans.size() > 1;

    CURL* easy = curl_easy_init();
    if (!easy) {
        Fail(VXHD_ERROR_EXCEPTION, "cannot create a transfer");
        m_fatal = true;
        return false;
    }
    request->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_RANGE, request->rangeText.c_str());
    if (!request->ifRange.empty()) {
        request->headers = curl_slist_append(nullptr, ("If-Range: " + request->ifRange).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    }
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetTlsVerification(easy);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L << 10); // fewer, larger writes
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vorexhttpdownloader/1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(LibraryState::Get().connectTimeoutMs.load()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    auto& state = LibraryState::Get();
    // The limit is kept by the shared budget in the write callback, for the sum of every limited request.
    request->limited = m_job.m_speedLimited.load() && state.speedLimit.load() > 0;
    for (auto* p : request->pieces)
        p->busy = true;
    if (m_detail)
        state.DetailLine("download " + std::to_string(m_job.Handle()) + ": GET " + RedactUrl(request->url) + " bytes=" +
                         request->rangeText + (request->ifRange.empty() ? "" : " If-Range " + request->ifRange));
    curl_multi_add_handle(m_multi, easy);
    m_active.push_back(request.release());
    return true;
}

std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    request.lastActivity = Clock::now();
    auto lower = line.substr(0, std::min<std::size_t>(line.size(), 16));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http/", 0) == 0) { // a new response (after a redirect or an interim answer)
        auto space = line.find(' ');
        request.status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        request.contentType.clear();
        request.contentRange.clear();
        request.etag.clear();
        request.lastModified.clear();
        request.contentLength = -1;
    } else if (lower.rfind("content-type:", 0) == 0) {
        request.contentType = line.substr(13);
    } else if (lower.rfind("content-range:", 0) == 0) {
        request.contentRange = line.substr(14);
    } else if (lower.rfind("etag:", 0) == 0) {
        request.etag = Trimmed(line.substr(5));
    } else if (lower.rfind("last-modified:", 0) == 0) {
        request.lastModified = Trimmed(line.substr(14));
    } else if (lower.rfind("content-length:", 0) == 0) {
        auto value = Trimmed(line.substr(15));
        std::int64_t length = -1;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        request.contentLength = ec == std::errc() && ptr == value.data() + value.size() && length >= 0 ? length : -1;
    }
    return size * count;
}

// Places what the request's pieces expect of bytes [offset, offset + size) of the remote file. A large callback
// is written straight from libcurl's buffer; small ones are gathered, and a piece's gathered bytes are written,
// and hashed, when its buffer is full or the piece is complete.
bool Transfer::Place(Request& request, std::int64_t offset, const char* data, std::size_t size) {
    std::int64_t end = 0;
    if (offset < 0 || !AddOffsets(offset, static_cast<std::int64_t>(size), end)) {
        request.badAnswer = "bytes past the largest offset";
        return false;
    }
    for (auto* p : request.pieces) {
        auto& range = *p->range;
        auto next = range.RemoteNext(*p);
        if (!range.Takes() || p->Received() >= p->Span() || next < offset || next >= end)
            continue;
        auto stop = std::min(range.RemoteEnd(*p), end);
        const char* from = data + (next - offset);
        std::int64_t n = stop - next;
        request.progress += n;
        if (p->pending.empty() && n >= static_cast<std::int64_t>(kDirectWrite)) {
            if (!WritePiece(*p, from, static_cast<std::size_t>(n))) {
                NoteWriteError(request, &range);
                return false;
            }
            n = 0;
        }
        while (n > 0) {
            if (p->pending.capacity() == 0)
                p->pending.reserve(static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(kPieceBuffer), p->Span() - p->held)));
            auto room = static_cast<std::int64_t>(p->pending.capacity() - p->pending.size());
            auto take = std::min(n, std::max<std::int64_t>(room, 1));
            if (p->pending.empty())
                p->pendingSince = request.lastActivity; // now
            p->pending.insert(p->pending.end(), from, from + take);
            from += take;
            n -= take;
            if (p->pending.size() >= p->pending.capacity() || p->Received() >= p->Span() ||
                request.lastActivity - p->pendingSince >= kPieceBufferAge) {
                if (!FlushPiece(*p)) {
                    NoteWriteError(request, &range);
                    return false;
                }
            }
        }
        // A finished piece lets the MD5 move on over the bytes the next pieces already hold.
        if (p->Complete() && range.md5 && !CatchUpMd5(range)) {
            NoteWriteError(request, &range);
            return false;
        }
        // A lost record only costs bytes fetched again, never wrong bytes: a failure to write it is not fatal
        // (a failure to write the gathered bytes is).
        if (range.useRecord && Clock::now() - range.recordAt >= kRecordInterval) {
            if (!FlushRange(range)) {
                NoteWriteError(request, &range);
                return false;
            }
            NoteProgress(range);
        }
    }
    return true;
}

// Writes the piece's gathered bytes (WritePiece); the buffer is let go once no more bytes come to it.
bool Transfer::FlushPiece(Piece& piece) {
    if (piece.pending.empty())
        return true;
    bool ok = WritePiece(piece, piece.pending.data(), piece.pending.size());
    int err = errno;
    piece.pending.clear();
    if (!ok || piece.Complete() || !piece.busy)
        std::vector<char>().swap(piece.pending); // no more bytes come to this buffer
    errno = err;
    return ok;
}

// Writes `size` bytes that come next in the piece, hashing each byte as it is written; false with errno set.
// After a failed write the bytes not written are dropped: `held` says what the file holds and they are fetched
// again.
bool Transfer::WritePiece(Piece& piece, const char* data, std::size_t size) {
    auto& range = *piece.range;
    // Bytes of a version that no record names yet: the record comes first, so that a resume asks for that
    // version. Bytes that complete a range written in order need none (it is verified next).
    if (!range.Checked() && !range.remoteRecorded &&
        (range.useRecord ||
         piece.Received() + static_cast<std::int64_t>(piece.pending.empty() ? size : 0) < piece.Span()) &&
        !(range.remote == RemoteVersion{}) && !WriteRecord(range))
        return false;
    const char* from = data;
    auto n = static_cast<std::int64_t>(size);
    bool ok = true;
    while (n > 0) {
        auto at = piece.start + piece.held;
        auto written = range.fd >= 0 ? ::pwrite(range.fd, from, static_cast<std::size_t>(n), at) : -1;
        if (written < 0) {
            if (range.fd < 0)
                errno = EBADF;
            else if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (written == 0) {
            errno = EIO;
            ok = false;
            break;
        }
        if (range.HasCrc())
            piece.crc = Crc32(piece.crc, from, static_cast<std::size_t>(written));
        if (range.md5 && range.md5Done == at) {
            EVP_DigestUpdate(range.md5, from, static_cast<std::size_t>(written));
            range.md5Done += written;
        }
        piece.held += written;
        range.held += written;
        m_job.m_held += written;
        from += written;
        n -= written;
    }
    int err = errno;
    if (ok && range.held - range.flushedAt >= kWritebackStep)
        StartWriteback(range);
    errno = err;
    return ok;
}

bool Transfer::FlushRange(RangeState& range) {
    bool ok = true;
    int err = 0;
    for (auto& p : range.pieces)
        if (!FlushPiece(*p) && ok) {
            ok = false;
            err = errno;
        }
    if (!ok)
        errno = err;
    return ok;
}

// Writes what the request's pieces gathered; the first write error is kept for the request.
bool Transfer::FlushRequest(Request& request) {
    bool ok = true;
    for (auto* p : request.pieces) {
        if (!FlushPiece(*p)) {
            NoteWriteError(request, p->range);
            ok = false;
        }
        std::vector<char>().swap(p->pending);
    }
    return ok;
}

// Place looks at the age of gathered bytes only when more bytes come; on a transfer that went quiet (a stall, a
// slow server) the loop writes them once they are old enough, and a range fetched in pieces records them, so that
// a process killed there keeps what arrived.
void Transfer::WriteAgedBytes() {
    auto now = Clock::now();
    for (Request* request : std::vector<Request*>(m_active)) { // a failed write ends its request
        bool failed = false;
        for (auto* p : request->pieces) {
            auto& range = *p->range;
            if (p->pending.empty() || now - p->pendingSince < kPieceBufferAge)
                continue;
            if (!FlushPiece(*p)) {
                NoteWriteError(*request, &range);
                failed = true;
                break;
            }
            if (range.useRecord) {
                range.recordAt = now;
                WriteRecord(range); // a lost record only costs bytes fetched again
            }
        }
        if (failed)
            CompleteRequest(request, CURLE_WRITE_ERROR);
    }
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    auto& self = *request.transfer;
    std::size_t total = size * count;
    request.lastActivity = Clock::now();
    if (request.limited && !LibraryState::Get().TakeBudget(total)) {
        // libcurl keeps these bytes and hands them again once the transfer loop resumes the request.
        request.throttled = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (request.mode == BodyMode::Unknown) {
        if (request.status == 206) {
            if (auto boundary = MultipartBoundary(request.contentType)) {
                request.mode = BodyMode::Multi;
                request.parser = std::make_unique<MultipartParser>(*boundary);
            } else if (auto range = ParseContentRange(request.contentRange)) {
                request.mode = BodyMode::Single;
                request.singleOffset = range->first;
                self.CheckRemote(request, range->total);
            } else {
                request.mode = BodyMode::Discard;
                request.badAnswer = "no usable Content-Range";
            }
        } else {
            request.mode = request.status == 200 ? BodyMode::Whole : BodyMode::Discard;
            if (request.mode == BodyMode::Whole)
                self.CheckRemote(request, request.contentLength);
        }
        if (request.mode == BodyMode::Multi)
            self.CheckRemote(request, -1);
    }
    if (request.mode != BodyMode::Discard && !TakesAny(request)) {
        request.cutUntaken = true; // another version came (here or in a request beside it), or there is no room
        return 0;
    }
    bool ok = true;
    switch (request.mode) {
    case BodyMode::Whole:
    case BodyMode::Single:
        ok = self.Place(request, request.singleOffset, data, total);
        if (ok) // Place refused bytes whose end is no offset
            request.singleOffset += static_cast<std::int64_t>(total);
        break;
    case BodyMode::Multi:
        ok = request.parser->Feed(data, total, [&](std::int64_t offset, const char* bytes, std::size_t n) {
            if (request.parser->PartTotal() != request.partTotal) { // each part names the file's total
                request.partTotal = request.parser->PartTotal();
                self.CheckRemote(request, request.partTotal);
                if (!TakesAny(request)) {
                    request.cutUntaken = true;
                    return false;
                }
            }
            return self.Place(request, offset, bytes, n);
        });
        break;
    default:
        return total; // an error page: read and dropped
    }
    if (!ok)
        return 0;
    // A server that sends the whole file is cut off once every asked byte is in.
    if (request.mode == BodyMode::Whole && std::all_of(request.pieces.begin(), request.pieces.end(),
                                                       [](Piece* p) { return p->Complete() || !p->range->Takes(); })) {
        request.completeEarly = true;
        return 0;
    }
    return total;
}

int Transfer::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& request = *static_cast<Request*>(user);
    if (request.transfer->m_job.m_abortRequested.load())
        return 1;
    auto stall = std::chrono::milliseconds(LibraryState::Get().stallTimeoutMs.load());
    if (Clock::now() - request.lastActivity > stall) {
        request.stalled = true;
        return 1;
    }
    return 0;
}

void Transfer::EndRequest(Request* request) {
    curl_multi_remove_handle(m_multi, request->easy);
    curl_easy_cleanup(request->easy);
    curl_slist_free_all(request->headers);
    // Ended without CompleteRequest (an abort or a failure elsewhere): what arrived still goes to the file.
    // After a write error the rest is dropped, so that no idle piece keeps bytes its `held` does not count.
    if (request->writeErrno == 0 && !FlushRequest(*request))
        FailWrite(request->writeRange, request->writeErrno, WriteWhat(request->writeRange));
    for (auto* p : request->pieces)
        std::vector<char>().swap(p->pending);
    std::set<RangeState*> touched;
    for (auto* p : request->pieces) {
        p->busy = false;
        touched.insert(p->range);
    }
    for (auto* range : touched) {
        if (std::any_of(range->pieces.begin(), range->pieces.end(), [](const auto& p) { return p->busy; }))
            continue;
        if (range->restart && !Stopping()) { // a stopped run leaves it to the next, whose If-Range finds it again
            RestartRange(*range);
            continue;
        }
        if (range->useRecord)
            NoteProgress(*range); // what the request left, for the next run
        // A complete range starts the writeback of its last bytes now and keeps its file open for its batch's
        // sync (while the process holds few such files).
        bool complete =
            std::all_of(range->pieces.begin(), range->pieces.end(), [](const auto& p) { return p->Complete(); });
        if (range->fd >= 0 && complete)
            StartWriteback(*range);
        if (range->fd >= 0 && !(complete && range->HoldForSync()))
            range->CloseFile();
    }
    m_active.erase(std::remove(m_active.begin(), m_active.end(), request), m_active.end());
    delete request;
}

void Transfer::CompleteRequest(Request* request, CURLcode code) {
    if (request->writeErrno == 0)
        FlushRequest(*request); // a failure lands in writeErrno
    long status = request->status;
    bool ok = (code == CURLE_OK || request->completeEarly) && (status == 200 || status == 206);
    auto& state = LibraryState::Get();
    if (request->mode == BodyMode::Multi)
        state.NoteMultiRange(request->origin, MultiRange::Supported);
    if (ok && request->multiAsked && request->mode == BodyMode::Single) {
        m_singleRangeOnly = true; // it answers one range of several
        state.NoteMultiRange(request->origin, MultiRange::Unsupported);
    }
    // A whole file for an If-Range of another version shows nothing about ranges.
    if (ok && request->mode == BodyMode::Whole &&
        (request->ifRange.empty() || request->ifRange == request->Validator()))
        m_ignoresRanges = true;
    std::string what = "GET " + RedactUrl(request->url) + " bytes=" + request->rangeText + " -> " +
                       (code == CURLE_OK || request->completeEarly ? "HTTP " + std::to_string(status)
                        : request->badAnswer.empty()               ? std::string(curl_easy_strerror(code))
                                                                   : "HTTP " + std::to_string(status)) +
                       (request->badAnswer.empty() ? "" : " (a bad answer: " + request->badAnswer + ")") +
                       (request->stalled ? " (stalled)" : "") + ", " + std::to_string(request->progress) + " bytes";
    auto urlIndex = request->urlIndex;
    auto progress = request->progress;
    bool untaken = request->cutUntaken;
    int writeErrno = request->writeErrno;
    auto* writeRange = request->writeRange;
    std::set<RangeState*> touched;
    for (auto* p : request->pieces)
        touched.insert(p->range);
    EndRequest(request);

    if (writeErrno != 0)
        FailWrite(writeRange, writeErrno, WriteWhat(writeRange));
    if (m_job.m_abortRequested.load())
        return;
    if (progress > 0)
        m_failuresInRow = 0;
    if (writeErrno != 0) {
        // Cut for the range that failed; those it completed are verified below.
    } else if (untaken) {
        // Cut for ranges that take nothing more: an answer of another version was counted by CheckRemote, a
        // range without room by its write.
        if (m_detail)
            state.DetailLine("download " + std::to_string(m_job.Handle()) + ": " + what + " (taken by no range)");
    } else if (!ok) {
        bool missing = status == 404 || status == 410 || status == 416;
        CountFailure(missing ? VXHD_ERROR_MISSING_FILE : VXHD_ERROR_NET, urlIndex, what);
    } else if (progress == 0) {
        CountFailure(VXHD_ERROR_NET, urlIndex, what + " (nothing asked for came)");
    } else if (m_detail) {
        state.DetailLine("download " + std::to_string(m_job.Handle()) + ": " + what);
    }
    for (auto* range : touched)
        if (!m_fatal && range->ReadyToFinish())
            FinishRange(*range);
}

DownloadJob::Outcome Transfer::Run() {
    m_detail = LibraryState::Get().DetailEnabled();
    if (Prepare()) {
        for (auto& range : m_ranges) // ranges left complete by an earlier run
            if (!m_fatal && range->ReadyToFinish())
                FinishRange(*range);
        m_multi = curl_multi_init();
        {
            std::lock_guard lock(m_job.m_mutex);
            m_job.m_multi = m_multi;
        }
        while (!Stopping()) {
            auto limit = std::clamp<std::int32_t>(m_job.m_threadLimit.load(), 1, DownloadJob::kMaxThreads);
            while (!Stopping() && static_cast<std::int32_t>(m_active.size()) < limit && StartRequest()) {
            }
            if (m_active.empty())
                break; // nothing running and nothing more to ask for
            for (Request* request : m_active) {
                if (!request->throttled)
                    continue;
                request->lastActivity = Clock::now(); // waiting for the budget is no stall
                if (LibraryState::Get().BudgetLeft()) {
                    request->throttled = false;
                    curl_easy_pause(request->easy, CURLPAUSE_CONT); // may hand the kept bytes at once
                }
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            while (CURLMsg* message = curl_multi_info_read(m_multi, &running)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Request* request = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
                CompleteRequest(request, message->data.result);
            }
            if (!Stopping() && !m_active.empty()) {
                // A batch whose syncs end wakes the loop too, so that its files are renamed and closed soon.
                curl_waitfd synced{m_barrier.WakeFd(), CURL_WAIT_POLLIN, 0};
                bool watch = synced.fd >= 0 && m_barrier.Pending() > 0;
                bool throttled = std::any_of(m_active.begin(), m_active.end(), [](auto* r) { return r->throttled; });
                curl_multi_poll(m_multi, watch ? &synced : nullptr, watch ? 1 : 0,
                                throttled ? kThrottledPollMs : kPollMs, nullptr);
            }
            if (!Stopping())
                WriteAgedBytes();
            if (m_barrier.Pending() > 0)
                ReapBatches(false);
        }
        {
            std::lock_guard lock(m_job.m_mutex);
            m_job.m_multi = nullptr;
        }
        while (!m_active.empty())
            EndRequest(m_active.back());
    }
    CommitVerified(); // aborted or failed too: verified ranges take their place
    DownloadJob::Outcome outcome;
    if (m_job.m_abortRequested.load()) {
        outcome.text = "download aborted";
        return outcome;
    }
    bool allDone = std::all_of(m_ranges.begin(), m_ranges.end(), [](const auto& r) { return r->done; });
    if (!allDone && m_bits == 0)
        Fail(VXHD_ERROR_EXCEPTION, "download ended with ranges not in place");
    outcome.success = allDone && m_bits == 0;
    outcome.errorBits = m_bits;
    outcome.text = m_text;
    return outcome;
}

DownloadJob::DownloadJob(std::int32_t handle, JobSettings settings, std::int32_t threadLimit, bool speedLimited)
    : m_handle(handle), m_settings(std::move(settings)), m_speedLimited(speedLimited),
      m_threadLimit(threadLimit > 0 ? std::min(threadLimit, kMaxThreads) : kDefaultThreads) {}

DownloadJob::~DownloadJob() {
    m_tag = 0;
    if (m_thread.joinable())
        m_thread.detach(); // only reached when the last reference is the job's own thread
}

bool DownloadJob::AddRange(RangeSpec range) {
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        return false;
    m_ranges.push_back(std::move(range));
    return true;
}

DownloadJob::StartResult DownloadJob::Start() {
    std::thread old;
    {
        std::lock_guard lock(m_mutex);
        if (!IsValid())
            return StartResult::Deleted;
        if (m_running.load())
            return StartResult::Running;
        old = std::move(m_thread);
    }
    if (old.joinable())
        old.join(); // the previous run has ended (m_running false); its thread is finishing its callback
    std::lock_guard lock(m_mutex);
    if (!IsValid())
        return StartResult::Deleted;
    if (m_running.load())
        return StartResult::Running;
    m_abortRequested = false;
    m_held = 0;
    m_running = true;
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
    return StartResult::Started;
}

void DownloadJob::Run() {
    Outcome outcome;
    try {
        JobSettings settings;
        std::vector<RangeSpec> ranges;
        {
            std::lock_guard lock(m_mutex);
            settings = m_settings;
            ranges = m_ranges;
        }
        Transfer transfer(*this, std::move(settings), std::move(ranges));
        outcome = transfer.Run();
    } catch (const std::exception& e) {
        outcome = {false, VXHD_ERROR_EXCEPTION, std::string("internal failure: ") + e.what()};
    } catch (...) {
        outcome = {false, VXHD_ERROR_EXCEPTION, "internal failure"};
    }
    m_running = false;
    auto& state = LibraryState::Get();
    auto callback = state.finishCallback.load();
    if (callback && state.invokeCallbacks.load()) {
        SetLastErrorText(outcome.text);
        CallbackHandleOfThisThread() = m_handle;
        try {
            callback(m_handle, outcome.success ? 1 : 0, outcome.errorBits);
        } catch (...) {
            // a callback that throws must not end the process from a library thread
        }
        CallbackHandleOfThisThread() = 0;
    }
}

void DownloadJob::RequestAbort() {
    if (!m_running.load())
        return;
    m_abortRequested = true;
    Wake();
}

void DownloadJob::Wake() {
    std::lock_guard lock(m_mutex);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void DownloadJob::Stop() {
    std::thread thread;
    {
        // Under the mutex that Start holds while it checks the tag: a start either ran before (its thread is
        // taken and joined here) or sees the job deleted.
        std::lock_guard lock(m_mutex);
        m_tag = 0;
        thread = std::move(m_thread);
    }
    RequestAbort();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // inside our own callback: the thread holds the job until it returns
    else
        thread.join();
}

void DownloadJob::SetClipSizes(std::int64_t minClip, std::int64_t maxClip) {
    if (minClip > 0)
        m_minClip = minClip;
    if (maxClip > 0)
        m_maxClip = maxClip;
    if (m_maxClip.load() < m_minClip.load())
        m_maxClip = m_minClip.load();
}

void DownloadJob::SetAllowBackground(bool allow) {
    std::lock_guard lock(m_mutex);
    m_settings.allowBackground = allow;
}

void DownloadJob::SetAllowCarrierData(bool allow) {
    std::lock_guard lock(m_mutex);
    m_settings.allowCarrierData = allow;
}

void DownloadJob::SetSucNotification(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_settings.sucNotification = text;
}

void DownloadJob::SetFailNotification(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_settings.failNotification = text;
}

} // namespace VorexHttpDl
