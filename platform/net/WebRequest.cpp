/*
 * Holds a request's settings until it is sent, hands them to the pump as a transfer, and turns the
 * end of that transfer into a result, an error text and response data. The setters work only
 * before sending; SendWebRequest closes that phase for good, so a request object serves one
 * transfer. The transfer ends in Finish or in Abort, and both go through Conclude, which runs the
 * completion callbacks. m_transfer is held while the transfer runs, and the destructor,
 * DownloadedBytes and Abort use it to tell whether there is still something to cancel or read.
 */
#include "platform/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "platform/engine/MainThread.h"
#include "platform/net/HttpStatus.h"
#include "platform/net/WebForm.h"
#include "platform/net/detail/WebRequestPump.h"

namespace Platform {
namespace {

// The sizes are compared first because this form of std::equal reads as many characters from `b`
// as `a` has. Header names match this way, so "content-type" finds "Content-Type".
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The characters HTTP allows in a token. Blanks, colons and line breaks are not among them, so a
// method or header name cannot run into the rest of its line.
bool IsTokenChar(unsigned char c) {
    if (std::isalnum(c))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool HasLineBreakOrNul(std::string_view text) {
    // The length 3 is given explicitly because the view would otherwise end at the NUL and leave
    // it out of the search.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

// Folds related curl codes into one fixed text, so all the certificate and handshake failures
// listed here read the same. Codes without a case fall back to curl's own description.
std::string ConnectionErrorText(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return WebRequest::kErrorTimeout;
    case CURLE_COULDNT_CONNECT:
        return WebRequest::kErrorCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return WebRequest::kErrorCannotResolve;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return WebRequest::kErrorSsl;
    case CURLE_URL_MALFORMAT:
        return WebRequest::kErrorMalformedUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return WebRequest::kErrorUnsupportedProtocol;
    case CURLE_TOO_MANY_REDIRECTS:
        return WebRequest::kErrorRedirectLimit;
    case CURLE_SEND_ERROR:
        return WebRequest::kErrorSend;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return WebRequest::kErrorReceive;
    default:
        return curl_easy_strerror(code);
    }
}

} // namespace

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
    case WebRequestResult::InProgress:
        return "InProgress";
    case WebRequestResult::Success:
        return "Success";
    case WebRequestResult::ConnectionError:
        return "ConnectionError";
    case WebRequestResult::ProtocolError:
        return "ProtocolError";
    case WebRequestResult::DataProcessingError:
        return "DataProcessingError";
    }
    return "Unknown";
}

WebRequest::WebRequest(std::string url, std::string method) : m_url(std::move(url)), m_method(std::move(method)) {}

WebRequest::~WebRequest() {
    // A running request is kept alive by its pump, so only the pump's own teardown gets here with a transfer.
    if (m_transfer)
        if (auto pump = m_pump.lock())
            pump->Cancel(m_transfer);
}

// The factories use make_shared because SendWebRequest refuses a request that no shared_ptr owns.
// Unlike Get and Post, Head attaches no download handler, as a HEAD response has no body.
std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto request = std::make_shared<WebRequest>(url, kMethodGet);
    request->SetDownloadHandler(std::make_shared<DownloadHandler>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Head(const std::string& url) {
    return std::make_shared<WebRequest>(url, kMethodHead);
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const std::string& data,
                                             const std::string& contentType) {
    auto request = std::make_shared<WebRequest>(url, kMethodPost);
    request->SetUploadHandler(
        std::make_shared<UploadHandler>(std::vector<std::uint8_t>(data.begin(), data.end()), contentType));
    request->SetDownloadHandler(std::make_shared<DownloadHandler>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const WebForm& form) {
    auto request = std::make_shared<WebRequest>(url, kMethodPost);
    auto data = form.Data();
    // A form without fields gets no upload handler, but its Content-Type header is still set
    // below. The handler itself is given no content type, since the form's header carries it
    // together with any boundary.
    if (!data.empty())
        request->SetUploadHandler(std::make_shared<UploadHandler>(std::move(data)));
    for (const auto& [name, value] : form.Headers())
        request->SetRequestHeader(name, value);
    request->SetDownloadHandler(std::make_shared<DownloadHandler>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url,
                                                 const std::map<std::string, std::string>& fields) {
    return Post(url, WebForm::EncodeFields(fields), WebForm::kUrlEncodedContentType);
}

// `what` completes the message, as in "WebRequest.Url cannot be changed once the request was
// sent". m_sent stays true after the transfer ends, so a finished request cannot be changed
// either.
void WebRequest::RequireNotSent(const char* what) const {
    if (m_sent)
        throw std::logic_error(std::string("WebRequest.") + what + " cannot be changed once the request was sent");
}

void WebRequest::SetUrl(std::string url) {
    RequireNotSent("Url");
    m_url = std::move(url);
}

void WebRequest::SetMethod(std::string method) {
    RequireNotSent("Method");
    if (method.empty() || !std::all_of(method.begin(), method.end(), [](char c) { return IsTokenChar(c); }))
        throw std::invalid_argument("WebRequest method must be an HTTP token");
    m_method = std::move(method);
}

void WebRequest::SetTimeout(int seconds) {
    RequireNotSent("Timeout");
    if (seconds < 0)
        throw std::invalid_argument("WebRequest timeout must not be negative");
    m_timeout = seconds;
}

void WebRequest::SetRedirectLimit(int limit) {
    RequireNotSent("RedirectLimit");
    // A negative limit becomes 0 instead of throwing, unlike a negative timeout.
    m_redirectLimit = std::max(limit, 0);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    RequireNotSent("RequestHeader");
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(c); }))
        throw std::invalid_argument("WebRequest header name must be an HTTP token");
    // A line break would end the header line and make the rest of the value a line of its own.
    if (HasLineBreakOrNul(value))
        throw std::invalid_argument("WebRequest header value must not hold a line break");
    // Setting a header again replaces its value but keeps the first spelling of the name, so the
    // list holds one entry per name whatever the case.
    for (auto& [existing, existingValue] : m_requestHeaders) {
        if (EqualsNoCase(existing, name)) {
            existingValue = value;
            return;
        }
    }
    m_requestHeaders.emplace_back(name, value);
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& [existing, value] : m_requestHeaders)
        if (EqualsNoCase(existing, name))
            return value;
    // A header that was never set and one set to an empty value both give an empty string.
    return {};
}

void WebRequest::SetUploadHandler(std::shared_ptr<UploadHandler> handler) {
    RequireNotSent("UploadHandler");
    m_uploadHandler = std::move(handler);
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
    RequireNotSent("DownloadHandler");
    m_downloadHandler = std::move(handler);
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (m_disposed)
        throw std::logic_error("WebRequest.SendWebRequest called on a disposed request");
    if (m_sent)
        throw std::logic_error("WebRequest.SendWebRequest can be called once only");
    // Locking the weak pointer yields null for a request no shared_ptr owns, which allows a clear
    // message where shared_from_this would throw bad_weak_ptr.
    auto self = weak_from_this().lock();
    if (!self)
        throw std::logic_error("WebRequest.SendWebRequest needs the request to be owned by a std::shared_ptr");
    auto pump = detail::WebRequestPump::Current();
    // The transfer is made before any member changes: if this throws, the request still counts as
    // unsent and its settings can be corrected.
    auto transfer = detail::WebRequestPump::MakeTransfer(*this);
    m_sent = true;
    m_operation = std::make_shared<WebRequestAsyncOperation>(self);
    // Keeps a second reference, because `transfer` itself is moved into the pump below.
    m_transfer = transfer;
    m_pump = pump;
    pump->Start(std::move(transfer), std::move(self));
    return m_operation;
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    for (const auto& [existing, value] : m_responseHeaders)
        if (EqualsNoCase(existing, name))
            return value;
    return {};
}

std::uint64_t WebRequest::DownloadedBytes() const {
    // During the transfer the live counter is read. Relaxed order is enough for a progress number
    // that guards no other data; afterwards the copy taken by Finish or Abort answers.
    if (m_transfer)
        return m_transfer->downloaded.load(std::memory_order_relaxed);
    return m_downloadedBytes;
}

// Takes over everything from the ended transfer before concluding, because the completion
// callbacks may read it. With m_transfer dropped first, an Abort called from such a callback
// returns at once.
void WebRequest::Finish(detail::WebTransfer& transfer) {
    m_transfer.reset();
    m_pump.reset();
    m_responseCode = transfer.responseCode;
    m_downloadedBytes = transfer.downloaded.load(std::memory_order_relaxed);
    // If a name occurs twice, the later value wins.
    for (auto& [name, value] : transfer.responseHeaders)
        m_responseHeaders[name] = value;
    bool tooLarge = transfer.bodyTooLarge || transfer.code == CURLE_FILESIZE_EXCEEDED;
    if (tooLarge)
        transfer.body.clear(); // a cut body is no body
    // The handler is completed on failure too, and before the callbacks run, so they find it in
    // its final state.
    if (m_downloadHandler)
        m_downloadHandler->Complete(std::move(transfer.body));
    // Size is tested first because CURLE_FILESIZE_EXCEEDED is not CURLE_OK and would otherwise
    // count as a connection error. A 404 is a completed transfer, so it ends as ProtocolError with
    // "HTTP/1.1 404 Not Found" and keeps its body and headers; a 304 counts as Success.
    if (tooLarge)
        Conclude(WebRequestResult::DataProcessingError, kErrorBodyTooLarge);
    else if (transfer.code != CURLE_OK)
        Conclude(WebRequestResult::ConnectionError, ConnectionErrorText(transfer.code));
    else if (m_responseCode >= 400)
        Conclude(WebRequestResult::ProtocolError, "HTTP/1.1 " + std::to_string(m_responseCode) + " " +
                                                      HttpReasonPhrase(static_cast<long>(m_responseCode)));
    else
        Conclude(WebRequestResult::Success, {});
}

void WebRequest::Conclude(WebRequestResult result, std::string error) {
    m_result = result;
    m_error = std::move(error);
    // Result, error and this flag are set before Complete, so a callback sees a finished request.
    m_done = true;
    if (m_operation)
        m_operation->Complete(); // main thread: the completion callbacks run here
}

// Does nothing before sending or after the end, so it can be called repeatedly.
void WebRequest::Abort() {
    if (!m_transfer)
        return;
    auto self = shared_from_this(); // the pump's reference goes with Cancel
    if (auto pump = m_pump.lock())
        pump->Cancel(m_transfer);
    // Keeps the count reached so far, as the transfer holding it is released next.
    m_downloadedBytes = m_transfer->downloaded.load(std::memory_order_relaxed);
    m_transfer.reset();
    m_pump.reset();
    Conclude(WebRequestResult::ConnectionError, kErrorAborted);
}

void WebRequest::Dispose() {
    if (m_disposed)
        return;
    // Runs before the handlers are released: the completion callbacks are called inside it and can
    // still reach them.
    Abort();
    m_disposed = true;
    m_uploadHandler.reset();
    m_downloadHandler.reset();
    m_responseHeaders.clear();
}

bool WebRequest::WaitForFinishedTransfers(std::size_t count, std::chrono::milliseconds deadline) {
    // Without a current pump the answer is false at once, with no waiting.
    auto pump = detail::WebRequestPump::TryCurrent();
    return pump && pump->WaitForFinished(count, deadline);
}

} // namespace Platform
