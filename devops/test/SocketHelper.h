// devops/test/SocketHelper.h
//
// SocketHelper — the runner's local command server: one listener on OTestConfig's address (loopback) and port,
// one accept loop, one client slot under a lock. A new connection closes the one before it (its reads end before
// the new one's begin: one I/O thread completes them in order, and a closed connection's reads never re-arm);
// a peer that is not on loopback is closed at once with a log line. Frames in both directions are a signed
// 32-bit little-endian length and that many bytes of UTF-8 text; a negative length or one above
// OTestConfig::MaxFrameBytes closes the connection before anything is allocated. Each received command goes to the
// main thread through Invoker, then to the callback. Sent frames are queued whole, one write at a time, so two
// frames never interleave; the stream sends without delay, so a frame right after another does not wait for the
// controller's acknowledgement. Right after a client connects it is sent "ClientSuccess" and "Status".
// CommandFramer — the frame reader alone (also the fuzz target's subject): bytes in, whole texts out, or an error.
// Invoker — the queue of actions for the main thread; its component runs them once per frame in order (an action
// that throws is logged and dropped).
// Threads: accept and read completions on the platform's network I/O thread; SendMessage from any thread; the
// callback on the main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {
class TcpListener;
class TcpStream;
} // namespace Platform

namespace Devops::Test {

class CommandFramer {
public:
    explicit CommandFramer(std::int32_t maxFrameBytes) : m_max(maxFrameBytes) {}
    // Takes the bytes that arrived and appends every completed text to `frames`; false once a length is out of
    // range (Error() says which), after which nothing more is taken.
    bool Feed(std::span<const std::uint8_t> bytes, std::vector<std::string>& frames);
    const std::string& Error() const { return m_error; }
    static std::vector<std::uint8_t> Frame(const std::string& text);

private:
    std::int32_t m_max;
    std::uint8_t m_head[4]{};
    std::size_t m_headFill = 0;
    std::optional<std::size_t> m_need;
    std::string m_body;
    std::string m_error;
};

class SocketHelper {
public:
    using Callback = std::function<void(const std::string&)>;

    static SocketHelper& GetInstance();
    void SetCallBack(Callback callback);
    // Listens (std::system_error when the address cannot be bound); a second call does nothing.
    void StartServer();
    void CreateSocketServer() { StartServer(); }
    int LocalPort() const;
    void SendMessage(const std::string& text);
    // Closes the client and empties the slot.
    void Closed();
    bool Connect() const;
    // Stops listening and closes the client (process reset, tests).
    void Shutdown();
    ~SocketHelper();

    struct Connection;

private:
    SocketHelper() = default;
    void Accept();
    void OnAccepted(std::shared_ptr<Platform::TcpStream> stream);
    void Read(const std::shared_ptr<Connection>& connection);
    void Drop(const std::shared_ptr<Connection>& connection);
    void Write(const std::shared_ptr<Connection>& connection);

    mutable std::mutex m_mutex;
    std::shared_ptr<Platform::TcpListener> _serverSocket; // under m_mutex
    std::shared_ptr<Connection> _clientSocket;            // under m_mutex
    Callback callback;                                    // main thread
};

class Invoker : public Platform::Behaviour {
public:
    static Invoker* Instance();
    // Any thread: queues `action` for the main thread.
    static void InvokeInMainThread(std::function<void()> action);
    // Main thread: runs what is queued, also what the actions queue meanwhile.
    static void Execute();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Devops::Test
