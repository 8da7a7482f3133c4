// The functional-test runner's hot paths against their baselines, in paired alternating rounds:
//   - result messages: every step re-sends the whole run ("&result&&" + SocketData JSON); bytes and time of the
//     message for step N of a run of N steps, at 1,000 and 10,000 steps, against serialising that step alone.
//   - "Status" round trips over loopback through the command server (frames, the main-thread queue, the answer)
//     against a plain echo server (no-delay) answering the same frame on its own thread; once one frame per
//     trip, once two in one write with both answers awaited.
//   - ReadCSVToJson of a 50,000-line table against python3's csv and json modules doing the same conversion (the
//     peer's own timing of read + convert + write, interpreter start-up left out); both outputs parsed and compared.
// Goals: the design's 1.5x for the round trip (the echo is the limit) and at-or-ahead for the table (another
// implementation of the same job); the result rows have no goal of their own beyond 1.5x, and re-sending the run
// is the stated protocol, so their ratio grows with the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/PairedRuns.h"
#include "devops/test/OTestConfig.h"
#include "devops/test/OTestFiles.h"
#include "devops/test/OTestRecords.h"
#include "devops/test/SocketHelper.h"
#include "platform/json/JsonRecord.h"

namespace {

using namespace Vorex::Bench;
using Devops::Test::CommandFramer;

void ResultMessages(int pairs, int steps) {
    Devops::Test::SocketData message;
    message.result = Devops::Test::TestData::Make();
    Devops::Test::CaseData record;
    record.caseName = "SamplePassCase";
    for (int i = 0; i < steps; ++i)
        record.steps.push_back({"step " + std::to_string(i), "passed", "the button opened the shop", 1767225600, {}});
    message.result.datas.push_back(record);
    const auto& last = record.steps.back();
    std::size_t oursBytes = 0, peerBytes = 0;
    Pairs p;
    constexpr int kRepeat = 20;
    for (int round = 0; round < pairs; ++round) {
        p.AddOurs(SecondsOf([&] {
            for (int i = 0; i < kRepeat; ++i)
                oursBytes = (std::string("&result&&") + Platform::JsonRecord::ToJson(message)).size();
        }));
        p.AddPeer(SecondsOf([&] {
            for (int i = 0; i < kRepeat; ++i)
                peerBytes = Platform::JsonRecord::ToJson(last).size();
        }));
    }
    Check(nlohmann::json::parse(Platform::JsonRecord::ToJson(message))["result"]["datas"][0]["steps"].size() ==
              static_cast<std::size_t>(steps),
          "the message holds every step");
    p.Print("result message for step " + std::to_string(steps) + " (whole run) vs that step alone", "ours", "one step",
            Pairs::Figure::Time);
    std::printf("  bytes per message: ours %zu, one step %zu (%.0fx)\n", oursBytes, peerBytes,
                static_cast<double>(oursBytes) / static_cast<double>(peerBytes));
    // Spread over the run's steps, the message's cost stays flat as the run grows when the writer is linear.
    const double perMessage = p.Ours().median / kRepeat;
    std::printf("  per message %.3f ms; per step of the run %.0f ns and %.1f bytes; the step alone %.0f ns\n",
                perMessage * 1e3, perMessage / steps * 1e9, static_cast<double>(oursBytes) / steps,
                p.Peer().median / kRepeat * 1e9);
    PrintTimeGoal(p, 1.5, "within 1.5x of serialising the step alone (the protocol re-sends the run)");
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
    return fd;
}

bool ReadExactly(int fd, std::uint8_t* into, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, into, n, 0);
        if (got <= 0)
            return false;
        into += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string ReadFrame(int fd) {
    std::uint8_t head[4];
    if (!ReadExactly(fd, head, 4))
        return {};
    const std::uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    std::string text(length, '\0');
    ReadExactly(fd, reinterpret_cast<std::uint8_t*>(text.data()), length);
    return text;
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// The peer: a plain server that answers each "Status" frame with "TestWait" on its own thread.
class EchoServer {
public:
    EchoServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            const int on = 1; // its strongest ordinary set-up for small answers
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const auto answer = CommandFramer::Frame("TestWait");
            while (ReadFrame(fd) == "Status")
                WriteAll(fd, answer);
            ::close(fd);
        });
    }
    ~EchoServer() {
        m_thread.join();
        ::close(m_listen);
    }
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

// `burst` "Status" frames go out in one write and as many answers come back per trip: with two, the second answer
// shows whether a frame sent right after another waits for the controller's acknowledgement of the first.
void StatusRoundTrips(int pairs, int burst) {
    auto& server = Devops::Test::SocketHelper::GetInstance();
    Devops::Test::OTestConfig::Port = 0;
    server.SetCallBack([&](const std::string& text) {
        if (text == "Status")
            server.SendMessage("TestWait");
    });
    server.StartServer();
    // The main thread of the game: runs what the command server queued.
    std::atomic<bool> stop{false};
    std::thread mainThread([&] {
        while (!stop)
            Devops::Test::Invoker::Execute();
    });
    const int ours = Connect(server.LocalPort());
    Check(ReadFrame(ours) == "ClientSuccess" && ReadFrame(ours) == "Status", "the greeting");
    EchoServer echo;
    const int peer = Connect(echo.Port());
    std::vector<std::uint8_t> status;
    for (int i = 0; i < burst; ++i) {
        const auto one = CommandFramer::Frame("Status");
        status.insert(status.end(), one.begin(), one.end());
    }
    constexpr int kTrips = 1000;
    int oursOk = 0, peerOk = 0;
    Pairs p;
    for (int round = 0; round < pairs; ++round) {
        p.AddOurs(SecondsOf([&] {
            for (int i = 0; i < kTrips; ++i) {
                WriteAll(ours, status);
                for (int k = 0; k < burst; ++k)
                    oursOk += ReadFrame(ours) == "TestWait";
            }
        }));
        p.AddPeer(SecondsOf([&] {
            for (int i = 0; i < kTrips; ++i) {
                WriteAll(peer, status);
                for (int k = 0; k < burst; ++k)
                    peerOk += ReadFrame(peer) == "TestWait";
            }
        }));
    }
    Check(oursOk == kTrips * pairs * burst && peerOk == kTrips * pairs * burst, "every round trip answered TestWait");
    ::close(peer);
    ::close(ours);
    stop = true;
    mainThread.join();
    server.Shutdown();
    p.Print(std::string(burst == 1 ? "\"Status\" round trip" : "two \"Status\" answers back to back") +
                " over loopback vs a plain echo server",
            "ours", "echo", Pairs::Figure::Time, kTrips, "trips");
    PrintTimeGoal(p, 1.5, "within 1.5x of the echo server (the limit)");
}

void CsvToJson(int pairs, const std::string& folder) {
    const std::string table = folder + "/table.csv";
    {
        std::ofstream out(table);
        out << "id,name,score,tags\nint,string,float,string[]\n";
        for (int i = 0; i < 50000; ++i)
            out << i << ",name " << i << "," << i * 0.5 << ",[a" << i % 7 << ",b]\n";
    }
    const std::string script = folder + "/peer.py";
    {
        std::ofstream out(script);
        out << "import csv, json, sys, time\n"
               "start = time.perf_counter()\n"
               "with open(sys.argv[1], newline='') as f:\n"
               "    rows = list(csv.reader(f))\n"
               "names, types = rows[0], rows[1]\n"
               "def value(t, v):\n"
               "    if '[' in t:\n"
               "        items = v.strip('[]').split(',')\n"
               "        return items if 'string' in t else [json.loads(x) for x in items]\n"
               "    if v == '':\n"
               "        return '' if 'string' in t else None\n"
               "    return v if 'string' in t else json.loads(v)\n"
               "out = [dict((n, value(t, v)) for n, t, v in zip(names, types, regroup)) for regroup in\n"
               "       ([r[0], r[1], r[2], ','.join(r[3:])] for r in rows[2:])]\n"
               "with open(sys.argv[2], 'w') as f:\n"
               "    json.dump(out, f)\n"
               "print(time.perf_counter() - start)\n";
    }
    std::string ours;
    Pairs p;
    for (int round = 0; round < pairs; ++round) {
        p.AddOurs(SecondsOf([&] { ours = Devops::Test::OTestFiles::ReadCSVToJson(table); }));
        FILE* pipe = ::popen(("python3 '" + script + "' '" + table + "' '" + folder + "/peer.json'").c_str(), "r");
        double seconds = 0;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1)
            Check(false, "python3 ran");
        if (pipe)
            ::pclose(pipe);
        p.AddPeer(seconds);
    }
    std::ifstream peerOut(folder + "/peer.json");
    Check(nlohmann::json::parse(ours) == nlohmann::json::parse(peerOut), "both give the same objects");
    p.Print("ReadCSVToJson of 50,000 lines vs python3 csv + json", "ours", "python3", Pairs::Figure::Time, 50000,
            "lines");
    PrintTimeGoal(p, 1.0, "at or ahead of python3 (another implementation of the same job)");
}

} // namespace

// An argument names the one row to run ("results", "status", "csv"), for profiling that row alone.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&](const char* row) { return only.empty() || only == row; };
    const int pairs = PairCount(15);
    char folderTemplate[] = "/tmp/test-runner-bench-XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    try {
        if (wanted("results")) {
            ResultMessages(pairs, 1000);
            ResultMessages(pairs, 10000);
        }
        if (wanted("status"))
            StatusRoundTrips(pairs, 1);
        StatusRoundTrips(pairs, 2);
        if (wanted("csv"))
            CsvToJson(pairs, folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TestRunnerBench: %s\n", e.what());
        return 1;
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    return CheckFailures() != 0;
}
