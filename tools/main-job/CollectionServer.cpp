/*
 * Records what a profiler sends over a loopback socket and counts its messages. Start creates the
 * file and the listener, then a thread in Run takes one connection at a time and hands it to
 * Receive, which appends the raw bytes to the file and tallies whole frames. The mutex guards the
 * tally, the current connection and the stop flag, which Stop and the counting methods share with
 * that thread.
 */
#include "tools/main-job/CollectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace Vorex::Tools {
namespace {

// The caller makes sure four bytes are there. Each is widened before its shift, so a high last
// byte cannot overflow a signed int. Bytes 1, 2, 0, 0 give 1 + 512 = 513.
std::uint32_t Uint32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

} // namespace

CollectionServer::CollectionServer(std::string bytesFile) : m_bytesFile(std::move(bytesFile)) {}

CollectionServer::~CollectionServer() {
    Stop();
}

bool CollectionServer::Start() {
    // The file exists, empty, from the start: a run whose profiler never connected shows an empty file.
    std::FILE* file = std::fopen(m_bytesFile.c_str(), "wb");
    if (!file)
        return false;
    std::fclose(file);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, so the system picks one at bind and getsockname reads it back.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CollectionServer::Stop() {
    // Makes a repeated Stop, or one without a successful Start, do nothing, so the destructor can
    // call it regardless.
    if (!m_thread.joinable())
        return;
    {
        // A peer that closed already has its last bytes read first; one still open is cut off.
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        // Returns at once when no connection is open.
        m_ended.wait_for(lock, std::chrono::seconds(5), [&] { return m_client < 0; });
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
    }
    ::shutdown(m_listen, SHUT_RDWR); // wakes the accept
    // The lock is already released here; Run needs it to finish, so joining under it would
    // deadlock.
    m_thread.join();
    ::close(m_listen);
    m_listen = -1;
}

void CollectionServer::Run() {
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            // A connection accepted once stopping has begun is closed unread.
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_client = fd;
        }
        Receive(fd);
        std::lock_guard lock(m_mutex);
        // Cleared under the same lock as the close, so Stop cannot shut down a descriptor number
        // that is already closed.
        m_client = -1;
        ::close(fd);
        m_ended.notify_all();
    }
}

void CollectionServer::Receive(int fd) {
    std::FILE* file = std::fopen(m_bytesFile.c_str(), "ab");
    std::vector<std::uint8_t> pending; // the bytes after the last whole frame
    std::uint8_t buffer[65536];
    for (;;) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (file) {
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), file);
            std::fflush(file);
        }
        pending.insert(pending.end(), buffer, buffer + n);
        std::size_t at = 0;
        std::lock_guard lock(m_mutex);
        // With 20 bytes pending and a first body of 4, one frame of 12 is counted. The other 8 are
        // a bare head, kept until its body arrives.
        while (at + 8 <= pending.size()) {
            const std::size_t size = Uint32At(pending, at);
            if (pending.size() - at - 8 < size)
                break;
            ++m_counts[static_cast<std::int32_t>(Uint32At(pending, at + 4))];
            at += 8 + size;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (file)
        std::fclose(file);
}

std::map<std::int32_t, int> CollectionServer::Counts() {
    std::lock_guard lock(m_mutex);
    return m_counts;
}

std::string CollectionServer::CountsLine() {
    auto counts = Counts();
    std::string line = "devops: frames received:";
    const std::pair<const char*, std::int32_t> named[] = {
        {"system", kSystemId}, {"heartbeat", kHeartBeatId}, {"memory", kMemoryId}, {"screenshot", kScreenshotId}};
    for (const auto& [name, id] : named) {
        line += std::string(id == kSystemId ? " " : ", ") + name + " " + std::to_string(counts[id]);
        // Named ids are removed from this copy, so what remains is summed as "other".
        counts.erase(id);
    }
    int other = 0;
    for (const auto& [id, count] : counts)
        other += count;
    return line + ", other " + std::to_string(other);
}

} // namespace Vorex::Tools
