// framework/core/archive/tests/ArchiveTestSupport.h
//
// Helpers for the archive tests: file trees, running the independent archive tools, writing archives with
// arbitrary (also hostile) entry names through libarchive's writer, and listing an archive's entry names.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"

namespace Vorex::Testing {

namespace fs = std::filesystem;

// Relative path -> contents of every regular file below `root`; symbolic links as "-> target".
inline std::map<std::string, std::string> TreeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string rel = item.path().lexically_relative(root).generic_string(); // links unresolved
        if (item.is_symlink())
            tree[rel] = "-> " + fs::read_symlink(item.path()).string();
        else if (item.is_regular_file())
            tree[rel] = ReadFile(item.path().string());
    }
    return tree;
}

// A small tree with nested folders, an empty file, text and poorly compressible data.
inline std::map<std::string, std::string> SampleTree() {
    return {
        {"top.txt", "top level file\n"},        {"empty.bin", ""},
        {"sub/x.txt", std::string(20000, 'x')}, {"sub/deeper/noise.bin", ToText(RandomBytes(300 * 1024, 7))},
        {"other/y.json", "{\"a\":1}"},
    };
}

inline void WriteTree(const std::string& root, const std::map<std::string, std::string>& tree) {
    fs::create_directories(root);
    for (const auto& [rel, bytes] : tree)
        WriteFile(root + "/" + rel, bytes);
}

inline std::int64_t TreeSize(const std::map<std::string, std::string>& tree) {
    std::int64_t total = 0;
    for (const auto& [rel, bytes] : tree)
        total += static_cast<std::int64_t>(bytes.size());
    return total;
}

// True when `tool` is on the PATH.
inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command quietly; true on exit status 0.
inline bool Shell(const std::string& command) {
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

// One entry for WriteRawArchive.
struct RawEntry {
    std::string name;
    std::string data;     // file contents
    std::string symlink;  // non-empty: a symbolic link to this target
    std::string hardlink; // non-empty: a hard link to this entry name
};

// Writes entries exactly as named (no clean-up of ".." or "/") in the libarchive format `format`
// (ARCHIVE_FORMAT_ZIP or ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, say).
inline void WriteRawArchive(const std::string& path, int format, const std::vector<RawEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format(a, format);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const RawEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, 0644);
        if (!e.symlink.empty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.symlink.c_str());
        } else if (!e.hardlink.empty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.hardlink.c_str());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        }
        if (archive_write_header(a, entry) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a));
        if (e.symlink.empty() && e.hardlink.empty() && !e.data.empty())
            archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// The entry names of an archive, in order.
inline std::vector<std::string> EntryNames(const std::string& path) {
    std::vector<std::string> names;
    archive* a = archive_read_new();
    archive_read_support_format_all(a);
    if (archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            names.emplace_back(archive_entry_pathname(entry));
    }
    archive_read_free(a);
    return names;
}

// Files below `root` whose name holds `fragment` (left-over temporary files, say).
inline std::vector<std::string> FilesContaining(const std::string& root, const std::string& fragment) {
    std::vector<std::string> found;
    if (!fs::exists(root))
        return found;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.path().filename().string().find(fragment) != std::string::npos)
            found.push_back(item.path().string());
    return found;
}

} // namespace Vorex::Testing
