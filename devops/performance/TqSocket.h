// devops/performance/TqSocket.h
//
// TqSocket<T> — the profiler transport's socket object, generic over its session kind T (a TqSession with a
// constructor without arguments): as a client it makes one outgoing connection and one session; as a server it
// listens (on DevopsSetting::listenAddress, loopback, when no address is given) and makes one session per accepted
// connection, removed from the list when it ends. Connecting, accepting and every completion are asynchronous; the
// completions run on the network I/O thread. Failures are logged through TqTool::LogMsg at Error with their message
// and never thrown to the caller; the only one the user hears of is the connect failure (its callback, once).
// Threads: any thread; GetSession and GetSesstionLst return snapshots.
#pragma once
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/performance/TqSession.h"
#include "platform/net/TcpStream.h"

namespace TqNet {

inline constexpr const char* kLogClientStarted = "\nClient Start Success!\nConnecting To Server......";
inline constexpr const char* kLogServerStarted = "\nServer Start Success!\nWaiting for Connecting......";

template <class T> class TqSocket {
public:
    static constexpr int backlog = 10;

    ~TqSocket() { Close(); }

    void StartAsClient(const std::string& ip, std::int32_t port, std::function<void()> connectFailed) {
        try {
            {
                std::lock_guard lock(m_state->mutex);
                m_state->connectFailedCallBack = std::move(connectFailed);
            }
            m_state->stream->AsyncConnect(ip, port, [state = m_state](const std::error_code& error) {
                std::function<void()> failed;
                {
                    std::lock_guard lock(state->mutex);
                    failed = std::move(state->connectFailedCallBack);
                    state->connectFailedCallBack = nullptr;
                }
                if (error) {
                    if (failed)
                        failed();
                    TqTool::LogMsg(error.message(), LogLevel::Error);
                    return;
                }
                auto session = std::make_shared<T>();
                {
                    std::lock_guard lock(state->mutex);
                    state->session = session;
                }
                session->StartRcvData(state->stream, nullptr);
            });
            TqTool::LogMsg(kLogClientStarted, LogLevel::Info);
        } catch (const std::exception& e) {
            TqTool::LogMsg(e.what(), LogLevel::Error);
        }
    }

    // An empty `ip` listens on the loopback default. Port 0 asks the OS for one (ListenPort()).
    void StartAsServer(const std::string& ip, std::int32_t port) {
        try {
            m_state->listener = std::make_shared<Platform::TcpListener>();
            m_state->listener->Listen(ip.empty() ? Devops::Core::DevopsSetting::Current().listenAddress : ip, port,
                                      backlog);
            Accept(m_state);
            TqTool::LogMsg(kLogServerStarted, LogLevel::Info);
        } catch (const std::exception& e) {
            TqTool::LogMsg(e.what(), LogLevel::Error);
        }
    }

    int ListenPort() const { return m_state->listener ? m_state->listener->LocalPort() : 0; }

    // Closes the socket (the client session's pending read then ends it through its disconnect path).
    void Close() {
        m_state->stream->Close();
        if (m_state->listener)
            m_state->listener->Close();
    }

    std::shared_ptr<T> GetSession() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->session;
    }
    std::vector<std::shared_ptr<T>> GetSesstionLst() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->sessionLst;
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<Platform::TcpStream> stream = std::make_shared<Platform::TcpStream>();
        std::shared_ptr<Platform::TcpListener> listener; // set before the first accept
        std::shared_ptr<T> session;                      // under mutex
        std::vector<std::shared_ptr<T>> sessionLst;      // under mutex
        std::function<void()> connectFailedCallBack;     // under mutex
    };

    static void Accept(const std::shared_ptr<State>& state) {
        state->listener->AsyncAccept(
            [state](const std::error_code& error, std::shared_ptr<Platform::TcpStream> stream) {
                if (error == std::errc::operation_canceled) // the listener was closed
                    return;
                try {
                    if (error)
                        throw std::system_error(error);
                    auto session = std::make_shared<T>();
                    {
                        std::lock_guard lock(state->mutex);
                        state->sessionLst.push_back(session);
                    }
                    std::weak_ptr<T> weak = session;
                    session->StartRcvData(stream, [state, weak] {
                        std::lock_guard lock(state->mutex);
                        auto& list = state->sessionLst;
                        list.erase(
                            std::remove_if(list.begin(), list.end(), [&](const auto& s) { return s == weak.lock(); }),
                            list.end());
                    });
                } catch (const std::exception& e) {
                    TqTool::LogMsg(e.what(), LogLevel::Error);
                }
                Accept(state); // the server keeps accepting
            });
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace TqNet
