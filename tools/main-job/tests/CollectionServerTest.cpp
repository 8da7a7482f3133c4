// The main job's collection server over real loopback connections: the bytes kept as received across connections,
// frames split anywhere counted whole, a trailing partial frame left out, and a file that cannot be made refused.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/TempFolder.h"
#include "tools/main-job/CollectionServer.h"

namespace Vorex::Tools {
namespace {

std::vector<std::uint8_t> Frame(std::int32_t id, std::size_t bodySize) {
    std::vector<std::uint8_t> frame(8 + bodySize, 0x5a);
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<std::uint8_t>(bodySize >> (8 * i));
        frame[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(id) >> (8 * i));
    }
    return frame;
}

// Sends `bytes` in pieces of `piece` bytes over one connection, then closes it.
void SendOver(int port, const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        ASSERT_GT(::send(fd, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL), 0);
    ::close(fd);
}

TEST(CollectionServer, KeepsTheBytesAsReceivedAndCountsWholeFramesByType) {
    Vorex::Testing::TempFolder folder;
    const std::string file = folder.Path() + "/frames.bin";
    CollectionServer server(file);
    ASSERT_TRUE(server.Start());
    std::vector<std::uint8_t> first;
    for (const auto& frame : {Frame(CollectionServer::kSystemId, 300), Frame(CollectionServer::kHeartBeatId, 13),
                              Frame(CollectionServer::kMemoryId, 16), Frame(CollectionServer::kHeartBeatId, 13),
                              Frame(12, 0), Frame(CollectionServer::kScreenshotId, 70000)})
        first.insert(first.end(), frame.begin(), frame.end());
    SendOver(server.Port(), first, 5); // heads split across reads
    // A second connection: one memory frame, then a frame cut off by the close.
    auto second = Frame(CollectionServer::kMemoryId, 16);
    const auto cut = Frame(CollectionServer::kMemoryId, 16);
    second.insert(second.end(), cut.begin(), cut.begin() + 12);
    SendOver(server.Port(), second, 4096);
    auto sent = first;
    sent.insert(sent.end(), second.begin(), second.end());
    // The second connection waits in the backlog until the first is read to its end: done once every byte is kept.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code ec;
    while (std::filesystem::file_size(file, ec) < sent.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Stop();

    EXPECT_EQ("devops: frames received: system 1, heartbeat 2, memory 2, screenshot 1, other 1", server.CountsLine());
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(sent, kept);
}

TEST(CollectionServer, RefusesAFileThatCannotBeMade) {
    Vorex::Testing::TempFolder folder;
    CollectionServer server(folder.Path() + "/missing/frames.bin");
    EXPECT_FALSE(server.Start());
    EXPECT_EQ("devops: frames received: system 0, heartbeat 0, memory 0, screenshot 0, other 0", server.CountsLine());
}

} // namespace
} // namespace Vorex::Tools
