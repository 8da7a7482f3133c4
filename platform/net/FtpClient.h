// platform/net/FtpClient.h
//
// FtpClient — the platform's plain, blocking FTP client: one command at a time on the calling thread, over one
// connection kept open between commands. Every command logs in with the client's credentials, goes through its
// proxy when one is set, waits at most 10 s for a connection and for each server reply, gives up on a transfer
// that moves nothing for 10 s, and moves files in binary mode, 64 KiB at a time. Failure texts never hold the
// credentials (of the login or the proxy) nor an address's query or user-info.
//
// Example:
//   FtpClient ftp(FtpLogin{"ftp://host:21", "anonymous", "@anonymous", std::nullopt});
//   std::string names;
//   if (ftp.List("NLST docs", names).outcome != FtpOutcome::Completed) ...;
//   ftp.Store("docs/a.txt", bytes);
//
// Paths are those of the login folder, without a leading "/"; file paths are sent percent-encoded. A command or
// path holding a line break is refused with std::invalid_argument before anything is sent.
// A connection handle that libcurl cannot make raises std::runtime_error.
// Threads: one thread at a time per client; each call blocks until the server answers or a limit expires.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetProxy.h"

namespace Platform {

struct FtpLogin {
    std::string server; // "ftp://host[:port]", no path and no user-info
    std::string userName;
    std::string password;
    std::optional<NetProxy> proxy;
};

enum class FtpOutcome {
    Completed,  // the server accepted the command (and the data, if any, moved)
    BadAddress, // the server address is not one the client can use
    Failed,     // no connection, a timeout, a refused login, an error reply
};

struct FtpResult {
    FtpOutcome outcome = FtpOutcome::Failed;
    long replyCode = 0; // the server's last reply code, 0 when it never answered
    std::string error;  // Failed: libcurl's text, its detail and the reply code, scrubbed of credentials
};

class FtpClient {
public:
    static constexpr std::size_t kChunkSize = 65536;

    explicit FtpClient(FtpLogin login);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // A listing command ("LIST folder", "NLST"), run from the login folder; the reply's data is appended to `text`.
    FtpResult List(const std::string& command, std::string& text);
    // A command without data ("MKD a/b", "RMD a", "DELE a/b.txt").
    FtpResult Command(const std::string& command);
    // RETR of `path`; its bytes are appended to `bytes`.
    FtpResult Retrieve(const std::string& path, std::vector<std::uint8_t>& bytes);
    // STOR of `bytes` as `path`.
    FtpResult Store(const std::string& path, std::span<const std::uint8_t> bytes);

private:
    struct Exchange;
    FtpResult Perform(const std::string& command, const std::string& path, Exchange& exchange);

    FtpLogin m_login;
    void* m_handle = nullptr; // the connection's libcurl handle, made by the first command
};

} // namespace Platform
