// framework/core/filesystem/VFileIndex.h
//
// VFileIndex — the loaded index of the built-in package's combined content files ("_vfileIndexV2.fb", a
// FlatBuffers buffer of the schema VFileIndex.fbs): packed-file virtual path -> VFileEntry, plus, per
// content index, the content file's archive entry name ("assets/" + name) and its full path (built-in
// root + name).
// - Load runs the FlatBuffers verifier over the whole buffer before any field is read; a buffer that
//   fails, a packed path listed twice, an entry without a path, or a content file name that is absolute,
//   holds ".." or holds a NUL byte is logged at error level and raised as VorexException (the package is
//   unusable).
// - Packed paths are stored with "\" turned into "/", so that a lookup can reach them. An entry that only
//   after this repeats an earlier one ("a\b" beside "a/b"), and one holding a NUL byte (no lookup can name
//   it), is logged at error level and skipped; the rest of the index loads.
// - Lookups turn "\" into "/" and then match exactly, case-sensitively (no trimming, no "./").
// Threads: built once, then read-only; any thread may look up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/filesystem/VFileEntry.h"
#include "framework/core/filesystem/VFileFormat.h"

namespace Vorex::Core::FileSystem {

class VFileIndex {
public:
    static constexpr const char* kIndexFileName = VFileFormat::kIndexFileName;
    static constexpr const char* kContentFilePrefix = VFileFormat::kContentFilePrefix;
    static constexpr const char* kArchiveAssetsPrefix = VFileFormat::kArchiveAssetsPrefix;

    // {0} index file name, {1} buffer size.
    static constexpr const char* kCorruptIndex = "File index \"{0}\" is corrupt or truncated: its {1} bytes fail "
                                                 "verification.";
    // {0} index file name, {1} packed path.
    static constexpr const char* kDuplicatePath = "File index \"{0}\" lists \"{1}\" more than once.";
    // {0} index file name, {1} packed path as listed, {2} the path it repeats once "\" reads as "/".
    static constexpr const char* kNormalisedDuplicatePath =
        "File index \"{0}\" lists \"{1}\", which repeats \"{2}\" once \"\\\" reads as \"/\"; the entry is skipped.";
    // {0} index file name, {1} packed path with the NUL byte shown as "\0".
    static constexpr const char* kPathWithNul =
        "File index \"{0}\" lists \"{1}\", a path holding a NUL byte; the entry is skipped.";
    // {0} index file name, {1} content index.
    static constexpr const char* kEntryWithoutPath = "File index \"{0}\" has an entry without a path in content "
                                                     "file {1}.";
    // {0} index file name, {1} content file name.
    static constexpr const char* kUnsafeContentFile = "File index \"{0}\" names the content file \"{1}\", which "
                                                      "lies outside the package.";

    VFileIndex() = default;

    // Verifies and reads `bytes` (no size prefix, no file identifier). `innerRoot` is the built-in root,
    // ending with "/", that prefixes the content files' full paths.
    static VFileIndex Load(std::span<const std::uint8_t> bytes, std::string_view innerRoot);

    bool TryGetEntry(std::string_view virtualPath, VFileEntry& entry) const;
    bool Contains(std::string_view virtualPath) const;

    std::size_t FileCount() const { return m_fileIndex.size(); }
    std::size_t ContentFileCount() const { return m_contentFiles.size(); }
    // The content file's name as the index gives it ("" when absent). Index in [0, ContentFileCount()).
    const std::string& ContentFile(std::size_t index) const { return m_contentFiles[index]; }
    // "assets/" + the name: its entry in the package archives.
    const std::string& ContentEntryName(std::size_t index) const { return m_contentEntryNames[index]; }
    // Built-in root + the name.
    const std::string& ContentFilePath(std::size_t index) const { return m_contentFilePaths[index]; }

    // Calls `visit(path, entry)` for every packed file, in no particular order.
    void ForEach(const std::function<void(const std::string&, const VFileEntry&)>& visit) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using StringSet = std::unordered_set<std::string, Hash, std::equal_to<>>;
    // What Load remembers to tell a path listed twice as written (a damaged index) from two paths that only
    // the separator change makes equal (the later one skipped). Paths listed with "\" are rare, so only they
    // and the keys they were stored under are kept.
    struct Seen {
        StringSet backslashForms;    // paths listed with a "\", as written
        StringSet backslashKeys;     // keys first stored from a "\" form
        StringSet skippedSlashForms; // "/" paths skipped because a "\" form of them came first
    };
    void Add(std::string_view listed, const VFileEntry& entry, Seen& seen);

    std::unordered_map<std::string, VFileEntry, Hash, std::equal_to<>> m_fileIndex;
    std::vector<std::string> m_contentFiles;
    std::vector<std::string> m_contentEntryNames;
    std::vector<std::string> m_contentFilePaths;
};

} // namespace Vorex::Core::FileSystem
