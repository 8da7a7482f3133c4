// platform/net/TcpStream.h
//
// TcpStream and TcpListener — plain TCP byte streams of the process (over Asio), for the development tools'
// transports: an outgoing connection to a numeric IPv4 address, a listener (loopback by the callers' default) that
// accepts connections, asynchronous reads of what has arrived, asynchronous writes of whole buffers, and close.
// Every operation starts at once and returns; its handler runs later on the process's network I/O thread, never on
// the caller's (and never inside the starting call). A stream closed (by either side) completes its pending
// operations with an error; reading a stream the peer has closed completes with asio's end-of-file error and 0
// bytes. Operating-system errors come in the standard system category (they compare with std::errc), and an
// operation ended by a close, or begun on a closed stream or listener, with operation_canceled.
// Threads: any thread may start operations and Close; at most one read and one write may be outstanding on a
// stream at a time (the callers queue their writes). Handlers of one stream never run at the same time as each
// other (one I/O thread).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace Platform {

namespace detail {
struct TcpStreamState;
struct TcpListenerState;
} // namespace detail

class TcpStream {
public:
    using ConnectHandler = std::function<void(const std::error_code&)>;
    using TransferHandler = std::function<void(const std::error_code&, std::size_t bytes)>;

    TcpStream();
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Connects to (ip, port); `ip` must be a numeric IPv4 address, else std::system_error is thrown here.
    void AsyncConnect(const std::string& ip, int port, ConnectHandler handler);
    // Reads what has arrived, at most into.size() bytes (at least 1 unless `into` is empty). `into` must stay alive
    // until the handler ran.
    void AsyncReadSome(std::span<std::uint8_t> into, TransferHandler handler);
    // Writes all of `bytes` (owned by the stream until the handler ran).
    void AsyncWrite(std::vector<std::uint8_t> bytes, TransferHandler handler);
    // Sends each write at once instead of holding a small one back until the peer acknowledges the last
    // (TCP_NODELAY), for request-answer protocols whose frames go out one after another. Ignored on a closed stream.
    void SetNoDelay(bool on);
    // Closes the socket; idempotent. Pending operations complete with an error.
    void Close();
    bool IsOpen() const;
    // The peer's numeric address of an accepted stream ("127.0.0.1"), empty for any other.
    const std::string& RemoteAddress() const;

private:
    friend class TcpListener;
    std::shared_ptr<detail::TcpStreamState> m_state;
};

class TcpListener {
public:
    using AcceptHandler = std::function<void(const std::error_code&, std::shared_ptr<TcpStream>)>;

    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds (ip, port) (port 0: one the OS chooses) and listens; std::system_error on failure.
    void Listen(const std::string& ip, int port, int backlog);
    int LocalPort() const;
    // Accepts one connection.
    void AsyncAccept(AcceptHandler handler);
    void Close();

private:
    std::shared_ptr<detail::TcpListenerState> m_state;
};

} // namespace Platform
