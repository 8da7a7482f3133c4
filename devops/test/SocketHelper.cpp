/*
 * Runs a TCP server that serves one loopback controller at a time and exchanges length-prefixed
 * text frames with it. StartServer arms the accept loop; an accepted connection is read on the I/O
 * thread, CommandFramer cuts its bytes into texts, and Invoker queues them until Update runs the
 * callback on the main thread. Outgoing texts take the other way: SendMessage frames and queues
 * them, and Write sends one at a time. m_mutex guards the listener and the current connection, a
 * connection's own mutex guards its send queue and flags, and QueueMutex guards the waiting
 * actions.
 */
#include "devops/test/SocketHelper.h"

#include <array>
#include <atomic>
#include <deque>
#include <stdexcept>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/DevopsScreenshot.h"
#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"
#include "platform/log/Log.h"
#include "platform/net/TcpStream.h"
#include "platform/process/ProcessReset.h"

namespace Devops::Test {
namespace {

using Texts = OTestTexts;

std::mutex& QueueMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::function<void()>>& Delegates() {
    static std::vector<std::function<void()>> delegates; // under QueueMutex
    return delegates;
}
// Set under QueueMutex while Delegates() holds actions: the main thread looks here each frame without taking the
// lock, so an empty frame never contends with the network thread queueing a command.
std::atomic<bool> s_queued{false};
// Not needed for queueing: actions added before an Invoker exists wait for the first Execute.
Invoker* s_invoker = nullptr;

// The constant exists only so that its initialiser registers the reset. The sockets close before
// the queue is cleared, so commands already waiting from the old connection are discarded and not
// run after the reset.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "SocketHelper", [] {
        SocketHelper::GetInstance().Shutdown();
        SocketHelper::GetInstance().SetCallBack(nullptr);
        std::lock_guard lock(QueueMutex());
        Delegates().clear();
        s_queued = false;
        s_invoker = nullptr;
        OTestConfig::Reset();
    });

bool IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

void OTestConfig::Reset() {
    TestLayer = 4000;
    Port = 5020;
    ListenAddress = "127.0.0.1";
    MaxFrameBytes = 16 * 1024 * 1024;
    OTestNetConfig::url.clear();
}

// ---- CommandFramer ----
bool CommandFramer::Feed(std::span<const std::uint8_t> bytes, std::vector<std::string>& frames) {
    // An error is final: after a bad length nothing marks where the next frame begins, so all
    // later bytes are refused.
    if (!m_error.empty())
        return false;
    while (!bytes.empty()) {
        // An unset m_need means the four length bytes are still being collected. They may arrive
        // split over several calls, so m_headFill keeps the count between them.
        if (!m_need) {
            const std::size_t take = std::min(bytes.size(), sizeof m_head - m_headFill);
            std::copy_n(bytes.begin(), take, m_head + m_headFill);
            m_headFill += take;
            bytes = bytes.subspan(take);
            if (m_headFill < sizeof m_head)
                break;
            // The length is little-endian: bytes 2C 01 00 00 give 44 + 256 = 300. Read as signed,
            // FF FF FF FF is -1 and is refused below.
            const auto length = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(m_head[0]) | static_cast<std::uint32_t>(m_head[1]) << 8 |
                static_cast<std::uint32_t>(m_head[2]) << 16 | static_cast<std::uint32_t>(m_head[3]) << 24);
            m_headFill = 0;
            // Checked before anything is allocated: a length is only a claim of the peer.
            if (length < 0 || length > m_max) {
                m_error = Texts::kBadLength + std::to_string(length);
                return false;
            }
            m_need = static_cast<std::size_t>(length);
            m_body.clear();
            m_body.reserve(*m_need);
        }
        // This runs in the same pass as the header, so a length of 0 yields an empty text at once,
        // even when no bytes follow.
        const std::size_t take = std::min(bytes.size(), *m_need - m_body.size());
        m_body.append(reinterpret_cast<const char*>(bytes.data()), take);
        bytes = bytes.subspan(take);
        if (m_body.size() == *m_need) {
            frames.push_back(std::move(m_body));
            m_body = {};
            m_need.reset();
        }
    }
    return true;
}

// The length counts bytes of text, without the prefix itself: "OK" becomes 02 00 00 00 4F 4B.
std::vector<std::uint8_t> CommandFramer::Frame(const std::string& text) {
    std::vector<std::uint8_t> frame(4 + text.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(text.begin(), text.end(), frame.begin() + 4);
    return frame;
}

// ---- SocketHelper ----
struct SocketHelper::Connection {
    explicit Connection(std::shared_ptr<Platform::TcpStream> s)
        : stream(std::move(s)), framer(OTestConfig::MaxFrameBytes) {}
    std::shared_ptr<Platform::TcpStream> stream;
    CommandFramer framer;                   // I/O thread only
    std::array<std::uint8_t, 64 * 1024> in; // I/O thread only
    std::mutex mutex;
    std::deque<std::vector<std::uint8_t>> queue; // under mutex
    // True from the SendMessage that starts a write until Write finds the queue empty, so at most
    // one write is pending and frames cannot mix.
    bool writing = false;                        // under mutex
    bool closed = false;                         // under mutex
};

SocketHelper& SocketHelper::GetInstance() {
    static SocketHelper socketHelper;
    return socketHelper;
}

SocketHelper::~SocketHelper() {
    Shutdown();
}

// Takes no lock, so call it on the thread that runs Execute. A queued command uses the callback
// set when it runs, not when it arrived.
void SocketHelper::SetCallBack(Callback cb) {
    callback = std::move(cb);
}

void SocketHelper::StartServer() {
    std::lock_guard lock(m_mutex);
    if (_serverSocket)
        return;
    auto listener = std::make_shared<Platform::TcpListener>();
    listener->Listen(OTestConfig::ListenAddress, OTestConfig::Port, 100);
    // Stored only after Listen returns, so an exception there leaves the server unstarted and a
    // later call can try again.
    _serverSocket = std::move(listener);
    Platform::Log::Info(Texts::kLogListen);
    Accept();
}

int SocketHelper::LocalPort() const {
    std::lock_guard lock(m_mutex);
    return _serverSocket ? _serverSocket->LocalPort() : 0;
}

bool SocketHelper::Connect() const {
    std::lock_guard lock(m_mutex);
    return _clientSocket != nullptr;
}

// Caller holds m_mutex. The one accept loop: each completion arms the next accept exactly once.
void SocketHelper::Accept() {
    std::weak_ptr<Platform::TcpListener> weak = _serverSocket;
    _serverSocket->AsyncAccept([this, weak](const std::error_code& error, std::shared_ptr<Platform::TcpStream> stream) {
        if (error == std::errc::operation_canceled)
            return; // the listener closed
        if (!error)
            OnAccepted(std::move(stream));
        else
            Platform::Log::Error(std::string(Texts::kLogConnectFailed) + error.message());
        std::lock_guard lock(m_mutex);
        // After a shutdown and restart the field holds another listener with its own loop; the
        // comparison keeps a late completion of the old one from arming a second accept there.
        if (_serverSocket && _serverSocket == weak.lock())
            Accept();
    });
}

// I/O thread.
void SocketHelper::OnAccepted(std::shared_ptr<Platform::TcpStream> stream) {
    try {
        // Checked for each peer, whatever ListenAddress is set to.
        if (!IsLoopback(stream->RemoteAddress())) {
            Platform::Log::Error(Texts::kLogPeerRefused + stream->RemoteAddress());
            stream->Close();
            return;
        }
        // Answers and results often go out back to back: without this each second frame waits for the
        // controller's delayed acknowledgement of the first (tens of milliseconds).
        stream->SetNoDelay(true);
        auto connection = std::make_shared<Connection>(std::move(stream));
        std::shared_ptr<Connection> old;
        {
            std::lock_guard lock(m_mutex);
            // The newest controller replaces the earlier one. Drop(old) then finds a different
            // current connection and leaves the new one in place.
            old = std::exchange(_clientSocket, connection);
        }
        // The old connection's pending read completes cancelled on this same thread and does not read again.
        if (old)
            Drop(old);
        Platform::Log::Info(Texts::kLogClientIn);
        Platform::Log::Info(std::string(Texts::kLogConnect) + " " + OTestConfig::ListenAddress + ":" +
                            std::to_string(LocalPort()));
        // Both status texts are queued before reading starts, so they precede any answer to this
        // peer's commands.
        SendMessage(SocketStatusName(SocketStatus::ClientSuccess));
        SendMessage(SocketStatusName(SocketStatus::Status));
        Read(connection);
        Invoker::InvokeInMainThread([] {
            if (Core::DevopsEnabled())
                Core::DevopsScreenshot::Instance();
        });
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(Texts::kLogConnectFailed) + e.what());
    }
}

void SocketHelper::Read(const std::shared_ptr<Connection>& connection) {
    // The handler's shared pointer keeps the connection, and with it the buffer being filled,
    // alive until the read completes. The next read is armed only at the end, so the framer needs
    // no lock.
    connection->stream->AsyncReadSome(connection->in, [this, connection](const std::error_code& error, std::size_t n) {
        {
            std::lock_guard lock(connection->mutex);
            if (connection->closed)
                return;
        }
        if (error) {
            Platform::Log::Info(std::string(Texts::kLogReadEnd));
            Drop(connection);
            return;
        }
        std::vector<std::string> frames;
        const bool good = connection->framer.Feed({connection->in.data(), n}, frames);
        // Texts completed before a bad length are still delivered: two good frames and then a bad
        // one queue two commands before the drop.
        for (auto& text : frames)
            Invoker::InvokeInMainThread([this, text = std::move(text)] {
                if (callback)
                    callback(text);
            });
        if (!good) {
            Platform::Log::Error(std::string(Texts::kLogReadError) + connection->framer.Error());
            Drop(connection);
            return;
        }
        Read(connection);
    });
}

// May be reached from a read, a write, a replacement or a shutdown; the first call does the work
// and later ones return. The connection's mutex is released before m_mutex is taken, so the two
// are never held together.
void SocketHelper::Drop(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard lock(connection->mutex);
        if (connection->closed)
            return;
        // Set before Close, so the read that Close cancels ends quietly instead of logging and
        // dropping again.
        connection->closed = true;
        connection->queue.clear();
    }
    connection->stream->Close();
    std::lock_guard lock(m_mutex);
    if (_clientSocket == connection)
        _clientSocket.reset();
}

void SocketHelper::Closed() {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = _clientSocket;
    }
    if (connection)
        Drop(connection);
}

void SocketHelper::Shutdown() {
    std::shared_ptr<Platform::TcpListener> listener;
    {
        std::lock_guard lock(m_mutex);
        // Emptied before Close, so an accept completing meanwhile finds no listener and does not
        // arm another.
        listener = std::exchange(_serverSocket, nullptr);
    }
    if (listener)
        listener->Close();
    Closed();
}

// Without a client the text is discarded, not kept for the next one.
void SocketHelper::SendMessage(const std::string& text) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = _clientSocket;
    }
    if (!connection)
        return;
    if (!connection->stream->IsOpen()) {
        Drop(connection);
        return;
    }
    try {
        std::lock_guard lock(connection->mutex);
        if (connection->closed)
            return;
        connection->queue.push_back(CommandFramer::Frame(text));
        // Queueing and this test share one lock with Write's clearing of the flag, so no frame is
        // left without a writer. Of three quick sends, the first starts Write and the others may
        // only queue.
        if (connection->writing)
            return;
        connection->writing = true;
    } catch (const std::exception&) {
        Platform::Log::Error(Texts::kLogSendFailed);
        return;
    }
    Write(connection);
}

// Writes the queue's first frame; its completion writes the next.
void SocketHelper::Write(const std::shared_ptr<Connection>& connection) {
    std::vector<std::uint8_t> frame;
    {
        std::lock_guard lock(connection->mutex);
        if (connection->closed || connection->queue.empty()) {
            connection->writing = false;
            return;
        }
        // Taken out of the queue first, so a Drop that clears the queue cannot touch the bytes
        // being sent.
        frame = std::move(connection->queue.front());
        connection->queue.pop_front();
    }
    connection->stream->AsyncWrite(std::move(frame), [this, connection](const std::error_code& error, std::size_t n) {
        if (error) {
            Platform::Log::Error(std::string(Texts::kLogSendError) + error.message());
            Drop(connection);
            return;
        }
        Platform::Log::Info(std::string(Texts::kLogSendSucc) + std::to_string(n));
        Write(connection);
    });
}

// ---- Invoker ----
Invoker* Invoker::Instance() {
    return s_invoker;
}

void Invoker::InvokeInMainThread(std::function<void()> action) {
    std::lock_guard lock(QueueMutex()); // callers are the network thread and the main thread
    Delegates().push_back(std::move(action));
    s_queued.store(true, std::memory_order_release);
}

void Invoker::Execute() {
    // Repeats until nothing is queued, so actions added by actions run in the same call; one that
    // always queues another would keep it from returning.
    for (;;) {
        if (!s_queued.load(std::memory_order_acquire))
            return;
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(QueueMutex());
            // Swapping lets the actions run without the lock, so they may queue more themselves.
            // The flag is cleared under the same lock, so a later action sets it again.
            batch.swap(Delegates());
            s_queued.store(false, std::memory_order_relaxed);
        }
        if (batch.empty())
            return;
        for (auto& action : batch) {
            // Caught per action, so one failure does not lose the rest of the batch.
            try {
                action();
            } catch (const std::exception& e) {
                Platform::Log::Exception(e);
            } catch (...) {
                Platform::Log::Exception("Invoker action failed");
            }
        }
    }
}

void Invoker::Awake() {
    s_invoker = this;
}

void Invoker::Update() {
    Execute();
}

void Invoker::OnDestroy() {
    // An older Invoker destroyed after a newer one awoke must not clear the newer one's pointer.
    if (s_invoker == this)
        s_invoker = nullptr;
}

} // namespace Devops::Test
