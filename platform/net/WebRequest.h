// platform/net/WebRequest.h
//
// WebRequest — one HTTP(S) request of the engine: url, method, timeout, request headers, an upload handler for
// the body and a download handler for the response. SendWebRequest() starts it and returns an AsyncOperation;
// the transfer runs on the engine's web worker thread, and the result (IsDone, Result, ResponseCode, Error, the
// body and the response headers) appears on the main thread in the EarlyUpdate phase of the frame after the
// transfer ended, when the operation completes. So everything a caller reads changes only on the main thread,
// between frames.
//
// Example:
//   auto request = WebRequest::Get(url);
//   request->SetTimeout(5);
//   auto op = request->SendWebRequest();
//   op->OnCompleted([request](AsyncOperation&) {
//       if (request->Result() == WebRequestResult::Success) use(request->GetDownloadHandler()->Text());
//   });
//
// Outcomes: a transport failure (refused, unresolved, time-out, TLS, cut connection, abort) is ConnectionError
// with ResponseCode() of what arrived (0 when no response); a status of 400 or more is ProtocolError with the
// error "HTTP/1.1 <code> <reason>" and the body still collected; a body longer than the download handler's
// MaxBodyBytes ends the transfer as DataProcessingError with no body. Redirects are followed (up to RedirectLimit()).
// Certificates and host names of HTTPS servers are always verified; only http and https URLs are fetched.
//
// Threads: main thread only (sending without a Platform::Engine, or off its main thread, throws
// std::logic_error). A request must be owned by a std::shared_ptr before it is sent. While it runs the engine
// keeps it alive. Ending the engine drops running requests without completing them.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/AsyncOperation.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/UploadHandler.h"

namespace Platform {

class WebForm;
class WebRequest;

namespace detail {
struct WebTransfer;
class WebRequestPump;
} // namespace detail

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

const char* WebRequestResultName(WebRequestResult result);

// The operation SendWebRequest returns; it names its request.
class WebRequestAsyncOperation : public AsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::weak_ptr<WebRequest> request) : m_request(std::move(request)) {}
    std::shared_ptr<WebRequest> GetWebRequest() const { return m_request.lock(); }

private:
    std::weak_ptr<WebRequest> m_request;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static constexpr const char* kMethodGet = "GET";
    static constexpr const char* kMethodPost = "POST";
    static constexpr const char* kMethodHead = "HEAD";
    static constexpr const char* kMethodPut = "PUT";
    static constexpr int kDefaultRedirectLimit = 32;

    // Error texts of ConnectionError outcomes.
    static constexpr const char* kErrorAborted = "Request aborted";
    static constexpr const char* kErrorTimeout = "Request timeout";
    static constexpr const char* kErrorCannotConnect = "Cannot connect to destination host";
    static constexpr const char* kErrorCannotResolve = "Cannot resolve destination host";
    static constexpr const char* kErrorSsl = "Unable to complete SSL connection";
    static constexpr const char* kErrorMalformedUrl = "Malformed URL";
    static constexpr const char* kErrorUnsupportedProtocol = "Unsupported protocol";
    static constexpr const char* kErrorRedirectLimit = "Redirect limit exceeded";
    static constexpr const char* kErrorSend = "Failed to send data";
    static constexpr const char* kErrorReceive = "Failed to receive data";
    // DataProcessingError: the body passed the download handler's MaxBodyBytes (the transfer was ended there).
    static constexpr const char* kErrorBodyTooLarge = "Response body exceeds the download limit";

    // A request without handlers: no body sent, response body counted and dropped.
    WebRequest(std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // GET with a download handler.
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // HEAD, no handlers.
    static std::shared_ptr<WebRequest> Head(const std::string& url);
    // POST of `data` (UTF-8 bytes) with `contentType`; a download handler collects the answer.
    static std::shared_ptr<WebRequest> Post(const std::string& url, const std::string& data,
                                            const std::string& contentType);
    // POST of the form's data with the form's headers (no body for a form without fields).
    static std::shared_ptr<WebRequest> Post(const std::string& url, const WebForm& form);
    // POST of url-encoded fields ("application/x-www-form-urlencoded").
    static std::shared_ptr<WebRequest> PostForm(const std::string& url,
                                                const std::map<std::string, std::string>& fields);

    // Setters throw std::logic_error once the request was sent.
    const std::string& Url() const { return m_url; }
    void SetUrl(std::string url);
    const std::string& Method() const { return m_method; }
    void SetMethod(std::string method);
    // Whole seconds; 0 (the default) sets no limit. Negative values throw std::invalid_argument.
    int Timeout() const { return m_timeout; }
    void SetTimeout(int seconds);
    int RedirectLimit() const { return m_redirectLimit; }
    void SetRedirectLimit(int limit);

    // Replaces the header of that name (names compare without case). A name that is not an HTTP token, or a name
    // or value holding a line break or NUL, throws std::invalid_argument.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // The value set, or empty.
    std::string GetRequestHeader(const std::string& name) const;

    std::shared_ptr<UploadHandler> GetUploadHandler() const { return m_uploadHandler; }
    void SetUploadHandler(std::shared_ptr<UploadHandler> handler);
    std::shared_ptr<DownloadHandler> GetDownloadHandler() const { return m_downloadHandler; }
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);

    // Starts the request; once only (a second call, or a call after Dispose, throws std::logic_error). Even an
    // invalid URL is reported through the operation, never by a throw or a synchronous completion.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();

    bool IsSent() const { return m_sent; }
    bool IsDone() const { return m_done; }
    WebRequestResult Result() const { return m_result; }
    // The final response's status code; 0 while running and when no response arrived.
    std::int64_t ResponseCode() const { return m_responseCode; }
    // Empty on success and while running.
    const std::string& Error() const { return m_error; }
    // Response headers of the final response (after redirects), names as the server sent them.
    const std::map<std::string, std::string>& GetResponseHeaders() const { return m_responseHeaders; }
    // The value of the header (name compared without case), or empty.
    std::string GetResponseHeader(const std::string& name) const;
    // Body bytes received so far (readable while running).
    std::uint64_t DownloadedBytes() const;

    // Ends a running request at once: Result ConnectionError, Error "Request aborted", the operation completes
    // now. No effect on a request that is not running.
    void Abort();
    // Aborts a running request, then releases the handlers and the response data. Idempotent.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

    // Blocks the calling thread until at least `count` transfers have ended on the web worker and wait for their
    // hand-off to the main thread; false at the deadline. Lets a test make several requests finish in one frame.
    static bool WaitForFinishedTransfers(std::size_t count, std::chrono::milliseconds deadline);

private:
    friend class detail::WebRequestPump;

    void RequireNotSent(const char* what) const;
    void Finish(detail::WebTransfer& transfer);
    void Conclude(WebRequestResult result, std::string error);

    std::string m_url;
    std::string m_method;
    int m_timeout = 0;
    int m_redirectLimit = kDefaultRedirectLimit;
    std::vector<std::pair<std::string, std::string>> m_requestHeaders;
    std::shared_ptr<UploadHandler> m_uploadHandler;
    std::shared_ptr<DownloadHandler> m_downloadHandler;

    bool m_sent = false;
    bool m_done = false;
    bool m_disposed = false;
    WebRequestResult m_result = WebRequestResult::InProgress;
    std::int64_t m_responseCode = 0;
    std::string m_error;
    std::map<std::string, std::string> m_responseHeaders;
    std::uint64_t m_downloadedBytes = 0; // once ended
    std::shared_ptr<WebRequestAsyncOperation> m_operation;
    std::shared_ptr<detail::WebTransfer> m_transfer; // while running
    std::weak_ptr<detail::WebRequestPump> m_pump;    // while running
};

} // namespace Platform
