#include "framework/core/net/detail/PlatformFetchTransport.h"

#include <stdexcept>

#include "framework/core/net/WebException.h"
#include "framework/core/net/detail/Uri.h"
#include "platform/net/FetchTransport.h"

namespace Vorex::Framework::detail {

namespace {

constexpr const char* kAbortedMessage = "The request was aborted: The request was canceled.";
constexpr const char* kInvalidUriMessage = "Invalid URI: The format of the URI could not be determined.";
constexpr const char* kWrongSchemeMessage = "The URI scheme does not match the requested net type.";
constexpr const char* kRequestCreationMessage = "The web request could not be created";

// The platform's events, passed on to the framework's (on the completion thread).
class Events : public Platform::FetchEvents {
public:
    explicit Events(std::shared_ptr<IWebFetchEvents> inner) : m_inner(std::move(inner)) {}

    bool OnResponse(std::int64_t length) override { return m_inner->OnResponse(length); }
    bool OnData(std::span<const std::uint8_t> data) override { return m_inner->OnData(data); }
    void OnEnd() override { m_inner->OnEnd(); }
    void OnFailure(const Platform::FetchFailure& failure) override {
        if (failure.aborted)
            m_inner->OnFailure(WebException(kAbortedMessage));
        else
            m_inner->OnFailure(WebException(failure.message, failure.replyCode));
    }

private:
    std::shared_ptr<IWebFetchEvents> m_inner;
};

class Transfer : public IWebFetchTransfer {
public:
    explicit Transfer(std::shared_ptr<Platform::FetchTransfer> inner) : m_inner(std::move(inner)) {}
    void Abort() override { m_inner->Abort(); }

private:
    std::shared_ptr<Platform::FetchTransfer> m_inner;
};

} // namespace

PlatformFetchTransport& PlatformFetchTransport::Shared() {
    static auto* transport = new PlatformFetchTransport();
    return *transport;
}

std::shared_ptr<IWebFetchTransfer> PlatformFetchTransport::Start(const WebFetchRequest& request,
                                                                 std::shared_ptr<IWebFetchEvents> events) {
    ParsedUri parsed;
    if (!ParseUri(request.uri, parsed) || request.uri.find_first_of(" \r\n\t") != std::string::npos)
        throw std::invalid_argument(kInvalidUriMessage);
    bool http = parsed.scheme == "http" || parsed.scheme == "https";
    if ((request.netType == NetType::HTTP && !http) || (request.netType == NetType::FTP && parsed.scheme != "ftp"))
        throw std::invalid_argument(kWrongSchemeMessage);

    Platform::FetchRequest fetch;
    fetch.url = request.uri;
    fetch.protocol = http ? Platform::FetchProtocol::Http : Platform::FetchProtocol::Ftp;
    if (!http) {
        fetch.userName = request.userName;
        fetch.password = request.password;
    }
    auto transfer = Platform::FetchTransport::Shared().Start(fetch, std::make_shared<Events>(std::move(events)));
    if (!transfer)
        throw WebException(kRequestCreationMessage);
    return std::make_shared<Transfer>(std::move(transfer));
}

} // namespace Vorex::Framework::detail
