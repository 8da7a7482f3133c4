// platform/natives/httpdownloader/Request.h
//
// Request — one GET of a run, from its libcurl handle to the line that says how it ended: the spans it asks
// for, the answer's headers, how its body is read (a whole file, one range, multipart/byteranges or an error
// page that is dropped), the shared speed budget, the stall watch and the abort.
// The body's bytes go to Placement through the request's own ConnectionWrites; the transfer answers what the
// request cannot know alone through RequestHost.
// Threads: libcurl calls a request's callbacks on the thread that drives its multi handle; a request is never
// used by two threads at once.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "platform/natives/httpdownloader/MultipartParser.h"
#include "platform/natives/httpdownloader/Placement.h"

namespace VorexHttpDl {

struct Request;

// What a request asks of its transfer while its answer comes.
class RequestHost {
public:
    // Compares the remote version of the answer (of `total` bytes, -1 unknown) with the one its ranges hold.
    virtual void CheckRemote(Request& request, std::int64_t total) = 0;
    // True once the download is asked to stop.
    virtual bool AbortRequested() const = 0;

protected:
    ~RequestHost() = default;
};

enum class BodyMode { Unknown, Whole, Single, Multi, Discard };

struct Request {
    Request(RequestHost& host, Placement& placement) : host(&host), placement(&placement) {}
    // Cleans the libcurl handle up: take it out of its multi handle first.
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    CURL* easy = nullptr;
    ConnectionWrites writes; // the spans asked for and what came of them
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
    bool completeEarly = false;
    bool stalled = false;
    std::string badAnswer; // why the answer was refused, when it was
    Clock::time_point lastActivity = Clock::now();
    RequestHost* host;
    Placement* placement;

    // Makes the libcurl handle that asks `url` for `rangeText` (with If-Range when set); false when libcurl
    // cannot make one.
    bool Open();
    // The answer's validator: a strong ETag, else its date (a weak tag cannot be sent in If-Range).
    std::string Validator() const { return !etag.empty() && etag.rfind("W/", 0) != 0 ? etag : lastModified; }
    // Some range of the request still takes bytes.
    bool TakesAny() const;
    // The line that says how the request ended with `code`, for the log and the failure text.
    std::string Summary(CURLcode code) const;

private:
    bool Place(std::int64_t offset, const char* data, std::size_t size);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

} // namespace VorexHttpDl
