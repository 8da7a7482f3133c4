// Test helpers: a temporary root with known files, a running server on 127.0.0.1:0, a libcurl client that
// returns status, headers and body, and a multipart/byteranges reader.
#pragma once
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

namespace Vorex::Tools::Testing {

namespace fs = std::filesystem;
using ::Vorex::Testing::WaitUntil;
using ::Vorex::Testing::WriteFile;

// The code tells how the transfer went and the status what the server said. Tests need both,
// because a response cut short can carry a good status and still end in an error code.
struct HttpResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    // A header sent twice keeps its last value.
    std::map<std::string, std::string> headers{}; // lower-case names
    std::string body{};

    // The name must be given in lower case. A missing header and an empty one both give an empty
    // string.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct FetchOptions {
    std::string range{};   // sent verbatim as "Range: <range>"
    std::string ifRange{}; // sent verbatim as "If-Range: <ifRange>"
    bool head = false;
    std::string post{}; // POST this body when set
    // This flag decides whether a POST is sent: with it an empty post is still a POST, without it
    // post is ignored.
    bool posting = false;
    // Limits the whole transfer, so a response that never ends comes back as an error code and
    // does not hang the test.
    std::chrono::milliseconds timeout{10000};
    bool pathAsIs = false; // send "/../" as written
};

inline HttpResult Fetch(const std::string& url, const FetchOptions& options = {}) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    if (!options.range.empty())
        headers = curl_slist_append(headers, ("Range: " + options.range).c_str());
    if (!options.ifRange.empty())
        headers = curl_slist_append(headers, ("If-Range: " + options.ifRange).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Tests call Fetch from several threads at once, and libcurl must not use signals for its
    // timeouts there.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, options.pathAsIs ? 1L : 0L);
    if (options.head)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (options.posting) {
        // libcurl keeps the pointer and does not copy the body, so options must outlive the
        // transfer. The explicit size lets a body contain NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.post.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.post.size()));
    }
    using Write = size_t (*)(char*, size_t, size_t, void*);
    // curl_easy_setopt is variadic, so the lambda must already be a plain function pointer when
    // passed. Returning anything but the full size would make libcurl abort the transfer.
    Write onBody = [](char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    };
    Write onHeader = [](char* data, size_t size, size_t count, void* user) {
        std::string line(data, size * count);
        auto colon = line.find(':');
        // The status line and the blank line that ends the headers have no colon and are skipped.
        // "Content-Type: text/plain\r\n" is stored as "content-type" with the value "text/plain".
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r\n") + 1);
            (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
        }
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    result.code = curl_easy_perform(curl);
    // The status stays 0 when no response came at all.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl uses the list during the transfer without copying it, so it is freed only
    // afterwards.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

struct BodyPart {
    std::string contentType{};
    std::string contentRange{};
    std::string bytes{};
};

// Reads a multipart/byteranges body strictly: every delimiter, header block and CRLF where it must be.
// Fails the test and returns what it read so far on anything else.
inline std::vector<BodyPart> ParseByteranges(const std::string& body, const std::string& contentType) {
    std::vector<BodyPart> parts;
    const std::string marker = "boundary=";
    auto at = contentType.find(marker);
    if (contentType.rfind("multipart/byteranges;", 0) != 0 || at == std::string::npos) {
        ADD_FAILURE() << "not multipart/byteranges: " << contentType;
        return parts;
    }
    // Everything after "boundary=" is taken as it stands, so the boundary must be the last
    // parameter and unquoted.
    const std::string delimiter = "--" + contentType.substr(at + marker.size());
    std::size_t pos = body.rfind("\r\n", 0) == 0 ? 2 : 0; // a leading CRLF is allowed
    while (true) {
        if (body.compare(pos, delimiter.size(), delimiter) != 0) {
            ADD_FAILURE() << "no delimiter at " << pos;
            return parts;
        }
        pos += delimiter.size();
        // Two dashes straight after the delimiter close the body, and one CRLF is all that may
        // follow.
        if (body.compare(pos, 2, "--") == 0) {
            EXPECT_EQ(body.substr(pos + 2), "\r\n") << "after the closing delimiter";
            return parts;
        }
        EXPECT_EQ(body.compare(pos, 2, "\r\n"), 0);
        pos += 2;
        BodyPart part;
        // Header lines are read up to the empty one, which leaves pos on the part's first byte.
        while (true) {
            auto end = body.find("\r\n", pos);
            if (end == std::string::npos) {
                ADD_FAILURE() << "unterminated part headers";
                return parts;
            }
            std::string line = body.substr(pos, end - pos);
            pos = end + 2;
            if (line.empty())
                break;
            auto colon = line.find(": ");
            std::string name = line.substr(0, colon), value = line.substr(colon + 2);
            if (name == "Content-Type")
                part.contentType = value;
            else if (name == "Content-Range")
                part.contentRange = value;
        }
        // The CRLF before a delimiter belongs to the delimiter, not to the part. Searching for
        // both together lets the part's bytes contain line ends of their own.
        auto next = body.find("\r\n" + delimiter, pos);
        if (next == std::string::npos) {
            ADD_FAILURE() << "part without a following delimiter";
            return parts;
        }
        part.bytes = body.substr(pos, next - pos);
        parts.push_back(std::move(part));
        // Skips that CRLF, so the next round starts exactly on the delimiter it compares.
        pos = next + 2;
    }
}

// A fresh root per test with "a.bin" (100000 bytes), "dir/b.txt" and "empty", served on 127.0.0.1:0.
class ServerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kSize = 100000;

    // libcurl's global setup is done before a test starts threads that call Fetch.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterized tests contain slashes, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("content-server-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(base);
        root = base / "root";
        file = ::Vorex::Testing::ToText(::Vorex::Testing::RandomBytes(kSize, 7));
        WriteFile(root / "a.bin", file);
        WriteFile(root / "dir" / "b.txt", "bee\n");
        WriteFile(root / "empty", "");
        server = std::make_unique<ContentServer>(ContentServerOptions{.root = root.string(), .enableControl = control});
        ASSERT_TRUE(server->Start());
        ASSERT_GT(server->Port(), 0);
    }

    void TearDown() override {
        // The server goes first, so its root is not deleted while it is still serving.
        server.reset();
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing.
        fs::remove_all(base, ec);
    }

    bool control = false;
    // base is the parent of the served root, so a test can place files there that must stay out of
    // reach.
    fs::path base, root;
    std::string file{};
    std::unique_ptr<ContentServer> server;
};

} // namespace Vorex::Tools::Testing
