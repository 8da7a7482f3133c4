// tools/main-job/TestController.h
//
// TestController — the main job's local controller of the functional-test runner: on a thread of its own it waits
// for the development run's command server (loopback, the port the runner reports), connects as a plain TCP
// client, asks "Status", starts the sample module's cases with "vexa_Start" and a case list, and prints the
// runner's answers as they come: the status, every step result (case, step, result), tags, and at "TestFinish"
// the final counts; every result message's JSON is also appended, one per line, to `resultsFile` (when given) for
// checks by other tools. Every outbound message is checked against the runner's prefixes; a frame that fits none is
// printed as unexpected. The thread ends at "TestFinish", when the runner closes the connection, or at Stop.
// Threads: Start and Stop on the job's main thread; the rest on the controller's own thread (it prints through
// the client's PrintLine, which is safe from any thread).
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Vorex::Tools {

class TestController {
public:
    // `port` answers the runner's listening port once it listens (0 until then); `cases` are the case classes'
    // simple names; `caseTime` the per-case limit in seconds.
    TestController(std::function<int()> port, std::vector<std::string> cases, int caseTime,
                   std::string resultsFile = {});
    ~TestController();
    void Start();
    void Stop();
    // The start command's text for these cases.
    static std::string StartCommand(const std::vector<std::string>& cases, int caseTime);

private:
    void Run();
    std::function<int()> m_port;
    std::vector<std::string> m_cases;
    int m_caseTime;
    std::string m_resultsFile;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace Vorex::Tools
