// framework/core/net/tests/FtpTestServer.h
//
// FtpTestServer — a real FTP server for the tests: a child process serving a temporary folder on 127.0.0.1 at a
// port the system chooses, with an anonymous login and the user kUser/kPassword, both allowed to write. Every
// command it receives is appended to a log the test can read ("MKD a/b", "STOR a/b/c.txt"). Its listings are in
// the MS-DOS format, or in the Unix format when asked. Killed when the object goes away.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/Spawn.h"

namespace VorexTest {

// Construction blocks until the child has reported its port, so a test can connect right away; if
// that fails, a test failure is recorded and Port() stays 0. The work folder holds the script,
// port file, command log and output beside the served root, so none of them appear in a listing.
class FtpTestServer {
public:
    static constexpr const char* kUser = "tester";
    static constexpr const char* kPassword = "s3cret-pw";
    enum class Listing { MsDos, Unix };

    explicit FtpTestServer(Listing listing = Listing::MsDos) {
        std::random_device random;
        // The random suffix keeps servers that exist at the same time, even in different test
        // processes, from sharing a folder.
        m_work = std::filesystem::temp_directory_path() / ("vorex-ftp-" + std::to_string(random()));
        m_root = m_work / "root";
        std::filesystem::create_directories(m_root);
        std::ofstream(m_work / "server.py") << kScript;
        std::string python = "/usr/bin/python3";
        // The order must match the script's sys.argv[1:7]: root, port file, command log, listing
        // style, user, password. The script's own path is argv[0].
        std::vector<std::string> args = {python,
                                         (m_work / "server.py").string(),
                                         m_root.string(),
                                         (m_work / "port").string(),
                                         (m_work / "commands.log").string(),
                                         listing == Listing::MsDos ? "dos" : "unix",
                                         kUser,
                                         kPassword};
        // With -1 the wait below and the destructor both skip the child. The value must never
        // reach kill(), where -1 addresses every process the user may signal.
        if (Vorex::Testing::SpawnLogged(m_pid, args, (m_work / "server.out").string()) != 0)
            m_pid = -1;

        // The server writes its port once it listens.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // waitpid with WNOHANG returns 0 while the child is still running, so a script that dies
        // on a missing import ends the wait at once instead of after 20 seconds.
        while (m_pid > 0 && !std::filesystem::exists(m_work / "port") && std::chrono::steady_clock::now() < deadline &&
               waitpid(m_pid, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the port file does not exist, the read fails and m_port keeps its initial 0, which
        // the next check takes as a failed start.
        std::ifstream(m_work / "port") >> m_port;
        if (m_port == 0) {
            std::stringstream log;
            log << std::ifstream(m_work / "server.out").rdbuf();
            ADD_FAILURE() << "the FTP test server did not start (needs /usr/bin/python3 with pyftpdlib): " << log.str();
        }
    }

    ~FtpTestServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(m_work, ignored);
    }

    // A copy would kill the same child and delete the same folder a second time.
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int Port() const { return m_port; }
    std::string Uri() const { return "ftp://127.0.0.1:" + std::to_string(m_port); }
    const std::filesystem::path& Root() const { return m_root; }

    // Commands received so far, one "VERB argument" each.
    std::vector<std::string> Commands() const {
        std::vector<std::string> lines;
        // The file is read afresh on each call. The script logs and closes it before handling a
        // command, so once a client has its reply, that command is already here. Before the first
        // command there is no file and the result is empty.
        std::ifstream in(m_work / "commands.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Commands whose verb is `verb`, with their arguments.
    std::vector<std::string> Commands(const std::string& verb) const {
        std::vector<std::string> found;
        for (auto& line : Commands())
            if (line == verb || line.rfind(verb + " ", 0) == 0)
                found.push_back(line);
        return found;
    }
    // This works while the server runs, since the script reopens the log in append mode for each
    // command.
    void ClearCommands() const { std::ofstream(m_work / "commands.log", std::ios::trunc); }

    // Empties the served folder.
    void ClearRoot() const {
        // Only the entries go; the root itself must stay, as the running server serves it.
        for (auto& entry : std::filesystem::directory_iterator(m_root))
            std::filesystem::remove_all(entry.path());
    }
    void PutFile(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << content;
    }
    std::string ReadFile(const std::string& relative) const {
        std::stringstream s;
        // A file that cannot be opened contributes nothing, so a missing file and an empty one
        // both give "".
        s << std::ifstream(m_root / relative, std::ios::binary).rdbuf();
        return s.str();
    }

private:
    // The port is written under a temporary name and then renamed, so the polling constructor
    // never reads a half-written number. Binding to port 0 lets the system choose a free one.
    // DosFS replaces only the formatting of listings, putting <DIR> where a file shows its size;
    // for the Unix style the library's own format stays in place.
    static constexpr const char* kScript = R"PY(
import os, sys, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, port_file, log_file, style, user, password = sys.argv[1:7]

class DosFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            path = os.path.join(basedir, name)
            st = self.lstat(path)
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
            kind = "<DIR>" if os.path.isdir(path) else str(st.st_size)
            yield ("%s  %14s %s\r\n" % (stamp, kind, name)).encode("utf8")

class LoggingHandler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(log_file, "a") as log:
            log.write((cmd + " " + (arg or "")).rstrip() + "\n")
        return super().pre_process_command(line, cmd, arg)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
authorizer.add_anonymous(root, perm="elradfmwMT")
LoggingHandler.authorizer = authorizer
LoggingHandler.auth_failed_timeout = 0
if style == "dos":
    LoggingHandler.abstracted_fs = DosFS
server = FTPServer(("127.0.0.1", 0), LoggingHandler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.socket.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
)PY";

    std::filesystem::path m_work;
    std::filesystem::path m_root;
    pid_t m_pid = -1;
    // 0 means that no port is known; tests assert against it before they connect.
    int m_port = 0;
};

} // namespace VorexTest
