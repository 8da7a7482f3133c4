#include "platform/net/FtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "platform/net/detail/TransferSetup.h"

namespace Platform {
namespace {

constexpr const char* kLineBreakError = "an FTP command must not contain line breaks";
constexpr const char* kHandleError = "curl_easy_init failed";
constexpr const char* kProtocols = "ftp";
// Connection, server-reply and stall limit of every command: 10 s each.
constexpr long kRequestTimeoutMs = 10000;
constexpr long kReadWriteTimeoutMs = 10000;

enum class Kind { List, Command, Retrieve, Store };

// Percent-encodes everything of `path` but unreserved characters and "/".
std::string EncodeUrlPath(std::string_view path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void RefuseLineBreaks(const std::string& text) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw std::invalid_argument(kLineBreakError);
}

} // namespace

struct FtpClient::Exchange {
    Kind kind = Kind::Command;
    std::string* text = nullptr;                // LIST / NLST reply
    std::vector<std::uint8_t>* bytes = nullptr; // RETR data
    std::span<const std::uint8_t> upload;       // STOR data
    std::size_t uploaded = 0;

    static size_t OnText(char* data, size_t size, size_t count, void* self) {
        static_cast<Exchange*>(self)->text->append(data, size * count);
        return size * count;
    }
    static size_t OnBytes(char* data, size_t size, size_t count, void* self) {
        auto* out = static_cast<Exchange*>(self)->bytes;
        out->insert(out->end(), reinterpret_cast<std::uint8_t*>(data),
                    reinterpret_cast<std::uint8_t*>(data) + size * count);
        return size * count;
    }
    static size_t OnUpload(char* buffer, size_t size, size_t count, void* self) {
        auto* exchange = static_cast<Exchange*>(self);
        std::size_t left = exchange->upload.size() - exchange->uploaded;
        std::size_t n = std::min({left, size * count, kChunkSize});
        std::copy_n(exchange->upload.data() + exchange->uploaded, n, reinterpret_cast<std::uint8_t*>(buffer));
        exchange->uploaded += n;
        return n;
    }
};

FtpClient::FtpClient(FtpLogin login) : m_login(std::move(login)) {}

FtpClient::~FtpClient() {
    if (m_handle != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

FtpResult FtpClient::List(const std::string& command, std::string& text) {
    Exchange exchange;
    exchange.kind = Kind::List;
    exchange.text = &text;
    return Perform(command, {}, exchange);
}

FtpResult FtpClient::Command(const std::string& command) {
    Exchange exchange;
    return Perform(command, {}, exchange);
}

FtpResult FtpClient::Retrieve(const std::string& path, std::vector<std::uint8_t>& bytes) {
    Exchange exchange;
    exchange.kind = Kind::Retrieve;
    exchange.bytes = &bytes;
    return Perform({}, path, exchange);
}

FtpResult FtpClient::Store(const std::string& path, std::span<const std::uint8_t> bytes) {
    Exchange exchange;
    exchange.kind = Kind::Store;
    exchange.upload = bytes;
    return Perform({}, path, exchange);
}

FtpResult FtpClient::Perform(const std::string& command, const std::string& path, Exchange& exchange) {
    RefuseLineBreaks(command);
    RefuseLineBreaks(path);
    auto* handle = static_cast<CURL*>(m_handle);
    if (handle == nullptr) {
        handle = detail::NewEasyHandle();
        if (handle == nullptr)
            throw std::runtime_error(kHandleError);
        m_handle = handle;
    } else {
        curl_easy_reset(handle); // keeps the open connection for the next command
    }

    // Listings and other commands run from the login folder with the path as their argument; file transfers
    // name the file in the URL.
    std::string url = m_login.server + "/";
    if (exchange.kind == Kind::Retrieve || exchange.kind == Kind::Store)
        url += EncodeUrlPath(path);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    detail::TransferSettings settings;
    settings.url = url;
    settings.protocols = kProtocols;
    settings.connectTimeoutMs = kRequestTimeoutMs;
    settings.serverResponseTimeoutSeconds = kRequestTimeoutMs / 1000;
    // A transfer that moves nothing for the read/write timeout is abandoned.
    settings.stallSeconds = kReadWriteTimeoutMs / 1000;
    settings.proxy = m_login.proxy ? &*m_login.proxy : nullptr;
    settings.errorBuffer = errorBuffer;
    detail::SetUpTransfer(handle, settings);
    curl_easy_setopt(handle, CURLOPT_USERNAME, m_login.userName.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, m_login.password.c_str());
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(kChunkSize));
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kChunkSize));

    curl_slist* quote = nullptr;
    switch (exchange.kind) {
    case Kind::List:
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, command.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Exchange::OnText);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
        break;
    case Kind::Retrieve:
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Exchange::OnBytes);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
        break;
    case Kind::Store:
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(exchange.upload.size()));
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, &Exchange::OnUpload);
        curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
        break;
    case Kind::Command:
        quote = curl_slist_append(nullptr, command.c_str());
        if (quote == nullptr)
            throw std::bad_alloc();
        curl_easy_setopt(handle, CURLOPT_QUOTE, quote);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        break;
    }

    CURLcode code = curl_easy_perform(handle);
    FtpResult result;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.replyCode);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(handle, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    if (code == CURLE_OK) {
        result.outcome = FtpOutcome::Completed;
    } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
        result.outcome = FtpOutcome::BadAddress;
    } else {
        result.outcome = FtpOutcome::Failed;
        result.error = detail::FailureText(code, settings, result.replyCode, {m_login.password, m_login.userName});
    }
    return result;
}

} // namespace Platform
