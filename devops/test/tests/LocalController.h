// devops/test/tests/LocalController.h
//
// A local controller for the runner's tests: a real TCP client on 127.0.0.1 that sends length-framed commands and
// reads the runner's frames, stepping the engine (through `pump`) while it waits, with a generous deadline.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Devops::Testing {

class LocalController {
public:
    LocalController(int port, std::function<void()> pump) : m_pump(std::move(pump)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LocalController() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LocalController(const LocalController&) = delete;
    LocalController& operator=(const LocalController&) = delete;
    bool Connected() const { return m_connected; }

    void SendRaw(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    static std::vector<std::uint8_t> Frame(const std::string& text, std::int32_t length) {
        std::vector<std::uint8_t> bytes(4);
        const auto value = static_cast<std::uint32_t>(length);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }
    void Send(const std::string& text) { SendRaw(Frame(text, static_cast<std::int32_t>(text.size()))); }

    // The next frame's text; none when the runner closed the connection or nothing came before the deadline.
    std::optional<std::string> Next() {
        while (m_buffer.size() < 4 || m_buffer.size() < 4 + Length()) {
            if (m_closed || !Fill())
                return std::nullopt;
        }
        const std::size_t length = Length();
        std::string text(m_buffer.begin() + 4, m_buffer.begin() + 4 + static_cast<std::ptrdiff_t>(length));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + static_cast<std::ptrdiff_t>(length));
        return text;
    }
    // Frames until one starts with `prefix` (that one returned), skipping others into `skipped`.
    std::optional<std::string> NextWith(const std::string& prefix, std::vector<std::string>* skipped = nullptr) {
        while (auto text = Next()) {
            if (text->rfind(prefix, 0) == 0)
                return text;
            if (skipped)
                skipped->push_back(*text);
        }
        return std::nullopt;
    }
    // True once the runner has closed the connection (reading ends), within the deadline.
    bool WaitClosed() {
        while (!m_closed)
            if (!Fill())
                return m_closed;
        return true;
    }

private:
    std::size_t Length() const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(m_buffer[0]) | m_buffer[1] << 8 | m_buffer[2] << 16 |
                                        static_cast<std::uint32_t>(m_buffer[3]) << 24);
    }
    bool Fill() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                std::uint8_t chunk[65536];
                const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    m_closed = true;
                    return false;
                }
                m_buffer.insert(m_buffer.end(), chunk, chunk + n);
                return true;
            }
            if (m_pump)
                m_pump();
        }
        return false;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    std::vector<std::uint8_t> m_buffer;
    std::function<void()> m_pump;
};

} // namespace Devops::Testing
