// platform/net/tests/NetTestServer.h
//
// A small in-process HTTP server on 127.0.0.1 (port chosen by the OS) for the web-request tests, and a helper
// that steps the engine until a condition holds or a wall-clock deadline passes.
//   GET  /text          "hello", header X-Test: yes
//   GET  /status/<n>    status n, body "status body"
//   GET  /redirect      302 to /text
//   GET  /stall         holds the answer until ReleaseStalls() (or the server stops)
//   GET  /echo-headers  the request's X-Custom header as the body
//   GET  /chunked       4,000 bytes of "x" in four chunks, without a Content-Length
//   POST /echo          the request body back; headers X-Content-Type and X-Content-Length describe the request
//   POST /stall         as GET /stall
#pragma once
#include "platform/testing/Loopback.h"
#include "platform/testing/WaitUntil.h"
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/Engine.h"

namespace Platform::NetTest {

struct ReceivedRequest {
    std::string method;
    std::string body;
    std::string contentType;
    bool hasContentType = false;
    httplib::Headers headers;
    std::multimap<std::string, httplib::MultipartFormData> files;
};

class NetTestServer {
public:
    NetTestServer() {
        // One request per connection: a kept-alive connection would hold the server's stop for its idle time.
        m_server.set_keep_alive_max_count(1);
        m_server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Test", "yes");
            res.set_content("hello", "text/plain");
        });
        m_server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        auto stall = [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            m_stalled++;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            res.set_content("late", "text/plain");
        };
        m_server.Get("/stall", stall);
        m_server.Post("/stall", stall);
        m_server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 4000) {
                    sink.done();
                    return true;
                }
                std::string chunk(1000, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        m_server.Get("/echo-headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Custom"), "text/plain");
        });
        m_server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(m_mutex);
                m_last.method = req.method;
                m_last.body = req.body;
                m_last.hasContentType = req.has_header("Content-Type");
                m_last.contentType = req.get_header_value("Content-Type");
                m_last.files = req.files;
                m_last.headers = req.headers;
            }
            res.set_header("X-Content-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Content-Length", req.get_header_value("Content-Length"));
            res.set_content(req.body, "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop() before the accept loop runs would be lost and leave the loop running for good.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~NetTestServer() {
        ReleaseStalls();
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    void ReleaseStalls() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    int Stalls() {
        std::lock_guard lock(m_mutex);
        return m_stalled;
    }

    bool WaitForStalls(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_stalled >= count; });
    }

    ReceivedRequest Last() {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_stalled = 0;
    ReceivedRequest m_last;
};

// Steps `engine` frame by frame until `condition` holds; false after `deadline` of wall time.
inline bool StepUntil(Engine& engine, const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return Vorex::Testing::WaitUntil(condition, deadline, [&engine] { engine.Step(0.02f); });
}

} // namespace Platform::NetTest
