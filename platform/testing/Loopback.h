// platform/testing/Loopback.h
//
// Loopback helpers for tests that talk to servers on 127.0.0.1.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorex::Testing {

// A port on 127.0.0.1 that refuses every connection for as long as this object lives: its socket stays bound and
// never listens, so no other server (a test running beside, a later bind) can take the port meanwhile.
class DeadLoopbackPort {
public:
    DeadLoopbackPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~DeadLoopbackPort() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DeadLoopbackPort(const DeadLoopbackPort&) = delete;
    DeadLoopbackPort& operator=(const DeadLoopbackPort&) = delete;

    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens now; another bind may take it later, so a test that needs it to stay
// dead for a while (retries over seconds) holds a DeadLoopbackPort instead.
inline int UnusedLoopbackPort() {
    return DeadLoopbackPort().Port();
}

} // namespace Vorex::Testing
