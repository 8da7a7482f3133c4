// framework/core/report/ReportSender.h
//
// IReportSender — how the upload thread posts one group to the log service; CurlReportSender, the one over the
// platform's HTTP client (Platform::HttpClient::Post). Internal to the report system.
//
// A post is "POST" over HTTP/1.1 on a fresh connection that is closed afterwards (no keep-alive, no reuse), with
// no expect-continue handshake, the body in one piece and the headers "x-log-bodyrawsize" (the body length in
// bytes) and "x-log-apiversion" ("0.6.0"). Redirects are not followed. A connection that cannot be made within
// 10 s, a transfer that stalls for 30 s or lasts over 100 s fails the post, so a silent server never holds the
// upload thread forever.
// Threads: Post runs on one thread at a time (the upload thread); Abort may be called from any thread, ends a post
// in progress at once and fails every later one.
#pragma once
#include <memory>
#include <string>

namespace Platform {
class HttpAbortSignal;
}

namespace Vorex::Core::ReportSystem {

struct ReportPostResult {
    // False when no response status was read (the error says why).
    bool responded = false;
    long status = 0;
    std::string error;
};

class IReportSender {
public:
    virtual ~IReportSender() = default;
    virtual ReportPostResult Post(const std::string& url, const std::string& body) = 0;
    virtual void Abort() = 0;
};

class CurlReportSender final : public IReportSender {
public:
    CurlReportSender();
    ~CurlReportSender() override;
    CurlReportSender(const CurlReportSender&) = delete;
    CurlReportSender& operator=(const CurlReportSender&) = delete;

    ReportPostResult Post(const std::string& url, const std::string& body) override;
    void Abort() override;

private:
    std::unique_ptr<Platform::HttpAbortSignal> m_abort; // raised by Abort, watched by every post
};

} // namespace Vorex::Core::ReportSystem
