// framework/core/net/WebManager.h
//
// WebManager — streams one remote file over HTTP (GET) or FTP (RETR) to a caller's DownloadCallback, chunk by
// chunk, without keeping the file in memory. A process-wide singleton (WebManager::Instance()) for tools and
// hot-loaded code; the framework's own downloads use the HTTP download subsystem.
//
// Each transfer ends exactly once: OnComplate, OnError, or silently when OnPrepare declines. StopAllDownload
// makes no callback itself, but a stopped transfer still ends through OnError afterwards.
// Threads: BeginDownload, SetCredentials and StopAllDownload from any thread. Callbacks run on the transport's
// completion thread, never on the main thread: a callback that touches main-thread objects must hand the work
// over itself. The registry of transfers in flight is guarded by one lock, never held during a callback.
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/base/Singleton.h"
#include "framework/core/net/IWebFetchTransport.h"

namespace Vorex::Framework {

class WebManager : public Vorex::Singleton<WebManager> {
public:
    // What the caller implements; every call gets back the caller's parameter.
    class DownloadCallback {
    public:
        virtual ~DownloadCallback() = default;
        // Once, when the response has arrived: `length` in bytes, -1 when the server did not say.
        // False cancels the transfer quietly.
        virtual bool OnPrepare(std::int64_t length, const std::any& param) = 0;
        // One chunk: a fresh array of exactly the bytes read (1 to RequestState::BUFFER_SIZE bytes).
        virtual void OnProcess(std::vector<std::uint8_t> buffer, const std::any& param) = 0;
        // The end of the data was reached.
        virtual void OnComplate(const std::any& param) = 0;
        // The transfer failed (or was stopped) with `e`.
        virtual void OnError(const std::any& param, const std::exception& e) = 0;
    };

    // One transfer in flight.
    class RequestState {
    public:
        static constexpr std::size_t BUFFER_SIZE = 65536;

        RequestState(std::shared_ptr<DownloadCallback> callback, std::any param, NetType netType)
            : m_downloadCallback(std::move(callback)), m_param(std::move(param)), m_netType(netType) {}

        // Aborts the request, when there is one, and forgets it. Any thread; repeated calls do nothing.
        void Stop();

        const std::shared_ptr<DownloadCallback>& DownloadCallbackObject() const { return m_downloadCallback; }
        const std::string& RemotePath() const { return m_remotePath; }
        const std::any& Param() const { return m_param; }
        NetType GetNetType() const { return m_netType; }

    private:
        friend class WebManager;
        std::mutex m_mutex;                           // guards m_request
        std::shared_ptr<IWebFetchTransfer> m_request; // the running transfer
        std::shared_ptr<DownloadCallback> m_downloadCallback;
        std::string m_remotePath;
        std::any m_param;
        NetType m_netType;
    };

    // Credentials of later FTP requests ("" and "" by default: anonymous).
    void SetCredentials(std::string username, std::string password);
    // Starts a transfer and returns at once; results arrive through `callback`. A request that cannot be made is
    // logged at error level and reported through OnError before this returns.
    void BeginDownload(const std::string& uri, std::shared_ptr<DownloadCallback> callback, std::any param,
                       NetType netType);
    // Stops every transfer in flight and empties the registry.
    void StopAllDownload();
    // Does nothing.
    void BeginDownLoadFolder(const std::string& uri);

    // Transfers in flight.
    std::size_t DownloadingCount() const;
    // Puts another transport under the manager (null: the default one). For tests and other platforms.
    void SetTransport(IWebFetchTransport* transport);

private:
    friend class Vorex::Singleton<WebManager>;
    class Events;
    WebManager() = default;
    void Remove(const std::shared_ptr<RequestState>& state);

    mutable std::mutex m_mutex; // guards everything below
    std::string m_userName;
    std::string m_password;
    std::vector<std::shared_ptr<RequestState>> m_requestStates;
    IWebFetchTransport* m_transport = nullptr;
};

} // namespace Vorex::Framework
