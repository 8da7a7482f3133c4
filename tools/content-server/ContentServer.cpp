#include "tools/content-server/ContentServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <httplib.h>

#include "tools/content-server/ByteRanges.h"

namespace Vorex::Tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileContentType = "application/octet-stream";
constexpr const char* kControlPrefix = "/__control/";
constexpr std::uint64_t kChunk = 64 * 1024;

// A response body is literal text (multipart headers) and windows of the file, one after the other.
struct Segment {
    std::string text;
    std::uint64_t fileOffset = 0;
    std::uint64_t length = 0;
    bool fromFile = false;
};

std::string ContentRange(const ByteRange& r, std::uint64_t size) {
    return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.Last()) + "/" + std::to_string(size);
}

// A strong validator of the file as it is now: its inode, size and modification time (in nanoseconds), so that
// a file replaced or rewritten gets a new one.
std::string EntityTag(const struct stat& st) {
    char tag[80];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx%09lx\"", static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(st.st_mtim.tv_sec),
                  static_cast<long>(st.st_mtim.tv_nsec));
    return tag;
}

// The modification time as an HTTP date, with the English names whatever the locale.
std::string HttpDate(std::time_t when) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    gmtime_r(&when, &tm);
    char date[40];
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return date;
}

// Whether a range request's If-Range (when it has one) names the file as it is now: its entity tag, compared
// strongly (a weak one never matches), or its date.
bool IfRangeHolds(const httplib::Request& req, const std::string& tag, const std::string& date) {
    if (!req.has_header("If-Range"))
        return true;
    std::string value = req.get_header_value("If-Range");
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value.rfind("\"", 0) == 0 ? value == tag : value.rfind("W/", 0) != 0 && value == date;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<ContentServerFault> FaultFromName(const std::string& name) {
    static const std::map<std::string, ContentServerFault> kNames = {
        {"drop", ContentServerFault::DropConnection},
        {"corrupt", ContentServerFault::CorruptBytes},
        {"stall", ContentServerFault::Stall},
        {"status", ContentServerFault::Status},
        {"ignore-ranges", ContentServerFault::IgnoreRanges},
        {"first-range-only", ContentServerFault::FirstRangeOnly},
        {"throttle", ContentServerFault::Throttle},
    };
    auto it = kNames.find(name);
    return it == kNames.end() ? std::nullopt : std::optional(it->second);
}

// The faults picked for one request, at most one rule per kind.
struct ActiveFaults {
    std::map<ContentServerFault, FaultRule> rules;
    std::uint64_t releaseGeneration = 0; // ReleaseStalls count when the rules were taken
    const FaultRule* Get(ContentServerFault kind) const {
        auto it = rules.find(kind);
        return it == rules.end() ? nullptr : &it->second;
    }
};

} // namespace

struct ContentServer::Impl {
    ContentServerOptions options;
    fs::path root;
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenerEnded{false};
    int listenSocket = -1;
    int port = 0;
    bool started = false;

    mutable std::mutex mutex;
    // The fields below are written under `mutex`.
    std::vector<std::pair<int, FaultRule>> faults;
    int nextFaultId = 1;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<RequestHandler>> handlers;
    // The log in arrival order: log[i] is request number logStart + i. The library runs its logger once a
    // response has ended, so requests end in another order than they arrived; a request in flight is found
    // by its request object, which lives from routing until after the logger.
    std::vector<RequestRecord> log;
    std::uint64_t logStart = 0;
    std::uint64_t nextNumber = 0;
    std::size_t endedPrefix = 0; // log[0, endedPrefix) have all ended
    std::unordered_map<const httplib::Request*, std::uint64_t> inFlight;
    std::map<std::string, std::uint64_t> bytesByPath;
    bool stopping = false;
    std::uint64_t releaseGeneration = 0;
    std::size_t activeStalls = 0;
    std::mt19937_64 boundaryRandom{std::random_device{}()};
    // Stalls and throttles wait here; Stop and ReleaseStalls wake them. Log waiters wait on logChanged.
    std::condition_variable wake;
    mutable std::condition_variable logChanged;

    struct Exchange;
    struct BodyProvider;

    void Route();
    void ServeFile(const httplib::Request& req, httplib::Response& res);
    bool ServeHandler(const httplib::Request& req, httplib::Response& res);
    void ServeControl(const httplib::Request& req, httplib::Response& res);
    bool IsControl(const httplib::Request& req) const;
    // On the pool thread serving `req`: Arrive before it is routed, End from the library's logger.
    void Arrive(const httplib::Request& req);
    void End(const httplib::Request& req, const httplib::Response& res);
    ActiveFaults TakeFaults(const std::string& path);
    int ResolvePath(const std::string& requestPath, fs::path& out) const;
    std::string NewBoundary();
    // Waits on a pool thread until a release later than `generation` (or `stallFor`); false when the server
    // is stopping.
    bool Stall(std::chrono::milliseconds stallFor, std::uint64_t generation);
    bool WaitUntil(std::chrono::steady_clock::time_point when);
};

// One file response in flight. Used only by the pool thread that serves it.
struct ContentServer::Impl::Exchange {
    Impl* impl = nullptr;
    int fd = -1;
    std::vector<Segment> segments;
    std::size_t segmentIndex = 0;
    std::uint64_t segmentStart = 0; // body offset where segments[segmentIndex] begins
    std::uint64_t sent = 0;
    std::vector<char> buffer;

    std::optional<std::uint64_t> dropAfter, stallAfter, corruptFrom;
    std::chrono::milliseconds stallFor{0};
    std::uint64_t stallGeneration = 0; // a release after the rule was taken ends the stall, even one before it starts
    bool stalled = false;
    std::uint64_t bytesPerSecond = 0;
    std::chrono::steady_clock::time_point throttleStart{};

    ~Exchange() {
        if (fd >= 0)
            ::close(fd);
    }

    // False when the server is stopping.
    bool StallNow() {
        stalled = true;
        return impl->Stall(stallFor, stallGeneration);
    }

    // Fills `out` with the body bytes at `offset` (sequential reads only).
    bool Fill(std::uint64_t offset, char* out, std::uint64_t n) {
        while (n > 0) {
            while (segmentIndex < segments.size() && offset >= segmentStart + segments[segmentIndex].length) {
                segmentStart += segments[segmentIndex].length;
                ++segmentIndex;
            }
            if (segmentIndex == segments.size())
                return false;
            const Segment& s = segments[segmentIndex];
            std::uint64_t within = offset - segmentStart;
            std::uint64_t take = std::min(n, s.length - within);
            if (!s.fromFile) {
                std::memcpy(out, s.text.data() + within, take);
            } else {
                std::uint64_t fileOffset = s.fileOffset + within;
                for (std::uint64_t done = 0; done < take;) {
                    ssize_t got = ::pread(fd, out + done, take - done, static_cast<off_t>(fileOffset + done));
                    if (got <= 0)
                        return false; // the file shrank or failed under us: cut the response
                    done += static_cast<std::uint64_t>(got);
                }
                if (corruptFrom && fileOffset + take > *corruptFrom) {
                    std::uint64_t from = *corruptFrom > fileOffset ? *corruptFrom - fileOffset : 0;
                    for (std::uint64_t i = from; i < take; ++i)
                        out[i] = static_cast<char>(~out[i]);
                }
            }
            out += take;
            offset += take;
            n -= take;
        }
        return true;
    }
};

// A named type so that the logger can find the exchange behind a response and count its bytes.
struct ContentServer::Impl::BodyProvider {
    std::shared_ptr<Exchange> exchange;

    bool operator()(std::size_t offset, std::size_t length, httplib::DataSink& sink) const {
        Exchange& ex = *exchange;
        if (offset != ex.sent)
            return false;
        std::uint64_t n = std::min<std::uint64_t>(length, kChunk);
        if (ex.dropAfter) {
            if (offset >= *ex.dropAfter)
                return false; // the library closes the connection
            n = std::min(n, *ex.dropAfter - offset);
        }
        if (ex.stallAfter && !ex.stalled) {
            if (offset >= *ex.stallAfter) {
                if (!ex.StallNow())
                    return false;
            } else {
                n = std::min(n, *ex.stallAfter - offset);
            }
        }
        if (ex.bytesPerSecond > 0) {
            if (offset == 0)
                ex.throttleStart = std::chrono::steady_clock::now();
            n = std::min(n, std::max<std::uint64_t>(1, ex.bytesPerSecond / 20));
            auto due = ex.throttleStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(double(offset) / ex.bytesPerSecond));
            if (!ex.impl->WaitUntil(due))
                return false;
        }
        ex.buffer.resize(n);
        if (!ex.Fill(offset, ex.buffer.data(), n))
            return false;
        if (!sink.write(ex.buffer.data(), n))
            return false;
        ex.sent += n;
        // The library asks for nothing more once the body is whole, so the stall starts as soon as its bytes
        // are out: at the body's length it holds a response whose client already has every byte.
        if (ex.stallAfter && !ex.stalled && ex.sent >= *ex.stallAfter && !ex.StallNow())
            return false;
        return true;
    }
};

bool ContentServer::Impl::Stall(std::chrono::milliseconds stallFor, std::uint64_t generation) {
    std::unique_lock lock(mutex);
    if (stopping)
        return false;
    ++activeStalls;
    auto over = [&] { return stopping || releaseGeneration != generation; };
    if (stallFor.count() > 0)
        wake.wait_for(lock, stallFor, over);
    else
        wake.wait(lock, over);
    --activeStalls;
    return !stopping;
}

bool ContentServer::Impl::WaitUntil(std::chrono::steady_clock::time_point when) {
    std::unique_lock lock(mutex);
    wake.wait_until(lock, when, [&] { return stopping; });
    return !stopping;
}

ActiveFaults ContentServer::Impl::TakeFaults(const std::string& path) {
    ActiveFaults active;
    std::lock_guard lock(mutex);
    active.releaseGeneration = releaseGeneration;
    for (auto it = faults.begin(); it != faults.end();) {
        FaultRule& rule = it->second;
        bool matches = rule.prefix ? path.starts_with(rule.path) : path == rule.path;
        if (matches && !active.rules.contains(rule.kind)) {
            active.rules.emplace(rule.kind, rule);
            if (rule.times > 0 && --rule.times == 0) {
                it = faults.erase(it);
                continue;
            }
        }
        ++it;
    }
    return active;
}

int ContentServer::Impl::ResolvePath(const std::string& requestPath, fs::path& out) const {
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string::npos)
        return 403;
    fs::path relative;
    std::stringstream parts(requestPath);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part == "..")
            return 403;
        if (!part.empty() && part != ".")
            relative /= part;
    }
    if (relative.empty())
        return 404;
    std::error_code ec;
    fs::path real = fs::canonical(root / relative, ec);
    if (ec)
        return 404;
    // Symlinks are followed only while they stay inside the root.
    auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end())
        return 403;
    if (!fs::is_regular_file(real, ec))
        return 404;
    out = real;
    return 200;
}

std::string ContentServer::Impl::NewBoundary() {
    std::lock_guard lock(mutex);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(boundaryRandom()));
    return std::string("vorex-byteranges-") + hex;
}

void ContentServer::Impl::ServeFile(const httplib::Request& req, httplib::Response& res) {
    ActiveFaults active = TakeFaults(req.path);
    if (const FaultRule* status = active.Get(ContentServerFault::Status)) {
        res.status = status->status;
        return;
    }
    fs::path file;
    if (int code = ResolvePath(req.path, file); code != 200) {
        res.status = code;
        return;
    }
    auto ex = std::make_shared<Exchange>();
    ex->impl = this;
    ex->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (ex->fd < 0 || ::fstat(ex->fd, &st) != 0) {
        res.status = 403;
        return;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::string tag = EntityTag(st), date = HttpDate(st.st_mtim.tv_sec);
    const bool validators = !active.Get(ContentServerFault::NoValidators);
    res.set_header("Accept-Ranges", "bytes");
    if (validators) {
        res.set_header("ETag", tag);
        res.set_header("Last-Modified", date);
    }

    // A range of another version than the client holds would mix the two: it gets the whole file instead.
    ResolvedRanges ranges;
    if (req.has_header("Range") && !active.Get(ContentServerFault::IgnoreRanges) &&
        (!validators || IfRangeHolds(req, tag, date)))
        ranges = ResolveRanges(req.get_header_value("Range"), size);
    if (ranges.result == RangeResult::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (ranges.ranges.size() > 1 && active.Get(ContentServerFault::FirstRangeOnly))
        ranges.ranges.resize(1);

    std::string contentType = kFileContentType;
    if (ranges.result == RangeResult::Whole) {
        res.status = 200;
        ex->segments.push_back({{}, 0, size, true});
    } else if (ranges.ranges.size() == 1) {
        res.status = 206;
        res.set_header("Content-Range", ContentRange(ranges.ranges[0], size));
        ex->segments.push_back({{}, ranges.ranges[0].first, ranges.ranges[0].length, true});
    } else {
        res.status = 206;
        std::string boundary = NewBoundary();
        contentType = "multipart/byteranges; boundary=" + boundary;
        for (std::size_t i = 0; i < ranges.ranges.size(); ++i) {
            const ByteRange& r = ranges.ranges[i];
            std::string head = (i == 0 ? "--" : "\r\n--") + boundary + "\r\nContent-Type: " + kFileContentType +
                               "\r\nContent-Range: " + ContentRange(r, size) + "\r\n\r\n";
            ex->segments.push_back({head, 0, head.size(), false});
            ex->segments.push_back({{}, r.first, r.length, true});
        }
        std::string tail = "\r\n--" + boundary + "--\r\n";
        ex->segments.push_back({tail, 0, tail.size(), false});
    }

    if (const FaultRule* f = active.Get(ContentServerFault::DropConnection))
        ex->dropAfter = f->afterBytes;
    if (const FaultRule* f = active.Get(ContentServerFault::Stall)) {
        ex->stallAfter = f->afterBytes;
        ex->stallFor = f->stallFor;
        ex->stallGeneration = active.releaseGeneration;
    }
    if (const FaultRule* f = active.Get(ContentServerFault::CorruptBytes))
        ex->corruptFrom = f->afterBytes;
    if (const FaultRule* f = active.Get(ContentServerFault::Throttle))
        ex->bytesPerSecond = f->bytesPerSecond;

    std::uint64_t total = 0;
    for (const Segment& s : ex->segments)
        total += s.length;
    if (total == 0) {
        // The library takes a provider of length 0 for one of unknown length and would never end the body.
        res.set_content("", contentType);
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(total), contentType, BodyProvider{ex});
}

bool ContentServer::Impl::ServeHandler(const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<RequestHandler> handler;
    {
        std::lock_guard lock(mutex);
        auto it = handlers.find({req.method, req.path});
        if (it == handlers.end())
            return false;
        handler = it->second;
    }
    HandlerRequest request{req.method, req.path, req.body, {}, {}};
    for (const auto& [name, value] : req.headers)
        request.headers.emplace(Lower(name), value);
    for (const auto& [name, value] : req.params)
        request.params.emplace(name, value);
    // A POST may be cut like a file: the handler has the request, the client never gets a whole answer.
    std::optional<std::uint64_t> dropAfter;
    if (req.method == "POST") {
        const ActiveFaults active = TakeFaults(req.path); // the rule points into it
        if (const FaultRule* drop = active.Get(ContentServerFault::DropConnection))
            dropAfter = drop->afterBytes;
    }
    HandlerReply reply = (*handler)(request);
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        res.set_header(name, value);
    if (!dropAfter) {
        res.set_content(reply.body, reply.contentType);
        return true;
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(*dropAfter, body->size()));
    // At least one byte is promised, so that even an empty answer is cut.
    res.set_content_provider(std::max<std::size_t>(body->size(), 1), reply.contentType,
                             [body, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= keep)
                                     return false; // the connection is closed with the answer unfinished
                                 return sink.write(body->data() + offset, keep - offset);
                             });
    return true;
}

void ContentServer::Impl::ServeControl(const httplib::Request& req, httplib::Response& res) {
    auto param = [&](const char* name, const std::string& otherwise = {}) {
        return req.has_param(name) ? req.get_param_value(name) : otherwise;
    };
    auto number = [&](const char* name, std::uint64_t otherwise) -> std::optional<std::uint64_t> {
        if (!req.has_param(name))
            return otherwise;
        try {
            return std::stoull(req.get_param_value(name));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const std::string action = req.path.substr(std::strlen(kControlPrefix));
    auto answer = [&](int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "text/plain");
    };
    if (req.method == "POST" && action == "fault") {
        auto kind = FaultFromName(param("kind"));
        auto after = number("after", 0), status = number("status", 503), stallMs = number("stall-ms", 0),
             bps = number("bps", 0);
        std::string times = param("times", "always");
        if (!kind || param("path").empty() || !after || !status || !stallMs || !bps)
            return answer(400, "fault needs kind (drop, corrupt, stall, status, ignore-ranges, first-range-only, "
                               "throttle), path, and numbers for after, status, stall-ms, bps, times\n");
        FaultRule rule{.kind = *kind,
                       .path = param("path"),
                       .prefix = param("prefix") == "1",
                       .afterBytes = *after,
                       .status = static_cast<int>(*status),
                       .stallFor = std::chrono::milliseconds(*stallMs),
                       .bytesPerSecond = *bps};
        if (times != "always") {
            auto k = number("times", 0);
            if (!k || *k == 0)
                return answer(400, "times must be a positive number or \"always\"\n");
            rule.times = static_cast<int>(std::min<std::uint64_t>(*k, 1'000'000'000));
        }
        int id;
        {
            std::lock_guard lock(mutex);
            id = nextFaultId++;
            faults.emplace_back(id, std::move(rule));
        }
        return answer(200, std::to_string(id) + "\n");
    }
    if (req.method == "POST" && action == "clear") {
        std::lock_guard lock(mutex);
        faults.clear();
        return answer(200, "");
    }
    if (req.method == "POST" && action == "release") {
        {
            std::lock_guard lock(mutex);
            ++releaseGeneration;
        }
        wake.notify_all();
        return answer(200, "");
    }
    if (req.method == "GET" && action == "log") {
        std::string out;
        std::lock_guard lock(mutex);
        for (const RequestRecord& r : log) // those that have ended, in arrival order
            if (r.complete)
                out += r.method + "\t" + r.path + "\t" + r.range + "\t" + std::to_string(r.status) + "\t" +
                       std::to_string(r.bodyBytes) + "\n";
        return answer(200, out);
    }
    answer(404, "control actions: POST fault, POST clear, POST release, GET log\n");
}

bool ContentServer::Impl::IsControl(const httplib::Request& req) const {
    return options.enableControl && req.path.starts_with(kControlPrefix);
}

void ContentServer::Impl::Arrive(const httplib::Request& req) {
    if (IsControl(req))
        return;
    std::lock_guard lock(mutex);
    inFlight[&req] = nextNumber++;
    log.push_back({.method = req.method, .path = req.path, .range = req.get_header_value("Range")});
}

void ContentServer::Impl::End(const httplib::Request& req, const httplib::Response& res) {
    if (IsControl(req))
        return;
    std::uint64_t bodyBytes = 0;
    if (const auto* provider = res.content_provider_.target<BodyProvider>())
        bodyBytes = provider->exchange->sent;
    else if (req.method != "HEAD")
        bodyBytes = res.body.size();
    {
        std::lock_guard lock(mutex);
        std::uint64_t number;
        if (auto it = inFlight.find(&req); it != inFlight.end()) {
            number = it->second;
            inFlight.erase(it);
        } else {
            // Refused by the library before routing (a malformed request line or Range): it arrives as it ends.
            number = nextNumber++;
            log.push_back({.method = req.method, .path = req.path, .range = req.get_header_value("Range")});
        }
        if (number < logStart)
            return; // arrived before ClearLog
        RequestRecord& record = log[number - logStart];
        record.status = res.status;
        record.bodyBytes = bodyBytes;
        record.requestBody = req.body; // read after arrival
        record.complete = true;
        bytesByPath[record.path] += bodyBytes;
        while (endedPrefix < log.size() && log[endedPrefix].complete)
            ++endedPrefix;
    }
    logChanged.notify_all();
}

void ContentServer::Impl::Route() {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        // Ranges are answered here; ranges left in the request would be applied by the library a second time.
        const_cast<httplib::Request&>(req).ranges.clear();
        if (IsControl(req))
            return ServeControl(req, res);
        if (ServeHandler(req, res))
            return;
        if (req.method == "GET" || req.method == "HEAD")
            return ServeFile(req, res);
        res.status = 405;
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Delete(".*", serve);
    // Before any handler and before the body is read: the log keeps the order in which requests came.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        Arrive(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // After the response has ended, sent or cut.
    server.set_logger([this](const httplib::Request& req, const httplib::Response& res) { End(req, res); });
    const std::size_t threads = std::max<std::size_t>(1, options.threads);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Idle keep-alive connections hold a pool thread; a short wait keeps Stop quick.
    server.set_keep_alive_timeout(1);
    // The library's default also sets SO_REUSEPORT, which lets a second server bind a port already in use
    // and silently take half of its connections.
    server.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = sock; // the last one offered is the one bound
    });
}

ContentServer::ContentServer(ContentServerOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}

ContentServer::~ContentServer() {
    Stop();
}

bool ContentServer::Start() {
    Impl& m = *m_impl;
    if (m.started)
        return false;
    std::error_code ec;
    m.root = fs::canonical(m.options.root, ec);
    if (ec || !fs::is_directory(m.root, ec))
        return false;
    m.Route();
    if (m.options.port == 0)
        m.port = m.server.bind_to_any_port(m.options.host);
    else
        m.port = m.server.bind_to_port(m.options.host, m.options.port) ? m.options.port : -1;
    if (m.port <= 0) {
        m.port = 0;
        return false;
    }
    // The library listens with a backlog of 5: a burst of clients would lose SYNs and wait a second for the
    // retry. Listening again on the bound socket only raises the backlog.
    ::listen(m.listenSocket, SOMAXCONN);
    m.started = true;
    m.listener = std::thread([&m] {
        m.server.listen_after_bind();
        m.listenerEnded = true;
    });
    // stop() is ignored until the accept loop runs, so Stop could not end a loop that had not begun yet.
    while (!m.server.is_running() && !m.listenerEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ContentServer::Stop() {
    Impl& m = *m_impl;
    {
        std::lock_guard lock(m.mutex);
        m.stopping = true;
    }
    m.wake.notify_all();
    if (m.listener.joinable()) {
        m.server.stop();
        m.listener.join();
    }
}

int ContentServer::Port() const {
    return m_impl->port;
}

std::string ContentServer::BaseUrl() const {
    return "http://" + m_impl->options.host + ":" + std::to_string(m_impl->port);
}

std::string ContentServer::Url(const std::string& path) const {
    return BaseUrl() + path;
}

int ContentServer::AddFault(FaultRule rule) {
    std::lock_guard lock(m_impl->mutex);
    int id = m_impl->nextFaultId++;
    m_impl->faults.emplace_back(id, std::move(rule));
    return id;
}

void ContentServer::RemoveFault(int id) {
    std::lock_guard lock(m_impl->mutex);
    std::erase_if(m_impl->faults, [id](const auto& f) { return f.first == id; });
}

void ContentServer::ClearFaults() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
}

void ContentServer::ReleaseStalls() {
    {
        std::lock_guard lock(m_impl->mutex);
        ++m_impl->releaseGeneration;
    }
    m_impl->wake.notify_all();
}

std::size_t ContentServer::ActiveStalls() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->activeStalls;
}

void ContentServer::AddHandler(const std::string& method, const std::string& path, RequestHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->handlers[{method, path}] = std::make_shared<RequestHandler>(std::move(handler));
}

void ContentServer::RemoveHandler(const std::string& method, const std::string& path) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->handlers.erase({method, path});
}

std::vector<RequestRecord> ContentServer::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

bool ContentServer::WaitForRequests(std::size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->logChanged.wait_for(lock, deadline, [&] { return m_impl->endedPrefix >= count; });
}

std::uint64_t ContentServer::BytesServed(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->bytesByPath.find(path);
    return it == m_impl->bytesByPath.end() ? 0 : it->second;
}

void ContentServer::ClearLog() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
    m_impl->logStart = m_impl->nextNumber;
    m_impl->endedPrefix = 0;
    m_impl->bytesByPath.clear();
}

} // namespace Vorex::Tools
