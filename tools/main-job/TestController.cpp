/*
 * Drives a remote test run from a single background thread: it polls a callback for a port,
 * connects over loopback, and answers each incoming frame until a finish message, a closed
 * connection or a stop request ends the loop. Every frame, in either direction, is a four-byte
 * little-endian length followed by that many bytes of text. One atomic stop flag is shared with
 * the owner's thread; the receive loop and the port wait both check it, so the owner can join
 * within a short time.
 */
#include "tools/main-job/TestController.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "client/app/ClientRun.h"

namespace Vorex::Tools {
namespace {

using Vorex::Client::PrintLine;

// A received text must begin with one of these. Matching one doesn't mean it gets handled:
// "Image&&", "DATAFPS$" and "$ProfilerData$:" pass the check and are then dropped without a line.
constexpr const char* kPrefixes[] = {"ClientSuccess", "Status",    "TestStart", "TestWait",   "TestFinish",
                                     "DATAFPS$",      "&result&&", "Image&&",   "$TestTag$:", "$ProfilerData$:"};

// Owns one blocking socket and the bytes received but not yet consumed, since a read may end
// mid-frame or hold several frames.
class Connection {
public:
    explicit Connection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The descriptor is kept even when connect fails, so the destructor still closes it; check
        // Open before using the connection.
        m_open = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open() const { return m_open; }
    void Send(const std::string& text) {
        std::string frame(4, '\0');
        const auto length = static_cast<std::uint32_t>(text.size());
        // Lowest byte first: "Status" has 6 characters, so it goes out as 06 00 00 00 and then the
        // text, 10 bytes in all.
        for (int i = 0; i < 4; ++i)
            frame[i] = static_cast<char>(length >> (8 * i));
        frame += text;
        std::size_t done = 0;
        while (done < frame.size()) {
            // send may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the process.
            const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    // The next frame, or none once the runner closed or `stop` was set.
    std::optional<std::string> Next(const std::atomic<bool>& stop) {
        for (;;) {
            if (m_buffer.size() >= 4) {
                // The casts to unsigned keep bytes from 0x80 up from sign-extending into the
                // higher ones, and the top byte is widened first so that its shift can't reach an
                // int's sign bit.
                const std::size_t length = static_cast<std::uint8_t>(m_buffer[0]) |
                                           static_cast<std::uint8_t>(m_buffer[1]) << 8 |
                                           static_cast<std::uint8_t>(m_buffer[2]) << 16 |
                                           static_cast<std::size_t>(static_cast<std::uint8_t>(m_buffer[3])) << 24;
                // A complete frame is returned before the socket is touched, so several frames
                // from one read come out one per call. With 7 bytes held and a length of 6, 10 are
                // needed and reading goes on.
                if (m_buffer.size() >= 4 + length) {
                    std::string text = m_buffer.substr(4, length);
                    m_buffer.erase(0, 4 + length);
                    return text;
                }
            }
            pollfd p{m_fd, POLLIN, 0};
            if (stop)
                return std::nullopt;
            // The 100 ms limit is what lets a quiet connection notice the stop flag; a timeout
            // goes round the loop again.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_open = false;
    std::string m_buffer;
};

bool Known(const std::string& text) {
    for (const char* prefix : kPrefixes)
        if (text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

TestController::TestController(std::function<int()> port, std::vector<std::string> cases, int caseTime,
                               std::string resultsFile)
    : m_port(std::move(port)), m_cases(std::move(cases)), m_caseTime(caseTime), m_resultsFile(std::move(resultsFile)) {}

TestController::~TestController() {
    Stop();
}

void TestController::Start() {
    // The thread uses this object's members, so the object must outlive it; the destructor ensures
    // that by joining. Don't call this while an earlier thread is unjoined: assigning over it
    // would terminate the process.
    m_thread = std::thread([this] { Run(); });
}

void TestController::Stop() {
    // Set before the join, or Run might never return. The joinable check makes a repeated call
    // harmless, including the destructor's after an explicit Stop, and covers a controller that
    // was never started.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::string TestController::StartCommand(const std::vector<std::string>& cases, int caseTime) {
    // ordered_json keeps the keys in the order written here. One case gives a caseList of
    // [{"Type":"SamplePassCase","CaseParam0":"main-job"}].
    nlohmann::ordered_json list{{"planName", "main-job"}, {"buildRunId", "1"},
                                {"jobId", "main-job"},    {"versionId", "v2"},
                                {"caseTime", caseTime},   {"caseList", nlohmann::json::array()}};
    for (const auto& name : cases)
        list["caseList"].push_back({{"Type", name}, {"CaseParam0", "main-job"}});
    return "vexa_Start$" + list.dump();
}

void TestController::Run() {
    int port = 0;
    // The callback runs on this thread, about every 20 ms, until it gives a port other than 0.
    while (!m_stop && (port = m_port()) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (m_stop)
        return;
    Connection connection(port);
    if (!connection.Open()) {
        PrintLine("test controller: could not connect to the command server on 127.0.0.1:" + std::to_string(port));
        return;
    }
    PrintLine("test controller: connected to the command server on 127.0.0.1:" + std::to_string(port));
    std::set<std::string> printed; // steps already shown: every result message carries the whole run
    bool asked = false;
    nlohmann::json last = nlohmann::json::object(); // the last result: its counts are the run's
    while (auto text = connection.Next(m_stop)) {
        if (!Known(*text)) {
            PrintLine("test controller: unexpected message '" + text->substr(0, 80) + "'");
            continue;
        }
        if (*text == "ClientSuccess")
            continue;
        // Answered only once; a later "Status" matches no branch below and is ignored, so the two
        // sides can't keep echoing it.
        if (*text == "Status" && !asked) { // the runner asks to be asked
            asked = true;
            connection.Send("Status");
            continue;
        }
        if (*text == "TestWait") {
            PrintLine("test controller: status TestWait; starting " + std::to_string(m_cases.size()) + " cases");
            connection.Send(StartCommand(m_cases, m_caseTime));
        } else if (*text == "TestStart") {
            PrintLine("test controller: status TestStart");
        } else if (text->rfind("&result&&", 0) == 0) {
            // Written before parsing, so text that isn't valid JSON is kept too. Append mode
            // leaves lines from earlier runs in place; 9 is the length of "&result&&".
            if (!m_resultsFile.empty())
                std::ofstream(m_resultsFile, std::ios::app) << text->substr(9) << "\n";
            // With exceptions turned off, bad input gives a discarded value, so one malformed
            // message is reported and the loop carries on.
            const auto result = nlohmann::json::parse(text->substr(9), nullptr, false);
            if (result.is_discarded()) {
                PrintLine("test controller: a result that is not JSON");
                continue;
            }
            const auto& data = result["result"];
            for (const auto& record : data["datas"]) {
                int index = 0;
                for (const auto& step : record["steps"]) {
                    // The index restarts for each record and advances even for steps already
                    // shown, so a step keeps its key across messages. If a second message repeats
                    // SamplePassCase#0 and adds SamplePassCase#1, only the latter is printed.
                    const std::string key = record["caseName"].get<std::string>() + "#" + std::to_string(index++);
                    if (!printed.insert(key).second)
                        continue;
                    PrintLine("test controller: step " + record["caseName"].get<std::string>() + " '" +
                              step["name"].get<std::string>() + "' " + step["result"].get<std::string>());
                }
            }
            last = data;
        } else if (text->rfind("$TestTag$:", 0) == 0) {
            PrintLine("test controller: tag '" + text->substr(10) + "'");
        } else if (*text == "TestFinish") {
            // With no result received, last is still the empty object and each count falls back to
            // 0.
            PrintLine("test controller: finished: total " + std::to_string(last.value("totalCaseCount", 0)) +
                      ", passed " + std::to_string(last.value("passedCaseCount", 0)) + ", failed " +
                      std::to_string(last.value("failedCaseCount", 0)) + ", error " +
                      std::to_string(last.value("errorCaseCount", 0)));
            return;
        }
    }
    PrintLine("test controller: the connection ended before the run finished");
}

} // namespace Vorex::Tools
