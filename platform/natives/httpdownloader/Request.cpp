/*
 * Runs one GET through libcurl's callbacks, with the request itself as their context. Header lines
 * fill the answer's fields, and the first body bytes accepted settle from those fields how the
 * rest is read. Body bytes then go to Placement at their offsets in the remote file. Returning
 * fewer bytes than were handed over makes libcurl end the request with a write error, so the flags
 * and texts set just before tell the transfer whether that was a finished download, an unwanted
 * answer or a bad one.
 */
#include "platform/natives/httpdownloader/Request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/UrlTools.h"

namespace VorexHttpDl {

namespace {

std::string Trimmed(std::string s) {
    // For a string of blanks the search gives npos, which erases everything; npos + 1 then wraps
    // to 0, a valid position in the empty string.
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

} // namespace

Request::~Request() {
    if (easy)
        curl_easy_cleanup(easy);
    // libcurl does not copy the header list, so it is freed only after the handle that uses it.
    // Without If-Range it is null, which the call accepts.
    curl_slist_free_all(headers);
}

bool Request::Open() {
    easy = curl_easy_init();
    if (!easy)
        return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_RANGE, rangeText.c_str());
    if (!ifRange.empty()) {
        headers = curl_slist_append(nullptr, ("If-Range: " + ifRange).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    SetRequestDefaults(easy);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L << 10); // fewer, larger writes
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vorexhttpdownloader/1");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Request::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only with this option off; the abort and stall checks
    // depend on it.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // The transfer gets from a finished handle back to its request through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    return true;
}

// CheckRemote may mark ranges for a restart, so OnBody asks this again after calling it.
bool Request::TakesAny() const {
    return std::any_of(writes.pieces.begin(), writes.pieces.end(), [](Piece* p) { return p->range->Takes(); });
}

// libcurl's own error text appears only when the request was neither cut early nor refused for its
// answer. Both of those cuts end in a write error, whose text would hide the HTTP status.
std::string Request::Summary(CURLcode code) const {
    return "GET " + RedactUrl(url) + " bytes=" + rangeText + " -> " +
           (code == CURLE_OK || completeEarly ? "HTTP " + std::to_string(status)
            : badAnswer.empty()               ? std::string(curl_easy_strerror(code))
                                              : "HTTP " + std::to_string(status)) +
           (badAnswer.empty() ? "" : " (a bad answer: " + badAnswer + ")") + (stalled ? " (stalled)" : "") + ", " +
           std::to_string(writes.placed) + " bytes";
}

bool Request::Place(std::int64_t offset, const char* data, std::size_t size) {
    switch (placement->Place(writes, offset, data, size, lastActivity)) {
    case Placement::Placed::Ok:
        return true;
    case Placement::Placed::PastLargestOffset:
        // Only this refusal is blamed on the answer; the transfer learns of a failed write from
        // `writes.writeErrno`.
        badAnswer = "bytes past the largest offset";
        return false;
    default:
        return false;
    }
}

std::size_t Request::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    request.lastActivity = Clock::now();
    // Sixteen characters cover the longest name tested, "content-length:" with 15. The values keep
    // their case, since ETags are compared exactly.
    auto lower = line.substr(0, std::min<std::size_t>(line.size(), 16));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http/", 0) == 0) { // a new response (after a redirect or an interim answer)
        auto space = line.find(' ');
        // "HTTP/1.1 206 Partial Content" gives 206; a line without a space gives 0, which OnBody
        // discards like an error page.
        request.status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        // Fields of the earlier response are dropped, so that a redirect's ETag or length is not
        // taken for the final answer's.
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
        // The whole value must be one number that fits: "12, 12", a negative or an overflowing
        // length counts as unknown (-1).
        request.contentLength = ec == std::errc() && ptr == value.data() + value.size() && length >= 0 ? length : -1;
    }
    return size * count;
}

std::size_t Request::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    auto& host = *request.host;
    std::size_t total = size * count;
    request.lastActivity = Clock::now();
    // The budget is asked before the mode is settled or a byte placed, because a paused call comes
    // again with the same bytes.
    if (request.limited && !LibraryState::Get().TakeBudget(total)) {
        // libcurl keeps these bytes and hands them again once the transfer loop resumes the request.
        request.throttled = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (request.mode == BodyMode::Unknown) {
        if (request.status == 206) {
            // Multipart is looked for first: such an answer names a Content-Range in each part
            // rather than in its headers.
            if (auto boundary = MultipartBoundary(request.contentType)) {
                request.mode = BodyMode::Multi;
                request.parser = std::make_unique<MultipartParser>(*boundary);
            } else if (auto range = ParseContentRange(request.contentRange)) {
                request.mode = BodyMode::Single;
                // For "bytes 100-199/5000" placing starts at 100 and the version is compared with
                // the total 5000; Content-Length would give only the 100 bytes of this answer.
                request.singleOffset = range->first;
                host.CheckRemote(request, range->total);
            } else {
                request.mode = BodyMode::Discard;
                request.badAnswer = "no usable Content-Range";
            }
        } else {
            // A 200 body starts at the file's first byte, which is where `singleOffset` stands
            // initially, and its Content-Length is the size of the whole file.
            request.mode = request.status == 200 ? BodyMode::Whole : BodyMode::Discard;
            if (request.mode == BodyMode::Whole)
                host.CheckRemote(request, request.contentLength);
        }
        // No part has been parsed yet, so only the validator can be compared here; totals follow
        // as the parts name them.
        if (request.mode == BodyMode::Multi)
            host.CheckRemote(request, -1);
    }
    if (request.mode != BodyMode::Discard && !request.TakesAny()) {
        request.cutUntaken = true; // another version came (here or in a request beside it), or there is no room
        return 0;
    }
    bool ok = true;
    switch (request.mode) {
    case BodyMode::Whole:
    case BodyMode::Single:
        ok = request.Place(request.singleOffset, data, total);
        if (ok) // Place refused bytes whose end is no offset
            request.singleOffset += static_cast<std::int64_t>(total);
        break;
    case BodyMode::Multi:
        // The parser hands over bytes with their file offset; a false from the callback makes the
        // feed fail and cuts the request.
        ok = request.parser->Feed(data, total, [&](std::int64_t offset, const char* bytes, std::size_t n) {
            // Comparing only when the total changes spares a check for each chunk. As `partTotal`
            // starts at -2, even a first part of unknown total (-1) is compared.
            if (request.parser->PartTotal() != request.partTotal) { // each part names the file's total
                request.partTotal = request.parser->PartTotal();
                host.CheckRemote(request, request.partTotal);
                if (!request.TakesAny()) {
                    request.cutUntaken = true;
                    return false;
                }
            }
            return request.Place(offset, bytes, n);
        });
        break;
    default:
        return total; // an error page: read and dropped
    }
    if (!ok)
        return 0;
    // A server that sends the whole file is cut off once every asked byte is in.
    if (request.mode == BodyMode::Whole && std::all_of(request.writes.pieces.begin(), request.writes.pieces.end(),
                                                       [](Piece* p) { return p->Complete() || !p->range->Takes(); })) {
        // The transfer accepts the write error that follows as success because of this flag.
        request.completeEarly = true;
        return 0;
    }
    return total;
}

// A nonzero return makes libcurl abort the request. It calls this even while no data flows, so a
// silent server is noticed too.
int Request::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& request = *static_cast<Request*>(user);
    if (request.host->AbortRequested())
        return 1;
    auto stall = std::chrono::milliseconds(LibraryState::Get().stallTimeoutMs.load());
    // Headers and body bytes both renew `lastActivity`, and the transfer renews it while a request
    // waits for the speed budget.
    if (Clock::now() - request.lastActivity > stall) {
        request.stalled = true;
        return 1;
    }
    return 0;
}

} // namespace VorexHttpDl
