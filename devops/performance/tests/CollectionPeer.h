// devops/performance/tests/CollectionPeer.h
//
// A collection-server peer for the transport and profiler tests: a plain blocking socket on 127.0.0.1 (port
// chosen by the OS) that accepts one connection at a time, keeps every byte it receives, and on demand sends bytes
// (a frame in pieces), stalls (simply by not reading or answering) or closes the connection. Also a plain client
// for the server-role tests. Frames() splits what arrived into (id, body) by the 8-byte heads.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Devops::Testing {

// One message as it arrived. The body excludes the 8-byte head, so code that needs the id in front
// again has to rebuild it.
struct Frame {
    std::int32_t id = 0;
    std::vector<std::uint8_t> body;
};

// Both numbers go out low byte first. Casting to unsigned keeps the shifts well defined for
// negative input: Head(-1, 0) gives four 0xFF bytes and then four zeros. The length is written
// unchecked, so a test can build a bad one on purpose.
inline std::vector<std::uint8_t> Head(std::int32_t length, std::int32_t id) {
    std::vector<std::uint8_t> head(8);
    for (int i = 0; i < 4; ++i) {
        head[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
        head[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(id) >> (8 * i));
    }
    return head;
}

// Reverses Head for one number. The caller must make sure that four bytes exist from `at` on.
// Widening before the shift keeps the top byte out of a signed int's sign bit.
inline std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                     std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
}

// Whole frames of `bytes` (a trailing partial frame is left out).
inline std::vector<Frame> SplitFrames(const std::vector<std::uint8_t>& bytes) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    // Written as an addition, because size() - 8 would wrap around for fewer than 8 bytes.
    while (at + 8 <= bytes.size()) {
        const auto length = static_cast<std::size_t>(Int32At(bytes, at));
        // Stops at a body that has not fully arrived. With 21 bytes, a frame of length 4 takes 12;
        // a second head of length 5 would need 12 + 8 + 5 = 25, so one frame is returned.
        if (at + 8 + length > bytes.size())
            break;
        frames.push_back({Int32At(bytes, at + 4), {bytes.begin() + at + 8, bytes.begin() + at + 8 + length}});
        at += 8 + length;
    }
    return frames;
}

// Two threads meet here: the test calls the public methods while m_thread accepts and receives in
// Run. m_mutex guards the connection state and the received bytes, and m_changed wakes the waiting
// calls after a change.
class CollectionPeer {
public:
    CollectionPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 in the zeroed address, which lets the OS choose one; getsockname then
        // reads the choice back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, since Run uses the listening socket at once.
        m_thread = std::thread([this] { Run(); });
    }
    ~CollectionPeer() {
        {
            // The flag is set before the sockets are shut down, so a connection accepted meanwhile
            // is turned away in Run. The listening socket is closed after the join, when Run can
            // no longer be using its descriptor.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        ::shutdown(m_listen, SHUT_RDWR);
        CloseConnection();
        m_thread.join();
        ::close(m_listen);
    }

    int Port() const { return m_port; }

    // Counts connections since construction, not open ones, so a second connect is awaited with 2.
    // Gives up with false after 20 seconds.
    bool WaitForConnection(int count = 1) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_connections >= count; });
    }
    // Waits until at least `count` bytes arrived on the current connection.
    bool WaitForBytes(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_bytes.size() >= count; });
    }
    // Splits the whole buffer again on each wake-up; the count covers the current connection from
    // its start.
    bool WaitForFrames(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return SplitFrames(m_bytes).size() >= count; });
    }
    // Waits until the client closed its side.
    bool WaitForPeerClose() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_peerClosed; });
    }
    std::vector<std::uint8_t> Bytes() {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::vector<Frame> Frames() { return SplitFrames(Bytes()); }
    int Connections() {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }

    // Without a connection the descriptor is -1 and the bytes are dropped silently. The lock is
    // released before sending, because a blocked send would otherwise keep Run from storing what
    // it receives.
    void Send(const std::vector<std::uint8_t>& bytes) {
        int fd;
        {
            std::lock_guard lock(m_mutex);
            fd = m_client;
        }
        std::size_t sent = 0;
        while (fd >= 0 && sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test process.
            const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Shuts the socket down without closing it: recv in Run then returns, and Run closes the
    // descriptor itself.
    void CloseConnection() {
        std::lock_guard lock(m_mutex);
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
    }

private:
    void Run() {
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            {
                std::lock_guard lock(m_mutex);
                // By now the destructor's CloseConnection may have run and found no client, so
                // receiving here could block and the join would hang.
                if (m_stopping) {
                    ::close(fd);
                    return;
                }
                // Reset under one lock, so a waiter cannot see the new connection count together
                // with the previous connection's bytes.
                m_client = fd;
                m_bytes.clear();
                m_peerClosed = false;
                ++m_connections;
                m_changed.notify_all();
            }
            std::uint8_t buffer[65536];
            for (;;) {
                const auto n = ::recv(fd, buffer, sizeof buffer, 0);
                std::lock_guard lock(m_mutex);
                if (n <= 0) {
                    m_peerClosed = true;
                    m_client = -1;
                    ::close(fd);
                    m_changed.notify_all();
                    break;
                }
                m_bytes.insert(m_bytes.end(), buffer, buffer + n);
                m_changed.notify_all();
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_client = -1;
    int m_connections = 0;
    bool m_peerClosed = false;
    bool m_stopping = false;
    // Stays readable after the connection ends, until the next one is accepted.
    std::vector<std::uint8_t> m_bytes;
};

// A plain blocking client of a listening transport.
class PlainClient {
public:
    explicit PlainClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PlainClient() { Close(); }
    void Send(const std::vector<std::uint8_t>& bytes) { (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Resetting m_fd makes a second call harmless, which the destructor relies on after an
    // explicit Close.
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool connected = false;

private:
    int m_fd = -1;
};

} // namespace Devops::Testing
