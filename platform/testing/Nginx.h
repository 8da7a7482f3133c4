// platform/testing/Nginx.h
//
// nginx on loopback for the tests that want a production server rather than the in-process content server: in
// the foreground, with everything of its own (config, pid, logs, temp paths) in one temporary folder, on a free
// port of 127.0.0.1, stopped (SIGTERM, waited for) with the object. Tests skip with the reason when
// /usr/sbin/nginx is missing (nginx-light, installed by scripts/setup).
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/Files.h"
#include "platform/testing/Loopback.h"
#include "platform/testing/Spawn.h"
#include "platform/testing/TempFolder.h"

extern char** environ;

namespace Vorex::Testing {

inline constexpr const char* kNginx = "/usr/sbin/nginx";

inline bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// nginx in the foreground with everything of its own (config, pid, logs, temp paths) in one temporary folder,
// serving "<temp>/www". Every request is logged to "<temp>/access.log" as `<status> "<Range>" "<If-Range>"` (an
// absent header as "-"). A request with the query "slow=1" is sent at 256 KiB/s.
class Nginx {
public:
    // Empty when nginx started; otherwise why not.
    std::string Start() {
        std::filesystem::create_directories(temp / "www");
        std::string why;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = UnusedLoopbackPort(); // free now; nginx binds it a moment later (a lost race is retried)
            WriteConfig();
            why = Spawn();
            if (why.find("in use") == std::string::npos) // only a lost race for the port is worth another try
                return why;
        }
        return why;
    }

    // SIGTERM and wait; afterwards every log line is written.
    void Stop() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        if (!Reaped(std::chrono::seconds(10))) {
            ::kill(-pid, SIGKILL); // its own process group: the workers go too
            ::waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }

    ~Nginx() { Stop(); }

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
    std::string Serve(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteFile(temp / ("www/" + name), bytes);
        return Url(name);
    }
    std::string Out(const std::string& name) const { return temp / ("out/" + name); }

    struct Logged {
        int status;
        std::string range;
        std::string ifRange;
    };
    std::vector<Logged> AccessLog() const {
        std::vector<Logged> lines;
        std::ifstream in(temp / "access.log");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            Logged entry{};
            fields >> entry.status >> std::quoted(entry.range) >> std::quoted(entry.ifRange);
            lines.push_back(entry);
        }
        return lines;
    }

    TempFolder temp;
    int port = 0;
    // Requests with more ranges are answered whole (200), as a server without multi-range support would.
    int maxRanges = 1024;

private:
    void WriteConfig() {
        std::string text = R"(daemon off;
worker_processes 2;
pid @/nginx.pid;
error_log @/error.log warn;
events { worker_connections 256; }
http {
    log_format ranges '$status "$http_range" "$http_if_range"';
    map $arg_slow $slow_rate { default 0; 1 262144; }
    access_log @/access.log ranges;
    client_body_temp_path @/body;
    proxy_temp_path @/proxy;
    fastcgi_temp_path @/fastcgi;
    uwsgi_temp_path @/uwsgi;
    scgi_temp_path @/scgi;
    sendfile on;
    max_ranges %;
    large_client_header_buffers 4 64k;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:#;
        root @/www;
        limit_rate $slow_rate;
    }
}
)";
        std::ofstream conf(temp / "nginx.conf");
        // As root the workers would otherwise drop to an account that cannot enter the private temp folder.
        if (::geteuid() == 0)
            conf << "user root;\n";
        for (char c : text)
            conf << (c == '@'   ? temp.Path()
                     : c == '#' ? std::to_string(port)
                     : c == '%' ? std::to_string(maxRanges)
                                : std::string(1, c));
    }

    std::string Spawn() {
        std::string conf = temp / "nginx.conf", prefix = temp.Path() + "/", errors = temp / "error.log";
        std::vector<std::string> args{kNginx, "-p", prefix, "-c", conf, "-e", errors};
        std::string output = temp / "stderr.log";
        const int rc = SpawnLogged(pid, args, output, {.appendLog = true, .ownGroup = true});
        if (rc != 0) {
            pid = 0;
            return std::string("cannot run ") + kNginx + ": " + std::strerror(rc);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Accepts(port))
                return {};
            if (Reaped(std::chrono::seconds(0))) { // exited: most likely the port was taken meanwhile
                pid = 0;
                return "nginx exited at start: " + ReadFile(output) + ReadFile(errors);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Stop();
        return "nginx did not listen within 10 s: " + ReadFile(errors);
    }

    bool Reaped(std::chrono::seconds wait) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        do {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    pid_t pid = 0;
};

} // namespace Vorex::Testing
