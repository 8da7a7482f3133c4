#include "platform/natives/httpdownloader/DownloadJob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/MultipartParser.h"
#include "platform/natives/httpdownloader/UrlTools.h"

namespace VorexHttpDl {

class Transfer;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRangesPerRequest = 32;
constexpr int kPollMs = 100;

bool IsDiskFull(int err) {
    return err == ENOSPC || err == EDQUOT;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

struct RangeState;

// Bytes [start, end) of a range, appended to one temporary file.
struct Piece {
    RangeState* range = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t held = 0; // bytes in the file
    std::string path;
    int fd = -1;
    bool busy = false;

    std::int64_t Span() const { return end - start; }
    bool Complete() const { return held >= Span(); }
};

struct RangeState {
    RangeSpec spec;
    std::string dest;
    std::int64_t size = 0;
    std::vector<std::unique_ptr<Piece>> pieces; // ascending start
    bool done = false;
    bool failed = false;
    std::int32_t checkFailures = 0; // downloads of the whole range that did not match its checksum

    std::int64_t RemoteStart(const Piece& p) const { return spec.from + p.start + p.held; }
    std::int64_t RemoteEnd(const Piece& p) const { return spec.from + p.end; } // exclusive
    // Every byte is in and no request still holds a piece: ready to combine and verify.
    bool ReadyToFinish() const {
        return !done && !failed &&
               std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Complete() && !p->busy; });
    }
};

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
    long status = 0;
    std::string contentType;
    std::string contentRange;
    BodyMode mode = BodyMode::Unknown;
    std::int64_t singleOffset = 0;
    std::unique_ptr<MultipartParser> parser;
    std::int64_t progress = 0;
    bool completeEarly = false;
    bool stalled = false;
    int writeErrno = 0;
    Clock::time_point lastActivity = Clock::now();
    Transfer* transfer = nullptr;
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
        for (auto& range : m_ranges)
            for (auto& p : range->pieces)
                if (p->fd >= 0)
                    ::close(p->fd);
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
    std::int32_t RetryLimit() const {
        auto over = m_job.m_retryOverride.load();
        if (over > 0)
            return over;
        return std::max<std::int32_t>(3, static_cast<std::int32_t>(m_settings.urls.size() * 2));
    }

    bool Prepare();
    bool PlanPieces(RangeState& range);
    bool VerifyFile(const RangeState& range, const std::string& path, bool& matches);
    void FinishRange(RangeState& range);
    void ResetRange(RangeState& range);
    void CountFailure(std::int32_t kind, std::size_t urlIndex, const std::string& text);

    bool StartRequest();
    void CompleteRequest(Request* request, CURLcode code);
    void EndRequest(Request* request);
    bool OpenPiece(Piece& piece);

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool Place(Request& request, std::int64_t offset, const char* data, std::size_t size);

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

// Copies the file at `from` into `fd` at `offset`; errno is set on failure.
bool AppendFile(const std::string& from, int fd, std::int64_t offset, bool& readFailed) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        readFailed = true;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        auto n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            readFailed = true;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            auto w = ::pwrite(fd, buffer.data() + done, n - done, offset);
            if (w < 0) {
                ok = false;
                break;
            }
            done += w;
            offset += w;
        }
        if (!ok)
            break;
    }
    int saved = errno;
    ::close(in);
    errno = saved;
    return ok;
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
        std::string error;
        range->dest = ResolveDestination(spec.parts, spec.prefixHandle, error);
        if (spec.from < 0 || spec.to < spec.from)
            error = "bad range " + std::to_string(spec.from) + "-" + std::to_string(spec.to);
        else if (!error.empty() || !dests.insert(range->dest).second)
            error = error.empty() ? "two ranges share the destination " + range->dest : error;
        if (!error.empty()) {
            Fail(VXHD_ERROR_PARAMS, error);
            return false;
        }
        range->size = spec.to - spec.from + 1;
        m_ranges.push_back(std::move(range));
    }
    for (auto& range : m_ranges) {
        if (!MakeParentFolders(range->dest)) {
            int err = errno;
            Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO,
                 "cannot create the folder of " + range->dest + ": " + ErrnoText(err));
            return false;
        }
        // A destination that already holds this range's verified bytes is kept as it is.
        bool hasCheck = !range->spec.md5.empty() || range->spec.hasCrc32;
        if (hasCheck && FileSize(range->dest) == range->size && FileSize(HeadTempPath(range->dest)) < 0 &&
            ListPieceOffsets(range->dest).empty()) {
            bool matches = false;
            if (VerifyFile(*range, range->dest, matches) && matches) {
                range->done = true;
                m_job.m_held += range->size;
                continue;
            }
        }
        if (!PlanPieces(*range))
            return false;
    }
    return true;
}

// Turns the temporary files beside the destination into pieces: each holds bytes from its start on; a piece
// that reaches into the next one is cut back (the bytes are the same), and the rest of the range is split so
// that the thread limit can be used.
bool Transfer::PlanPieces(RangeState& range) {
    struct Found {
        std::int64_t start;
        std::int64_t held;
        std::string path;
    };
    std::vector<Found> found;
    auto headSize = FileSize(HeadTempPath(range.dest));
    found.push_back({0, std::max<std::int64_t>(0, headSize), HeadTempPath(range.dest)});
    for (auto offset : ListPieceOffsets(range.dest)) {
        auto path = PieceTempPath(range.dest, offset);
        if (offset >= range.size) {
            ::unlink(path.c_str());
            continue;
        }
        found.push_back({offset, std::max<std::int64_t>(0, FileSize(path)), path});
    }
    std::vector<Found> kept;
    for (auto& f : found) {
        if (!kept.empty()) {
            auto& prev = kept.back();
            if (f.start < prev.start + prev.held) {
                if (f.start + f.held <= prev.start + prev.held) {
                    ::unlink(f.path.c_str()); // wholly inside the earlier piece
                    continue;
                }
                prev.held = f.start - prev.start;
            }
        }
        kept.push_back(f);
    }
    range.pieces.clear();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto piece = std::make_unique<Piece>();
        piece->range = &range;
        piece->start = kept[i].start;
        piece->end = i + 1 < kept.size() ? kept[i + 1].start : range.size;
        piece->held = std::min(kept[i].held, piece->Span());
        piece->path = kept[i].path;
        if (FileSize(piece->path) > piece->held && ::truncate(piece->path.c_str(), piece->held) != 0) {
            Fail(VXHD_ERROR_IO, "cannot cut back " + piece->path + ": " + ErrnoText(errno));
            return false;
        }
        range.pieces.push_back(std::move(piece));
    }
    // Split what is missing into pieces of at least the minimum clip size, one per thread.
    std::int64_t missing = 0;
    for (auto& p : range.pieces)
        missing += p->Span() - p->held;
    auto threads = std::clamp<std::int64_t>(m_job.m_threadLimit.load(), 1, DownloadJob::kMaxThreads);
    auto pieceSize = std::max<std::int64_t>(m_job.m_minClip.load(), (missing + threads - 1) / threads);
    std::vector<std::unique_ptr<Piece>> split;
    for (auto& p : range.pieces) {
        auto cut = p->start + p->held + pieceSize;
        auto end = p->end;
        if (threads > 1) {
            while (cut + m_job.m_minClip.load() / 2 < end) {
                p->end = std::min(p->end, cut);
                auto extra = std::make_unique<Piece>();
                extra->range = &range;
                extra->start = cut;
                extra->end = std::min(end, cut + pieceSize);
                extra->path = PieceTempPath(range.dest, cut);
                cut += pieceSize;
                split.push_back(std::move(extra));
            }
        }
    }
    for (auto& s : split)
        range.pieces.push_back(std::move(s));
    std::sort(range.pieces.begin(), range.pieces.end(),
              [](const auto& a, const auto& b) { return a->start < b->start; });
    for (std::size_t i = 0; i + 1 < range.pieces.size(); ++i)
        range.pieces[i]->end = range.pieces[i + 1]->start;
    range.pieces.back()->end = range.size;
    for (auto& p : range.pieces)
        m_job.m_held += p->held;
    return true;
}

bool Transfer::VerifyFile(const RangeState& range, const std::string& path, bool& matches) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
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
    for (auto& p : range.pieces) {
        m_job.m_held -= p->held;
        ::unlink(p->path.c_str());
    }
    ::unlink(HeadTempPath(range.dest).c_str());
    range.pieces.clear();
    if (!PlanPieces(range))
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

// Combines, verifies and renames a range whose pieces are all complete.
void Transfer::FinishRange(RangeState& range) {
    auto head = HeadTempPath(range.dest);
    if (range.pieces.size() > 1) {
        int fd = ::open(head.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        bool readFailed = false;
        bool ok = fd >= 0;
        for (std::size_t i = 1; ok && i < range.pieces.size(); ++i)
            ok = AppendFile(range.pieces[i]->path, fd, range.pieces[i]->start, readFailed);
        int err = errno;
        if (fd >= 0 && ok && ::fdatasync(fd) != 0) {
            ok = false;
            err = errno;
        }
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            Fail(IsDiskFull(err) && !readFailed ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_COMBINE_FILE,
                 "cannot combine the pieces of " + range.dest + ": " + ErrnoText(err));
            m_fatal = IsDiskFull(err);
            range.failed = !m_fatal;
            return;
        }
        // Combined: the head now covers the range, so the pieces go (a kill in between is cut back on resume).
        for (std::size_t i = 1; i < range.pieces.size(); ++i)
            ::unlink(range.pieces[i]->path.c_str());
        range.pieces[0]->held = range.size;
        range.pieces[0]->end = range.size;
        range.pieces.resize(1);
    } else {
        int fd = ::open(head.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }
    bool matches = false;
    if (!VerifyFile(range, head, matches)) {
        Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
        range.failed = true;
        return;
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
    struct stat st {};
    if (::lstat(range.dest.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::error_code ec;
        std::filesystem::remove(range.dest, ec);
        if (ec) {
            Fail(VXHD_ERROR_REMOVE_OLD_FILE, "a folder stands at " + range.dest + ": " + ec.message());
            range.failed = true;
            return;
        }
    }
    if (::rename(head.c_str(), range.dest.c_str()) != 0) {
        int err = errno;
        Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_RENAME_FINAL_FILE,
             "cannot rename " + head + ": " + ErrnoText(err));
        range.failed = true;
        return;
    }
    range.done = true;
    if (m_detail)
        LibraryState::Get().DetailLine("download " + std::to_string(m_job.Handle()) + ": verified " + range.dest);
}

bool Transfer::OpenPiece(Piece& piece) {
    piece.fd = ::open(piece.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (piece.fd < 0) {
        int err = errno;
        Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO,
             "cannot open " + piece.path + ": " + ErrnoText(err));
        m_fatal = true;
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
                idleBytes += p->Span() - p->held;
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

    // Spans asked for, merged where they touch.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans; // [first, last]
    std::int64_t asked = 0;
    for (auto* p : idle) {
        if (!request->pieces.empty() &&
            (request->pieces.size() >= kMaxRangesPerRequest || (!m_ignoresRanges && (!multi || asked >= target))))
            break;
        auto first = p->range->RemoteStart(*p);
        auto last = std::min(p->range->RemoteEnd(*p), first + maxClip) - 1;
        if (!spans.empty() && first <= spans.back().second + 1)
            spans.back().second = std::max(spans.back().second, last);
        else
            spans.emplace_back(first, last);
        request->pieces.push_back(p);
        asked += last - first + 1;
    }
    for (auto* p : request->pieces)
        if (p->fd < 0 && !OpenPiece(*p))
            return false;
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
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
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
    if (m_job.m_speedLimited.load() && state.speedLimit.load() > 0) {
        request->limited = true;
        auto sharers = state.limitedRequests.fetch_add(1) + 1;
        curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE,
                         static_cast<curl_off_t>(std::max<std::int64_t>(1, state.speedLimit.load() / sharers)));
    }
    for (auto* p : request->pieces)
        p->busy = true;
    if (m_detail)
        state.DetailLine("download " + std::to_string(m_job.Handle()) + ": GET " + RedactUrl(request->url) +
                         " bytes=" + request->rangeText);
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
    } else if (lower.rfind("content-type:", 0) == 0) {
        request.contentType = line.substr(13);
    } else if (lower.rfind("content-range:", 0) == 0) {
        request.contentRange = line.substr(14);
    }
    return size * count;
}

bool Transfer::Place(Request& request, std::int64_t offset, const char* data, std::size_t size) {
    auto end = offset + static_cast<std::int64_t>(size);
    for (auto* p : request.pieces) {
        auto next = p->range->RemoteStart(*p);
        if (p->Complete() || next < offset || next >= end)
            continue;
        auto stop = std::min(p->range->RemoteEnd(*p), end);
        const char* from = data + (next - offset);
        std::int64_t n = stop - next;
        while (n > 0) {
            auto written = ::pwrite(p->fd, from, static_cast<std::size_t>(n), p->held);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                request.writeErrno = errno;
                return false;
            }
            p->held += written;
            request.progress += written;
            m_job.m_held += written;
            from += written;
            n -= written;
        }
    }
    return true;
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    auto& self = *request.transfer;
    std::size_t total = size * count;
    request.lastActivity = Clock::now();
    if (request.mode == BodyMode::Unknown) {
        if (request.status == 206) {
            if (auto boundary = MultipartBoundary(request.contentType)) {
                request.mode = BodyMode::Multi;
                request.parser = std::make_unique<MultipartParser>(*boundary);
            } else if (auto range = ParseContentRange(request.contentRange)) {
                request.mode = BodyMode::Single;
                request.singleOffset = range->first;
            } else {
                request.mode = BodyMode::Discard;
            }
        } else {
            request.mode = request.status == 200 ? BodyMode::Whole : BodyMode::Discard;
        }
    }
    bool ok = true;
    switch (request.mode) {
    case BodyMode::Whole:
    case BodyMode::Single:
        ok = self.Place(request, request.singleOffset, data, total);
        request.singleOffset += static_cast<std::int64_t>(total);
        break;
    case BodyMode::Multi:
        ok = request.parser->Feed(data, total, [&](std::int64_t offset, const char* bytes, std::size_t n) {
            return self.Place(request, offset, bytes, n);
        });
        break;
    default:
        return total; // an error page: read and dropped
    }
    if (!ok)
        return 0;
    // A server that sends the whole file is cut off once every asked byte is in.
    if (request.mode == BodyMode::Whole &&
        std::all_of(request.pieces.begin(), request.pieces.end(), [](Piece* p) { return p->Complete(); })) {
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
    if (request->limited)
        LibraryState::Get().limitedRequests.fetch_sub(1);
    for (auto* p : request->pieces) {
        p->busy = false;
        if (p->fd >= 0) {
            ::close(p->fd);
            p->fd = -1;
        }
    }
    m_active.erase(std::remove(m_active.begin(), m_active.end(), request), m_active.end());
    delete request;
}

void Transfer::CompleteRequest(Request* request, CURLcode code) {
    long status = request->status;
    bool ok = (code == CURLE_OK || request->completeEarly) && (status == 200 || status == 206);
    auto& state = LibraryState::Get();
    if (request->mode == BodyMode::Multi)
        state.NoteMultiRange(request->origin, MultiRange::Supported);
    if (ok && request->multiAsked && request->mode == BodyMode::Single) {
        m_singleRangeOnly = true; // it answers one range of several
        state.NoteMultiRange(request->origin, MultiRange::Unsupported);
    }
    if (ok && request->mode == BodyMode::Whole)
        m_ignoresRanges = true;
    std::string what = "GET " + RedactUrl(request->url) + " bytes=" + request->rangeText + " -> " +
                       (code == CURLE_OK || request->completeEarly ? "HTTP " + std::to_string(status)
                                                                   : std::string(curl_easy_strerror(code))) +
                       (request->stalled ? " (stalled)" : "") + ", " + std::to_string(request->progress) + " bytes";
    auto urlIndex = request->urlIndex;
    auto progress = request->progress;
    int writeErrno = request->writeErrno;
    std::set<RangeState*> touched;
    for (auto* p : request->pieces)
        touched.insert(p->range);
    EndRequest(request);

    if (writeErrno != 0) {
        Fail(IsDiskFull(writeErrno) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO,
             "cannot write a temporary file: " + ErrnoText(writeErrno));
        m_fatal = true;
        return;
    }
    if (m_job.m_abortRequested.load())
        return;
    if (progress > 0)
        m_failuresInRow = 0;
    if (!ok) {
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
            int running = 0;
            curl_multi_perform(m_multi, &running);
            while (CURLMsg* message = curl_multi_info_read(m_multi, &running)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Request* request = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
                CompleteRequest(request, message->data.result);
            }
            if (!Stopping() && !m_active.empty())
                curl_multi_poll(m_multi, nullptr, 0, kPollMs, nullptr);
        }
        {
            std::lock_guard lock(m_job.m_mutex);
            m_job.m_multi = nullptr;
        }
        while (!m_active.empty())
            EndRequest(m_active.back());
    }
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

bool DownloadJob::Start() {
    std::thread old;
    {
        std::lock_guard lock(m_mutex);
        if (m_running.load())
            return false;
        old = std::move(m_thread);
    }
    if (old.joinable())
        old.join(); // the previous run has ended (m_running false); its thread is finishing its callback
    std::lock_guard lock(m_mutex);
    if (m_running.load())
        return false;
    m_abortRequested = false;
    m_held = 0;
    m_running = true;
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
    return true;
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
    RequestAbort();
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        thread = std::move(m_thread);
    }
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
