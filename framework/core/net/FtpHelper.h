// framework/core/net/FtpHelper.h
//
// FtpHelper — a small blocking FTP client for tools and hot-loaded code: lists a remote folder (names only or
// with details), tests whether a remote path exists, creates and removes folders, deletes files, uploads files or
// bytes (creating the remote folders first) and downloads into memory or to disk. Every request goes to
// base URI + "/" + remote path, with the helper's credentials, 10 s connection and reply timeouts, a 10 s stall
// limit and binary transfers.
//
// Errors: GetAllFtpListDirectory raises WebException; the other operations log a WebException's message at
// error level and return their failure value (see each). Credentials are never logged: error texts are scrubbed
// of the user name and password (and of the proxy's), and URIs are never written to the log.
// Threads: every operation blocks until the server answers or a timeout expires. One helper keeps one
// connection and serves one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/net/FtpFileInfo.h"
#include "framework/core/net/WebProxy.h"
#include "framework/core/utility/PathUtil.h"

namespace Platform {
class FtpClient;
}

namespace Vorex::Framework {

class FtpHelper {
public:
    static constexpr const char* kDefaultUserName = "anonymous";
    // The conventional anonymous-login password; see DefaultAnonymousPassword().
    static constexpr const char* kDefaultAnonymousPassword = "@anonymous";
    static constexpr std::size_t kTransferChunkSize = 65536;
    static constexpr std::size_t kDownloadInitialCapacity = 524288;

    static constexpr const char* kRemoteFileExistsWarning = "FTP服务上面已经存在同名文件！";
    static constexpr const char* kLocalFileMissingError = "本地不存在 {0} 文件";
    static constexpr const char* kLocalFileExistsWarning = "本地 {0} 文件已存在";

    // The password the one-argument constructor logs in with; kDefaultAnonymousPassword until changed.
    // Read at construction: changing it does not touch helpers that exist already. Any thread.
    static std::string DefaultAnonymousPassword();
    static void SetDefaultAnonymousPassword(std::string password);

    // `uri` is "ftp://host[:port][/root folder]". With the one-argument form, credentials given in the URI
    // ("ftp://user:password@host") are used, else the anonymous login. A URI that is not an FTP address fails
    // each request with std::invalid_argument.
    explicit FtpHelper(const std::string& uri);
    FtpHelper(const std::string& uri, std::string userName, std::string password);
    FtpHelper(const std::string& uri, std::string userName, std::string password, std::optional<WebProxy> proxy);
    virtual ~FtpHelper();
    FtpHelper(const FtpHelper&) = delete;
    FtpHelper& operator=(const FtpHelper&) = delete;

    // NLST: the lines of the reply. Raises every error.
    std::vector<std::string> GetAllFtpListDirectory(const std::string& remotePath = "");
    // LIST, each line logged at info level and converted with ConvertToFtpFileInfo; folders are listed into
    // their DirectoryList when `includeSub`. A web error is logged and the entries read so far are returned; a
    // line that does not convert (a listing in another format) raises the conversion's error.
    std::vector<FtpFileInfo> GetAllFtpListDirectoryDetails(const std::string& remotePath = "", bool includeSub = true);
    // "" exists. Otherwise true when the folder above the path lists an entry of the path's last name (a
    // trailing separator names the folder itself). Any error gives false.
    bool ExistsRemotePath(const std::string& remotePath);
    // MKD; false on any error.
    bool MakeDirectory(const std::string& remotePath);
    // Takes a file path and creates each folder above it in turn unless the path exists; failing MKDs (an
    // existing folder) are ignored, other errors logged.
    void TryMakeDirectory(const std::string& remotePath);
    // RMD, only when the folder exists: false without a command for "" or a missing folder, false after a
    // logged web error, else true.
    bool TryRemoveDirectory(const std::string& remotePath);
    // DELE, only when the file exists; results as TryRemoveDirectory.
    bool TryDeleteFile(const std::string& remotePath);

    // STOR after TryMakeDirectory. When !isOverride and the remote file exists: warns
    // kRemoteFileExistsWarning and sends nothing. Web errors are logged.
    void UploadFile(std::span<const std::uint8_t> bytes, const std::string& remotePath, bool isOverride = true);
    // The local file's bytes, as above; a missing local file is logged (kLocalFileMissingError).
    void UploadFile(const std::string& localPath, const std::string& remotePath, bool isOverride);
    void UploadFile(const std::string& localPath, const std::string& remotePath) {
        UploadFile(localPath, remotePath, true);
    }
    void UploadFile(const std::string& localPath, const char* remotePath) {
        UploadFile(localPath, std::string(remotePath), true);
    }
    void UploadFile(const std::string& localPath, bool isOverride) { UploadFile(localPath, localPath, isOverride); }
    void UploadFile(const std::string& localPath) { UploadFile(localPath, localPath, true); }
    // Files of the folder matching the pattern ("*" when not given), each uploaded to its own local path.
    void UploadFiles(const std::string& localFolder) { UploadFiles(localFolder, "*", SearchOption::TopDirectoryOnly); }
    void UploadFiles(const std::string& localFolder, SearchOption searchOption) {
        UploadFiles(localFolder, "*", searchOption);
    }
    void UploadFiles(const std::string& localFolder, const std::string& searchPattern) {
        UploadFiles(localFolder, searchPattern, SearchOption::TopDirectoryOnly);
    }
    void UploadFiles(const std::string& localFolder, const std::string& searchPattern, SearchOption searchOption);
    // Each local path L to the remote path combined from remoteRoot and L (a rooted L stands alone).
    void UploadFiles(const std::vector<std::string>& localFileList, const std::string& remoteRoot = "");

    // RETR in 64 KiB chunks. None when nothing was read or on any (logged) error.
    std::optional<std::vector<std::uint8_t>> DownloadFileBytes(const std::string& remotePath);
    // When !isOverride and a local file exists: warns kLocalFileExistsWarning and stops. Nothing is written for
    // an empty or failed download; otherwise the folder is made and the file replaced (through a temporary
    // file, so a reader sees the old or the whole new file).
    void DownloadFile(const std::string& remotePath, const std::string& localPath, bool isOverride);
    void DownloadFile(const std::string& remotePath, const std::string& localPath) {
        DownloadFile(remotePath, localPath, true);
    }
    void DownloadFile(const std::string& remotePath, const char* localPath) {
        DownloadFile(remotePath, std::string(localPath), true);
    }
    void DownloadFile(const std::string& remotePath, bool isOverride) {
        DownloadFile(remotePath, remotePath, isOverride);
    }
    void DownloadFile(const std::string& remotePath) { DownloadFile(remotePath, remotePath, true); }

    // One line of a detailed listing in the MS-DOS format ("01-15-24  10:30AM  <DIR>  name" or
    // "01-15-24  10:31AM  1234 name"). None for fewer than 4 pieces; a size piece that is not a number raises
    // std::invalid_argument. Override to read another format.
    virtual std::optional<FtpFileInfo> ConvertToFtpFileInfo(const std::string& line);

private:
    struct Transfer;
    // Sends one command for `remotePath` and waits for its reply. Raises WebException for a failure on the wire
    // or at the server, std::invalid_argument for an unusable URI.
    void Perform(const std::string& method, const std::string& remotePath, Transfer& transfer);
    std::string ListText(const std::string& method, const std::string& remotePath, bool& failed);
    std::string CommandPath(const std::string& remotePath) const;

    std::string m_server; // "ftp://host:port"
    std::string m_root;   // root folder of the URI, decoded
    bool m_uriValid = false;
    std::string m_userName;
    std::string m_password;
    std::optional<WebProxy> m_proxy;
    std::unique_ptr<Platform::FtpClient> m_currentRequest; // the connection, made by the first command
    long m_lastReplyCode = 0;                              // the reply code of the last command
};

} // namespace Vorex::Framework
