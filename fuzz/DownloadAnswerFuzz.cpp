// Feeds HTTP answers to the native downloader: a one-shot server on 127.0.0.1 answers every request with the
// input bytes as they are (status line, headers and body) and closes the connection. Each input runs one download
// of two ranges of a remote file (asked for in one multi-range request) through the C interface, so the answer
// passes the header reader, the Content-Range and multipart/byteranges parsers and the placing of bytes at their
// offsets. Invariants: the download ends (the finish callback comes), and when it reports success each
// destination holds as many bytes as its range.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/httpdownloader/VorexHttpDownloader.h"

namespace {

constexpr std::int64_t kRangeSize = 100;

// Answers each connection with the current answer, once, and closes it.
class OneShotServer {
public:
    OneShotServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            Vorex::Fuzz::Violated("the answer server cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    int Port() const { return m_port; }
    void SetAnswer(std::string answer) {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }

private:
    void Serve() {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ReadRequest(client);
            std::string answer;
            {
                std::lock_guard lock(m_mutex);
                answer = m_answer;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    // Reads the request head, so that closing leaves nothing unread (which would reset the connection).
    static void ReadRequest(int client) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_answer; // under m_mutex
    std::thread m_thread; // serves for the life of the process
};

struct Finished {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;    // under mutex
    bool success = false; // under mutex
};

Finished& TheFinish() {
    static auto* finished = new Finished(); // the library's threads may report during exit
    return *finished;
}

void OnFinish(std::int32_t, std::int32_t success, std::int32_t) {
    Finished& f = TheFinish();
    std::lock_guard lock(f.mutex);
    f.done = true;
    f.success = success != 0;
    f.changed.notify_all();
}

OneShotServer& TheServer() {
    static auto* server = new OneShotServer();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheServer();
    RegistFinishCallback(&OnFinish);
    // Every answer comes at once and the connection closes, so only a hung download would wait this long.
    VorexHttpDownloaderSetTimeouts(5000, 5000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = Vorex::Fuzz::ScratchFolder() + "/downloads";
    Vorex::Fuzz::FreshFolder(folder);
    TheServer().SetAnswer(std::string(reinterpret_cast<const char*>(data), size));
    // What the last answer taught about the server (no multi-range support) must not carry over.
    VorexHttpDownloaderForgetServers();
    {
        std::lock_guard lock(TheFinish().mutex);
        TheFinish().done = false;
    }

    const std::string url = "http://127.0.0.1:" + std::to_string(TheServer().Port()) + "/file.bin";
    const char* urls[] = {url.c_str()};
    const std::int32_t handle = GenerateDownloader(urls, 1, 1, 0, nullptr, nullptr);
    SetOverrideRetryCountLimit(handle, 1);
    const std::string first = folder + "/first.bin";
    const std::string second = folder + "/second.bin";
    const char* firstParts[] = {first.c_str()};
    const char* secondParts[] = {second.c_str()};
    AddSplitInfo(handle, firstParts, 1, 0, kRangeSize - 1, nullptr, 0, -1);
    AddSplitInfo(handle, secondParts, 1, 2 * kRangeSize, 3 * kRangeSize - 1, nullptr, 0, -1);
    StartDownload(handle);

    bool success = false;
    {
        Finished& f = TheFinish();
        std::unique_lock lock(f.mutex);
        if (!f.changed.wait_for(lock, std::chrono::seconds(20), [&] { return f.done; }))
            Vorex::Fuzz::Violated("the download never finished");
        success = f.success;
    }
    DeleteDownloader(handle);
    if (success)
        for (const std::string& dest : {first, second})
            Vorex::Fuzz::Check(std::filesystem::file_size(dest) == static_cast<std::uintmax_t>(kRangeSize),
                               "a successful download left " + dest + " with another size than its range");
    return 0;
}
