// platform/net/tests/TlsTestServer.h
//
// An HTTPS server on 127.0.0.1 (port chosen by the OS) whose certificate is self-signed, made for the test by
// `openssl req` in a folder the test owns: a client that verifies its peers must refuse it. Every path answers
// 200 "tls ok"; Served() counts the requests that got that far. AnswersWithoutVerification() shows that the
// server itself works, so that a refusal is about its certificate alone.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <httplib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/Spawn.h"

extern char** environ;

namespace Platform::NetTest {

class TlsTestServer {
public:
    // Makes the certificate in `folder` and starts serving. Empty when it serves; otherwise why not.
    std::string Start(const std::filesystem::path& folder) {
        auto cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
        auto log = (folder / "openssl.log").string();
        std::vector<std::string> args{"openssl",
                                      "req",
                                      "-x509",
                                      "-newkey",
                                      "ec",
                                      "-pkeyopt",
                                      "ec_paramgen_curve:prime256v1",
                                      "-nodes",
                                      "-days",
                                      "2",
                                      "-subj",
                                      "/CN=127.0.0.1",
                                      "-addext",
                                      "subjectAltName=IP:127.0.0.1",
                                      "-keyout",
                                      key,
                                      "-out",
                                      cert};
        pid_t pid = 0;
        const int rc = Vorex::Testing::SpawnLogged(pid, args, log, {.searchPath = true});
        if (rc != 0)
            return "cannot run openssl: " + std::string(std::strerror(rc));
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(cert))
            return "openssl req failed; see " + log;

        m_server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!m_server->is_valid())
            return "the TLS server does not take the certificate";
        m_server->set_keep_alive_max_count(1);
        m_server->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++m_served;
            res.set_content("tls ok", "text/plain");
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return "cannot bind 127.0.0.1";
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop() before the accept loop runs would be lost and leave the loop running for good.
        while (!m_server->is_running())
            std::this_thread::yield();
        return {};
    }

    ~TlsTestServer() {
        if (m_thread.joinable()) {
            m_server->stop();
            m_thread.join();
        }
    }

    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
    int Served() const { return m_served.load(); }

    // A client that skips the certificate check gets the answer.
    bool AnswersWithoutVerification() {
        httplib::SSLClient client("127.0.0.1", m_port);
        client.enable_server_certificate_verification(false);
        auto res = client.Get("/check");
        return res && res->status == 200 && res->body == "tls ok";
    }

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_served{0};
};

} // namespace Platform::NetTest
