// framework/http/web/tests/WebTestSupport.h
//
// Helpers of the web-request tests: a temporary folder served by an in-process content server, stepping the
// engine until a condition holds (wall-clock deadline), and a local port where nothing listens.
#pragma once
#include "platform/testing/Loopback.h"
#include "platform/testing/WaitUntil.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"

// Own namespace: other test programs' helpers share Vorex::Testing, and equal names there would clash.
namespace Vorex::Testing::WebTest {

// Steps `engine` until `condition` holds; false after `deadline` of wall time.
inline bool StepUntil(Platform::Engine& engine, const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return Vorex::Testing::WaitUntil(condition, deadline, [&engine] { engine.Step(0.02f); });
}

inline Tools::FaultRule Fault(Tools::ContentServerFault kind, const std::string& path, int status = 503,
                              std::uint64_t afterBytes = 0) {
    Tools::FaultRule rule;
    rule.kind = kind;
    rule.path = path;
    rule.status = status;
    rule.afterBytes = afterBytes;
    return rule;
}

// A served folder ("hello.txt" = "hello", "empty.txt" empty, "big.bin" 64 KiB) and its server on port 0.
class WebServedFolder {
public:
    WebServedFolder() : server(OptionsFor(root.Path())) {
        WriteFile(root / "hello.txt", "hello");
        WriteFile(root / "empty.txt", "");
        WriteFile(root / "big.bin", std::string(64 * 1024, 'b'));
        if (!server.Start())
            throw std::runtime_error("content server did not start");
    }
    ~WebServedFolder() {
        server.ReleaseStalls();
        server.Stop();
    }

    static Tools::ContentServerOptions OptionsFor(const std::string& path) {
        Tools::ContentServerOptions options;
        options.root = path;
        return options;
    }

    TempFolder root;
    Tools::ContentServer server;
};

} // namespace Vorex::Testing::WebTest
