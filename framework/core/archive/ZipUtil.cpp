/*
 * Packs a folder tree into a zip of stored entries and unpacks one or all entries of a zip, both
 * through libarchive. The shorter packing calls forward to the full form, which opens the writer
 * and lets a Packer walk the tree, adding files as it meets them. Unpacking reads headers in
 * archive order, checks the names it wants and sends the data through a temporary file that is
 * renamed once whole. Helpers turn libarchive return codes into Platform::IOException: packing
 * catches that and logs it, while unpacking lets it reach the caller. Nothing is kept between
 * calls.
 */
#include "framework/core/archive/ZipUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include <archive.h>
#include <archive_entry.h>

#include "framework/core/base/VorexException.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"

namespace Vorex::Core {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPackChunk = 64 * 1024;
constexpr std::size_t kUnpackChunk = 64 * 1024;
constexpr const char* kTempSuffix = ".ziputiltemp";

struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); } // closes first, writing the central directory
};
struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string ArchiveText(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

// libarchive codes fall as they get worse: ARCHIVE_OK is 0, ARCHIVE_WARN -20, ARCHIVE_FAILED -25
// and ARCHIVE_FATAL -30. Warnings therefore pass, and the last two raise. The text in what names
// the step and opens the message.
void Check(archive* a, int rc, const std::string& what) {
    if (rc < ARCHIVE_WARN)
        throw Platform::IOException(what + ": " + ArchiveText(a));
}

std::string Replace(std::string text, const std::string& token, const std::string& value) {
    if (const std::size_t at = text.find(token); at != std::string::npos)
        text.replace(at, token.size(), value);
    return text;
}

// The size test comes first because text.size() - suffix.size() would wrap round for a suffix
// longer than the text. An empty suffix matches everything, which is why Excluded filters it out.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Walks a folder and writes its files to an open writer. It borrows the writer and the exclusion
// list, so both must outlive it; a null list excludes nothing.
class Packer {
public:
    Packer(archive* writer, const std::vector<std::string>* invalid, fs::path archivePath)
        : m_writer(writer), m_invalid(invalid), m_archivePath(std::move(archivePath)), m_buffer(kPackChunk),
          m_now(std::time(nullptr)) {}

    // Subfolders first, completely, then the folder's own files, both in listing order. Names are built from the
    // walk itself, so they are relative to the packed folder however it was spelt.
    void Visit(const fs::path& folder, const std::string& prefix) {
        // Collecting the listing first lets the subfolders go ahead of the files, and ends the
        // directory iteration before the recursion starts. A folder holding a.txt and sub/b.txt
        // gives the entries sub/b.txt, then a.txt.
        std::vector<fs::directory_entry> folders;
        std::vector<fs::directory_entry> files;
        for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
            if (item.is_symlink() && item.is_directory())
                continue; // a linked folder could lead back up the tree
            // Both type tests follow links, so a link to a regular file is packed as a file with
            // the target's contents. Sockets, devices and dangling links match neither test and
            // are left out.
            if (item.is_directory())
                folders.push_back(item);
            else if (item.is_regular_file())
                files.push_back(item);
        }
        for (const auto& sub : folders)
            Visit(sub.path(), prefix + sub.path().filename().string() + "/");
        for (const auto& file : files)
            AddFile(file.path(), prefix + file.path().filename().string());
    }

private:
    bool Excluded(const std::string& fullPath) const {
        if (!m_invalid)
            return false;
        return std::any_of(m_invalid->begin(), m_invalid->end(),
                           [&](const std::string& type) { return !type.empty() && EndsWith(fullPath, type); });
    }

    void AddFile(const fs::path& path, const std::string& name) {
        if (Excluded(path.string()))
            return;
        std::error_code ec;
        // Compares the files themselves rather than the spelling of their paths. On an error the
        // call returns false and the file is packed.
        if (fs::equivalent(path, m_archivePath, ec))
            return; // the archive being written, when it lies inside the packed folder
        std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
        if (!in)
            Platform::ThrowIOError(errno, "open", path.string());
        const auto size = static_cast<la_int64_t>(fs::file_size(path));

        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), size);
        archive_entry_set_mtime(entry.get(), m_now, 0);
        Check(m_writer, archive_write_header(m_writer, entry.get()), "writing the entry " + name);
        la_int64_t left = size;
        // A file of 150000 bytes is read as 65536, 65536 and 18928. Bytes added after the size was
        // taken are not read, because left has reached 0 by then; an empty file skips the loop.
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<la_int64_t>(left, m_buffer.size()));
            const std::size_t got = std::fread(m_buffer.data(), 1, want, in.get());
            if (got == 0) {
                // fread returns 0 both for an error and at the end of the file; reaching the end
                // with bytes still due means the file lost data since it was measured.
                if (std::ferror(in.get()))
                    Platform::ThrowIOError(errno, "read", path.string());
                throw Platform::IOException("the file " + path.string() + " shrank while it was packed");
            }
            if (archive_write_data(m_writer, m_buffer.data(), got) < 0)
                throw Platform::IOException("writing the entry " + name + ": " + ArchiveText(m_writer));
            left -= static_cast<la_int64_t>(got);
        }
        Check(m_writer, archive_write_finish_entry(m_writer), "finishing the entry " + name);
    }

    archive* m_writer;
    const std::vector<std::string>* m_invalid;
    fs::path m_archivePath;
    std::vector<char> m_buffer;
    std::time_t m_now;
};

// True for an empty name, an absolute one, or one with a part that is exactly two dots. In a/../b
// the parts are a, .. and b, so it is refused; a..b is a single part and passes.
bool HasUnsafeName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// Writes one entry to `output` through a temporary file beside it.
void UnpackEntry(archive* reader, archive_entry* entry, const std::string& name, const std::string& output,
                 std::vector<char>& buffer) {
    // For out/sub/ the last slash is the final character, so the folder itself is created; for
    // out/sub/x.txt it is the parent. A slash at position 0 is the root, which needs no creating.
    const std::size_t slash = output.rfind('/');
    if (slash != std::string::npos && slash > 0)
        fs::create_directories(output.substr(0, slash));
    if (archive_entry_filetype(entry) == AE_IFDIR || name.back() == '/')
        return;
    const std::string temp = output + kTempSuffix;
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(temp.c_str(), "wb"));
    if (!out)
        Platform::ThrowIOError(errno, "open", temp);
    try {
        for (;;) {
            const la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                throw Platform::IOException("reading the entry " + name + ": " + ArchiveText(reader));
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n))
                Platform::ThrowIOError(errno, "write", temp);
        }
        if (std::fflush(out.get()) != 0)
            Platform::ThrowIOError(errno, "write", temp);
        // fclose ends the stream even when it fails, so ownership is given up first; otherwise the
        // catch block would close it a second time.
        std::FILE* file = out.release();
        if (std::fclose(file) != 0)
            Platform::ThrowIOError(errno, "close", temp);
        if (std::rename(temp.c_str(), output.c_str()) != 0)
            Platform::ThrowIOError(errno, "rename", output);
    } catch (...) {
        out.reset();
        std::remove(temp.c_str());
        throw;
    }
}

} // namespace

void ZipUtil::ZipFileFromDirectory(const std::string& sourceDirectoryName,
                                   const std::string& destinationArchiveFileName) {
    ZipFileFromDirectoryExceptInvalidFileTypes(sourceDirectoryName, destinationArchiveFileName, nullptr,
                                               UseZip64::Dynamic);
}

void ZipUtil::ZipFileFromDirectory(const std::string& sourceDirectoryName,
                                   const std::string& destinationArchiveFileName, UseZip64 useZip64) {
    ZipFileFromDirectoryExceptInvalidFileTypes(sourceDirectoryName, destinationArchiveFileName, nullptr, useZip64);
}

void ZipUtil::ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                         const std::string& destinationArchiveFileName) {
    ZipFileFromDirectoryExceptInvalidFileTypes(sourceDirectoryName, destinationArchiveFileName, nullptr,
                                               UseZip64::Dynamic);
}

void ZipUtil::ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                         const std::string& destinationArchiveFileName,
                                                         const std::vector<std::string>& invalidFileTypes) {
    ZipFileFromDirectoryExceptInvalidFileTypes(sourceDirectoryName, destinationArchiveFileName, &invalidFileTypes,
                                               UseZip64::Dynamic);
}

void ZipUtil::ZipFileFromDirectoryExceptInvalidFileTypes(const std::string& sourceDirectoryName,
                                                         const std::string& destinationArchiveFileName,
                                                         const std::vector<std::string>* invalidFileTypes,
                                                         UseZip64 useZip64) {
    std::unique_ptr<archive, WriterDeleter> writer;
    try {
        if (!fs::is_directory(sourceDirectoryName))
            throw Platform::DirectoryNotFoundException("Could not find a part of the path '" + sourceDirectoryName +
                                                       "'.");
        writer.reset(archive_write_new());
        if (!writer)
            throw std::bad_alloc();
        archive* a = writer.get();
        // The format and its options have to be set before the archive is opened; libarchive
        // refuses them afterwards.
        Check(a, archive_write_set_format_zip(a), "zip format");
        Check(a, archive_write_set_format_option(a, "zip", "compression", "store"), "stored entries");
        if (useZip64 == UseZip64::On)
            Check(a, archive_write_set_format_option(a, "zip", "zip64", "1"), "zip64 records");
        else if (useZip64 == UseZip64::Off)
            Check(a, archive_write_set_format_option(a, "zip", "zip64", nullptr), "no zip64 records");
        Check(a, archive_write_open_filename(a, destinationArchiveFileName.c_str()),
              "creating " + destinationArchiveFileName);
        Packer packer(a, invalidFileTypes, destinationArchiveFileName);
        packer.Visit(sourceDirectoryName, "");
        // Closing writes the central directory, so it is done here, where its result can be
        // checked; the deleter discards that result.
        Check(a, archive_write_close(a), "closing " + destinationArchiveFileName);
    } catch (const std::exception& e) {
        writer.reset();
        std::string message = Replace(kPackFailedFormat, "{0}", sourceDirectoryName);
        message = Replace(message, "{1}", destinationArchiveFileName);
        Platform::Log::Error(Replace(message, "{2}", e.what()));
    }
}

void ZipUtil::ExtractFileFormZipArchive(const std::string& archiveFileName, const std::string& destPath,
                                        const std::optional<std::string>& entryFullName) {
    if (!fs::is_regular_file(archiveFileName))
        throw Platform::FileNotFoundException("Could not find file '" + archiveFileName + "'.");
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader)
        throw std::bad_alloc();
    archive* a = reader.get();
    archive_read_support_format_zip(a);
    Check(a, archive_read_open_filename(a, archiveFileName.c_str(), kUnpackChunk), "opening " + archiveFileName);
    std::vector<char> buffer(kUnpackChunk);
    archive_entry* entry = nullptr;
    int rc;
    // A header read with a warning still yields a usable entry. Moving to the next header skips
    // whatever data of the current entry was not read, so passing over an entry needs no extra
    // step.
    while ((rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        // The UTF-8 form is null when the stored name cannot be converted; the raw name is then
        // used, and an entry with no name at all becomes empty text, which HasUnsafeName refuses.
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* native = archive_entry_pathname(entry);
        const std::string name = utf8 ? utf8 : (native ? native : "");
        if (entryFullName && name != *entryFullName)
            continue;
        if (HasUnsafeName(name)) {
            Platform::Log::Warning("ZipUtil: skipped the entry " + name + ": it would land outside " + destPath);
        } else {
            UnpackEntry(a, entry, name, destPath + name, buffer);
        }
        // The first entry of that name settles the call, even when it was skipped as unsafe.
        // Without a requested name, a later entry of the same name replaces the earlier file.
        if (entryFullName)
            return;
    }
    // Reached at the end of the archive or on a read failure; the failure has to raise before the
    // entry is reported as absent.
    Check(a, rc == ARCHIVE_EOF ? ARCHIVE_OK : rc, "reading " + archiveFileName);
    if (entryFullName)
        Platform::Log::Error(std::string(kEntryMissingPrefix) + *entryFullName + kEntryMissingSuffix);
}

void ZipUtil::ExtractFileFormZipArchiveInMiniGame(std::span<const std::uint8_t>, const std::string&,
                                                  const std::optional<std::string>&) {
    throw VorexException(kMiniGameOnlyMessage);
}

} // namespace Vorex::Core
