#include "framework/core/net/FtpHelper.h"

#include <charconv>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "framework/core/net/WebException.h"
#include "framework/core/net/detail/Uri.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/log/Log.h"
#include "platform/net/FtpClient.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Vorex::Framework {

namespace {

constexpr const char* kInvalidUriMessage = "The FTP address is not a valid ftp:// URI";
constexpr const char* kLineBreakInPathMessage = "A remote path must not contain line breaks";
constexpr const char* kEmptyFilePathMessage = "A file transfer needs a remote file path";
constexpr const char* kRequestCreationMessage = "The FTP request could not be created";

std::mutex& DefaultPasswordMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& DefaultPasswordValue() {
    static std::string value = FtpHelper::kDefaultAnonymousPassword;
    return value;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "FtpHelper", [] {
        FtpHelper::SetDefaultAnonymousPassword(FtpHelper::kDefaultAnonymousPassword);
    });

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string TrimSeparators(std::string path) {
    while (!path.empty() && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

// "a" + "b" = "a/b"; an empty left side gives the right side alone, so a listing from the root stays relative.
std::string JoinRemote(const std::string& left, const std::string& right) {
    std::string trimmed = TrimSeparators(left);
    return trimmed.empty() ? right : trimmed + "/" + right;
}

std::vector<std::string> SplitLines(const std::string& text, bool completeOnly) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos && completeOnly)
            break;
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::int64_t ParseInt64(const std::string& piece) {
    std::string_view digits = piece;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("Input string was not in a correct format: " + piece);
    return value;
}

} // namespace

// What one command carries: the listing's text, the downloaded bytes or the bytes to upload.
struct FtpHelper::Transfer {
    std::string* text = nullptr;                // LIST / NLST reply
    std::vector<std::uint8_t>* bytes = nullptr; // RETR data
    std::span<const std::uint8_t> upload;       // STOR data
};

static_assert(FtpHelper::kTransferChunkSize == Platform::FtpClient::kChunkSize);

std::string FtpHelper::DefaultAnonymousPassword() {
    std::lock_guard lock(DefaultPasswordMutex());
    return DefaultPasswordValue();
}

void FtpHelper::SetDefaultAnonymousPassword(std::string password) {
    std::lock_guard lock(DefaultPasswordMutex());
    DefaultPasswordValue() = std::move(password);
}

FtpHelper::FtpHelper(const std::string& uri) : FtpHelper(uri, kDefaultUserName, DefaultAnonymousPassword()) {
    detail::ParsedUri parsed;
    if (detail::ParseUri(uri, parsed) && parsed.hasUserInfo) {
        m_userName = parsed.userName;
        m_password = parsed.password;
    }
}

FtpHelper::FtpHelper(const std::string& uri, std::string userName, std::string password)
    : FtpHelper(uri, std::move(userName), std::move(password), std::nullopt) {}

FtpHelper::FtpHelper(const std::string& uri, std::string userName, std::string password, std::optional<WebProxy> proxy)
    : m_userName(std::move(userName)), m_password(std::move(password)), m_proxy(std::move(proxy)) {
    detail::ParsedUri parsed;
    m_uriValid = detail::ParseUri(uri, parsed) && parsed.scheme == "ftp";
    m_server = parsed.server;
    m_root = parsed.path;
}

FtpHelper::~FtpHelper() = default;

std::string FtpHelper::CommandPath(const std::string& remotePath) const {
    if (remotePath.find_first_of("\r\n") != std::string::npos || remotePath.find('\0') != std::string::npos)
        throw std::invalid_argument(kLineBreakInPathMessage);
    return m_root.empty() ? remotePath : m_root + "/" + remotePath;
}

void FtpHelper::Perform(const std::string& method, const std::string& remotePath, Transfer& transfer) {
    if (!m_uriValid)
        throw std::invalid_argument(kInvalidUriMessage);
    std::string path = CommandPath(remotePath);
    bool isFileTransfer = method == "RETR" || method == "STOR";
    if (isFileTransfer && TrimSeparators(path).empty())
        throw std::invalid_argument(kEmptyFilePathMessage);

    if (!m_currentRequest) {
        Platform::FtpLogin login{m_server, m_userName, m_password, std::nullopt};
        if (m_proxy)
            login.proxy = Platform::NetProxy{m_proxy->Address, m_proxy->UserName, m_proxy->Password};
        m_currentRequest = std::make_unique<Platform::FtpClient>(std::move(login));
    }
    Platform::FtpResult result;
    try {
        std::string command = path.empty() ? method : method + " " + path;
        if (method == "LIST" || method == "NLST")
            result = m_currentRequest->List(command, *transfer.text);
        else if (method == "RETR")
            result = m_currentRequest->Retrieve(path, *transfer.bytes);
        else if (method == "STOR")
            result = m_currentRequest->Store(path, transfer.upload);
        else
            result = m_currentRequest->Command(command);
    } catch (const std::runtime_error&) {
        throw WebException(kRequestCreationMessage); // the platform could not make a connection handle
    }
    m_lastReplyCode = result.replyCode;
    if (result.outcome == Platform::FtpOutcome::BadAddress)
        throw std::invalid_argument(kInvalidUriMessage);
    if (result.outcome != Platform::FtpOutcome::Completed)
        throw WebException(result.error, result.replyCode);
}

std::vector<std::string> FtpHelper::GetAllFtpListDirectory(const std::string& remotePath) {
    std::string text;
    Transfer transfer;
    transfer.text = &text;
    Perform("NLST", remotePath, transfer);
    return SplitLines(text, false);
}

std::vector<FtpFileInfo> FtpHelper::GetAllFtpListDirectoryDetails(const std::string& remotePath, bool includeSub) {
    std::string text;
    Transfer transfer;
    transfer.text = &text;
    bool failed = false;
    try {
        Perform("LIST", remotePath, transfer);
    } catch (const WebException& e) {
        Platform::Log::Error(e.what());
        failed = true;
    }
    std::vector<FtpFileInfo> entries;
    for (const std::string& line : SplitLines(text, failed)) {
        if (line.empty())
            break;
        Platform::Log::Info(line);
        std::optional<FtpFileInfo> info = ConvertToFtpFileInfo(line);
        if (!info)
            continue;
        if (includeSub && info->IsDirectory)
            info->DirectoryList = GetAllFtpListDirectoryDetails(JoinRemote(remotePath, info->Name) + "/", true);
        entries.push_back(std::move(*info));
    }
    return entries;
}

std::optional<FtpFileInfo> FtpHelper::ConvertToFtpFileInfo(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 4)
        return std::nullopt;
    FtpFileInfo info;
    for (std::size_t i = 3; i < pieces.size(); ++i)
        info.Name += (i > 3 ? " " : "") + pieces[i];
    info.CreateTime = pieces[0] + " " + pieces[1];
    if (line.find("<DIR>") != std::string::npos)
        info.IsDirectory = true;
    else
        info.Size = ParseInt64(pieces[2]);
    return info;
}

bool FtpHelper::ExistsRemotePath(const std::string& remotePath) {
    if (remotePath.empty())
        return true;
    try {
        // The folder above the path lists the path's own entry, whether it is a file or a folder.
        std::string path = TrimSeparators(remotePath);
        if (path.empty())
            return true; // only separators: the root folder
        std::size_t cut = path.find_last_of("/\\");
        std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        std::string parent = cut == std::string::npos ? "" : path.substr(0, cut + 1);
        for (const FtpFileInfo& entry : GetAllFtpListDirectoryDetails(parent, false))
            if (entry.Name == name)
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

bool FtpHelper::MakeDirectory(const std::string& remotePath) {
    try {
        Transfer transfer;
        Perform("MKD", remotePath, transfer);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void FtpHelper::TryMakeDirectory(const std::string& remotePath) {
    try {
        if (ExistsRemotePath(remotePath))
            return;
        std::size_t cut = remotePath.find_last_of("/\\");
        if (cut == std::string::npos)
            return;
        std::string folder;
        std::size_t start = 0;
        std::string_view folderPart(remotePath.data(), cut);
        while (start <= folderPart.size()) {
            std::size_t end = folderPart.find_first_of("/\\", start);
            if (end == std::string_view::npos)
                end = folderPart.size();
            if (end > start) {
                folder = JoinRemote(folder, std::string(folderPart.substr(start, end - start)));
                try {
                    Transfer transfer;
                    Perform("MKD", folder, transfer);
                } catch (const WebException&) {
                    // Most often the folder is there already.
                }
            }
            start = end + 1;
        }
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
    }
}

bool FtpHelper::TryRemoveDirectory(const std::string& remotePath) {
    if (remotePath.empty() || !ExistsRemotePath(remotePath))
        return false;
    try {
        Transfer transfer;
        Perform("RMD", remotePath, transfer);
        return true;
    } catch (const WebException& e) {
        Platform::Log::Error(e.what());
        return false;
    }
}

bool FtpHelper::TryDeleteFile(const std::string& remotePath) {
    if (remotePath.empty() || !ExistsRemotePath(remotePath))
        return false;
    try {
        Transfer transfer;
        Perform("DELE", remotePath, transfer);
        return true;
    } catch (const WebException& e) {
        Platform::Log::Error(e.what());
        return false;
    }
}

void FtpHelper::UploadFile(std::span<const std::uint8_t> bytes, const std::string& remotePath, bool isOverride) {
    try {
        TryMakeDirectory(remotePath);
        if (!isOverride && ExistsRemotePath(remotePath)) {
            Platform::Log::Warning(kRemoteFileExistsWarning);
            return;
        }
        Transfer transfer;
        transfer.upload = bytes;
        Perform("STOR", remotePath, transfer);
    } catch (const WebException& e) {
        Platform::Log::Error(e.what());
    }
}

void FtpHelper::UploadFile(const std::string& localPath, const std::string& remotePath, bool isOverride) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(localPath, ignored)) {
        Platform::Log::Error(Platform::FormatText(kLocalFileMissingError, {localPath}));
        return;
    }
    std::vector<std::uint8_t> bytes = Core::FileUtil::LoadFileBytes(localPath);
    UploadFile(std::span<const std::uint8_t>(bytes), remotePath, isOverride);
}

void FtpHelper::UploadFiles(const std::string& localFolder, const std::string& searchPattern,
                            SearchOption searchOption) {
    UploadFiles(Core::FileUtil::GetFiles(localFolder, searchPattern, searchOption == SearchOption::AllDirectories));
}

void FtpHelper::UploadFiles(const std::vector<std::string>& localFileList, const std::string& remoteRoot) {
    for (const std::string& localPath : localFileList)
        UploadFile(localPath, PathUtil::CombinePath(remoteRoot, localPath), true);
}

std::optional<std::vector<std::uint8_t>> FtpHelper::DownloadFileBytes(const std::string& remotePath) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(kDownloadInitialCapacity);
        Transfer transfer;
        transfer.bytes = &bytes;
        Perform("RETR", remotePath, transfer);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        return std::nullopt;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

void FtpHelper::DownloadFile(const std::string& remotePath, const std::string& localPath, bool isOverride) {
    std::error_code ignored;
    if (!isOverride && std::filesystem::exists(localPath, ignored)) {
        Platform::Log::Warning(Platform::FormatText(kLocalFileExistsWarning, {localPath}));
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = DownloadFileBytes(remotePath);
    if (!bytes)
        return;
    Core::FileUtil::EnsureFolder(localPath);
    const std::string temporary = localPath + ".ftptmp";
    Core::FileUtil::SaveFileByte(*bytes, temporary);
    std::filesystem::rename(temporary, localPath);
}

} // namespace Vorex::Framework
