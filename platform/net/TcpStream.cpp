#include "platform/net/TcpStream.h"

#include <asio.hpp>

#include <atomic>
#include <thread>

namespace Platform {
namespace {

// What the stream hands its callers: the operating system's errors in the standard system category, so they
// compare with std::errc, and an operation ended by a close as operation_canceled.
std::error_code Portable(const std::error_code& error) {
    if (error == asio::error::operation_aborted)
        return std::make_error_code(std::errc::operation_canceled);
    if (error && error.category() == asio::system_category())
        return {error.value(), std::system_category()};
    return error;
}

} // namespace

namespace detail {

namespace {

// The process's one network I/O context and its thread, started on first use and kept for the process.
class IoService {
public:
    static IoService& Get() {
        static IoService* service = new IoService(); // never destroyed: handlers may run during exit
        return *service;
    }
    asio::io_context& Context() { return m_context; }

private:
    IoService() : m_guard(asio::make_work_guard(m_context)) {
        m_thread = std::thread([this] { m_context.run(); });
        m_thread.detach();
    }
    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

} // namespace

struct TcpStreamState {
    TcpStreamState() : socket(IoService::Get().Context()) {}
    // Touched only on the I/O thread: every operation is posted there, so one thread uses the socket.
    asio::ip::tcp::socket socket;
    std::atomic<bool> open{false};
    std::string remote; // written before the accept handler runs, read-only after
};

struct TcpListenerState {
    TcpListenerState() : acceptor(IoService::Get().Context()) {}
    asio::ip::tcp::acceptor acceptor; // set up by Listen before any operation is posted, then I/O thread only
    std::atomic<int> port{0};
};

namespace {
template <class F> void OnIoThread(F&& work) {
    asio::post(IoService::Get().Context(), std::forward<F>(work));
}
} // namespace

} // namespace detail

TcpStream::TcpStream() : m_state(std::make_shared<detail::TcpStreamState>()) {}

TcpStream::~TcpStream() {
    Close();
}

void TcpStream::AsyncConnect(const std::string& ip, int port, ConnectHandler handler) {
    const auto address = asio::ip::make_address_v4(ip); // throws std::system_error for a malformed address
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    m_state->open = true;
    detail::OnIoThread([state = m_state, endpoint, handler = std::move(handler)]() mutable {
        if (!state->open) { // closed before the connect started
            handler(std::make_error_code(std::errc::operation_canceled));
            return;
        }
        state->socket.async_connect(endpoint, [state, handler = std::move(handler)](const std::error_code& error) {
            handler(Portable(error));
        });
    });
}

void TcpStream::AsyncReadSome(std::span<std::uint8_t> into, TransferHandler handler) {
    detail::OnIoThread([state = m_state, into, handler = std::move(handler)]() mutable {
        state->socket.async_read_some(
            asio::buffer(into.data(), into.size()),
            [state, handler = std::move(handler)](const std::error_code& error, std::size_t n) {
                handler(Portable(error), n);
            });
    });
}

void TcpStream::AsyncWrite(std::vector<std::uint8_t> bytes, TransferHandler handler) {
    auto owned = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    detail::OnIoThread([state = m_state, owned, handler = std::move(handler)]() mutable {
        asio::async_write(state->socket, asio::buffer(*owned),
                          [state, owned, handler = std::move(handler)](const std::error_code& error, std::size_t n) {
                              handler(Portable(error), n);
                          });
    });
}

void TcpStream::SetNoDelay(bool on) {
    detail::OnIoThread([state = m_state, on] {
        std::error_code ignored;
        if (state->socket.is_open())
            state->socket.set_option(asio::ip::tcp::no_delay(on), ignored);
    });
}

void TcpStream::Close() {
    if (!m_state->open.exchange(false))
        return;
    detail::OnIoThread([state = m_state] {
        std::error_code ignored;
        if (state->socket.is_open()) {
            state->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            state->socket.close(ignored);
        }
    });
}

bool TcpStream::IsOpen() const {
    return m_state->open;
}

TcpListener::TcpListener() : m_state(std::make_shared<detail::TcpListenerState>()) {}

TcpListener::~TcpListener() {
    Close();
}

void TcpListener::Listen(const std::string& ip, int port, int backlog) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4(ip), static_cast<unsigned short>(port));
    auto& acceptor = m_state->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(backlog);
    m_state->port = acceptor.local_endpoint().port();
}

int TcpListener::LocalPort() const {
    return m_state->port;
}

void TcpListener::AsyncAccept(AcceptHandler handler) {
    auto stream = std::make_shared<TcpStream>();
    detail::OnIoThread([state = m_state, stream, handler = std::move(handler)]() mutable {
        // A listener closed before this accept began answers it as cancelled, like one closed while it waited: an
        // accept on the closed acceptor would fail at once, and a server that accepts again would spin on it.
        if (!state->acceptor.is_open()) {
            handler(std::make_error_code(std::errc::operation_canceled), nullptr);
            return;
        }
        state->acceptor.async_accept(stream->m_state->socket,
                                     [state, stream, handler = std::move(handler)](const std::error_code& error) {
                                         if (!error) {
                                             std::error_code ignored;
                                             const auto peer = stream->m_state->socket.remote_endpoint(ignored);
                                             if (!ignored)
                                                 stream->m_state->remote = peer.address().to_string();
                                             stream->m_state->open = true;
                                         }
                                         handler(Portable(error), error ? nullptr : stream);
                                     });
    });
}

const std::string& TcpStream::RemoteAddress() const {
    return m_state->remote;
}

void TcpListener::Close() {
    detail::OnIoThread([state = m_state] {
        std::error_code ignored;
        if (state->acceptor.is_open())
            state->acceptor.close(ignored);
    });
}

} // namespace Platform
