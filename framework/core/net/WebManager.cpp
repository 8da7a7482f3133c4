#include "framework/core/net/WebManager.h"

#include <algorithm>

#include "framework/core/net/detail/PlatformFetchTransport.h"
#include "platform/log/Log.h"

namespace Vorex::Framework {

// Turns the transport's events into the caller's callbacks and ends the state on every final path.
class WebManager::Events : public IWebFetchEvents {
public:
    Events(WebManager& manager, std::shared_ptr<RequestState> state) : m_manager(manager), m_state(std::move(state)) {}

    bool OnResponse(std::int64_t length) override {
        try {
            if (m_state->m_downloadCallback->OnPrepare(length, m_state->m_param))
                return true;
            m_state->Stop();
            m_manager.Remove(m_state);
        } catch (const std::exception& e) {
            Fail(e);
        }
        return false;
    }

    bool OnData(std::span<const std::uint8_t> data) override {
        try {
            for (std::size_t at = 0; at < data.size(); at += RequestState::BUFFER_SIZE) {
                std::size_t n = std::min(RequestState::BUFFER_SIZE, data.size() - at);
                m_state->m_downloadCallback->OnProcess(
                    std::vector<std::uint8_t>(data.begin() + at, data.begin() + at + n), m_state->m_param);
            }
            return true;
        } catch (const std::exception& e) {
            Fail(e);
            return false;
        }
    }

    void OnEnd() override {
        m_state->Stop();
        try {
            m_state->m_downloadCallback->OnComplate(m_state->m_param);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        m_manager.Remove(m_state);
    }

    void OnFailure(const std::exception& error) override { Fail(error); }

private:
    void Fail(const std::exception& error) {
        m_state->Stop();
        try {
            m_state->m_downloadCallback->OnError(m_state->m_param, error);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        m_manager.Remove(m_state);
    }

    WebManager& m_manager;
    std::shared_ptr<RequestState> m_state;
};

void WebManager::RequestState::Stop() {
    std::shared_ptr<IWebFetchTransfer> request;
    {
        std::lock_guard lock(m_mutex);
        request = std::move(m_request);
    }
    if (request)
        request->Abort();
}

void WebManager::SetCredentials(std::string username, std::string password) {
    std::lock_guard lock(m_mutex);
    m_userName = std::move(username);
    m_password = std::move(password);
}

void WebManager::SetTransport(IWebFetchTransport* transport) {
    std::lock_guard lock(m_mutex);
    m_transport = transport;
}

std::size_t WebManager::DownloadingCount() const {
    std::lock_guard lock(m_mutex);
    return m_requestStates.size();
}

void WebManager::BeginDownload(const std::string& uri, std::shared_ptr<DownloadCallback> callback, std::any param,
                               NetType netType) {
    if (!callback)
        throw std::invalid_argument("BeginDownload needs a callback");
    auto state = std::make_shared<RequestState>(std::move(callback), std::move(param), netType);
    state->m_remotePath = uri;
    WebFetchRequest request{uri, netType, {}, {}};
    IWebFetchTransport* transport = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_requestStates.push_back(state);
        if (netType == NetType::FTP) {
            request.userName = m_userName;
            request.password = m_password;
        }
        transport = m_transport;
    }
    if (transport == nullptr)
        transport = &detail::PlatformFetchTransport::Shared();
    try {
        // Under the state's lock, so that an early end on the completion thread finds the request stored.
        std::lock_guard lock(state->m_mutex);
        state->m_request = transport->Start(request, std::make_shared<Events>(*this, state));
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        state->Stop();
        try {
            state->m_downloadCallback->OnError(state->m_param, e);
        } catch (const std::exception& inner) {
            Platform::Log::Exception(inner);
        }
        Remove(state);
    }
}

void WebManager::StopAllDownload() {
    std::vector<std::shared_ptr<RequestState>> states;
    {
        std::lock_guard lock(m_mutex);
        states.swap(m_requestStates);
    }
    for (auto& state : states)
        state->Stop();
}

void WebManager::BeginDownLoadFolder(const std::string& /*uri*/) {}

void WebManager::Remove(const std::shared_ptr<RequestState>& state) {
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_requestStates.begin(), m_requestStates.end(), state);
    if (it != m_requestStates.end())
        m_requestStates.erase(it);
}

} // namespace Vorex::Framework
