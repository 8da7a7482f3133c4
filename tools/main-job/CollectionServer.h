// tools/main-job/CollectionServer.h
//
// CollectionServer — the main job's performance-collection server for a development run: it listens on loopback
// (127.0.0.1, a port the OS chooses), accepts the profiler's connections one after another, and appends every byte
// it receives, as received, to one file. The frames (an 8-byte head: the body's length, then the message id, both
// 32-bit little-endian) are counted by message id per connection; a partial frame left when a connection ends is
// not counted. Start fails (false) when the file cannot be made or the socket cannot listen. Stop lets a peer that
// has closed be read to its end (waiting a few seconds at most for one that has not), ends the connection and the
// listener and waits for the server's thread; it is also done by the destructor.
// Threads: Start, Stop and the counts from one thread; the server's own thread reads and writes the file.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vorex::Tools {

class CollectionServer {
public:
    // The profiler's message ids (the devops transport's wire values) the counts line names.
    static constexpr std::int32_t kSystemId = 1;
    static constexpr std::int32_t kHeartBeatId = 7;
    static constexpr std::int32_t kMemoryId = 8;
    static constexpr std::int32_t kScreenshotId = 13;

    explicit CollectionServer(std::string bytesFile);
    ~CollectionServer();
    CollectionServer(const CollectionServer&) = delete;
    CollectionServer& operator=(const CollectionServer&) = delete;

    bool Start();
    void Stop();
    int Port() const { return m_port; }
    const std::string& BytesFile() const { return m_bytesFile; }

    // Whole frames received so far, by message id.
    std::map<std::int32_t, int> Counts();
    // "devops: frames received: system S, heartbeat H, memory M, screenshot P, other O".
    std::string CountsLine();

private:
    void Run();
    void Receive(int fd);

    std::string m_bytesFile;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;      // a connection ended
    int m_client = -1;                    // under m_mutex
    bool m_stopping = false;              // under m_mutex
    std::map<std::int32_t, int> m_counts; // under m_mutex
};

} // namespace Vorex::Tools
