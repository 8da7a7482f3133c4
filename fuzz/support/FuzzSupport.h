// fuzz/support/FuzzSupport.h
//
// What the fuzz targets share: a scratch folder for the process, file helpers, a stated-invariant check that
// stops the run with a message (libFuzzer keeps the input that broke it), and a snapshot of a folder tree that
// tells whether anything in it changed.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Vorex::Fuzz {

// Prints which invariant broke and aborts, so that libFuzzer records the input as a crash.
[[noreturn]] inline void Violated(std::string_view what) {
    std::fprintf(stderr, "invariant violated: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

// The text with control bytes, "\\" and bytes past ASCII written as escapes, for messages about names.
inline std::string Printable(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return out;
}

inline void Check(bool holds, std::string_view what) {
    if (!holds)
        Violated(what);
}

// The bytes of an input read as a script, one at a time; past the end every byte reads 0.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Up to n bytes, fewer where the input ends.
    std::vector<std::uint8_t> Bytes(std::size_t n) {
        std::vector<std::uint8_t> out;
        while (out.size() < n && m_pos < m_size)
            out.push_back(m_data[m_pos++]);
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A fresh folder under $TMPDIR (else /tmp) for this process, removed at normal exit. Targets build their fixed
// trees in it once and clean what each input made.
inline const std::string& ScratchFolder() {
    // Never destroyed: the exit handler that removes the folder runs after the destructors of statics.
    static const std::string* path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorex-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            Violated("cannot create the scratch folder under $TMPDIR");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return new std::string(pattern);
    }();
    return *path;
}

inline void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        Violated("cannot write the fixture file " + path);
}

inline void WriteFile(const std::string& path, std::string_view text) {
    WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empties `folder` (links are removed, never followed) and creates it again.
inline void FreshFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
}

// Removes everything inside `folder` (links are removed, never followed) and keeps the folder itself, so that
// the folder above it does not change.
inline void EmptyFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// What lstat tells of one path, and the bytes or link target it holds.
struct TreeNode {
    mode_t mode = 0;
    nlink_t links = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string content; // file bytes or link target

    bool operator==(const TreeNode&) const = default;
};

using TreeSnapshot = std::map<std::string, TreeNode>;

// Every path under `root` (links not followed) except `skip` and what lies below it, with what it holds.
inline TreeSnapshot Snapshot(const std::string& root, const std::string& skip) {
    TreeSnapshot snapshot;
    std::error_code ec;
    auto it = std::filesystem::recursive_directory_iterator(root, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        if (path == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        TreeNode node{st.st_mode,
                      st.st_nlink,
                      st.st_size,
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                      {}};
        if (S_ISREG(st.st_mode)) {
            const auto bytes = ReadFile(path);
            node.content.assign(bytes.begin(), bytes.end());
        } else if (S_ISLNK(st.st_mode)) {
            node.content = std::filesystem::read_symlink(path, ec).string();
        }
        snapshot.emplace(path, std::move(node));
    }
    return snapshot;
}

// The first difference between two snapshots, "" when they agree.
inline std::string Difference(const TreeSnapshot& before, const TreeSnapshot& after) {
    for (const auto& [path, node] : after) {
        const auto it = before.find(path);
        if (it == before.end())
            return "appeared: " + path;
        if (!(it->second == node))
            return "changed: " + path;
    }
    for (const auto& [path, node] : before)
        if (!after.count(path))
            return "vanished: " + path;
    return {};
}

// Where `path` really leads, resolved as the kernel would open it, one part at a time: links are followed
// (relative ones from the folder that holds them), ".." goes up from where the walk really is. Once a part does
// not exist the rest is appended as written, unless it climbs (a ".." below a missing part cannot be opened at
// all, so it leads nowhere). None when it leads nowhere or through more than 40 links.
inline bool RealLocation(const std::string& path, std::string& location) {
    std::vector<std::string> pending; // parts still to walk, last part first
    auto push = [&pending](std::string_view text) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('/', start);
            if (end == std::string_view::npos)
                end = text.size();
            if (end > start)
                parts.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    std::vector<std::string> at; // the real folder reached so far, from "/"
    push(path);
    int hops = 0;
    bool missing = false;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            if (missing)
                return false;
            if (!at.empty())
                at.pop_back();
            continue;
        }
        at.push_back(part);
        if (missing)
            continue;
        std::string here;
        for (const auto& p : at)
            here += "/" + p;
        struct stat st {};
        if (::lstat(here.c_str(), &st) != 0) {
            missing = true;
            continue;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        if (++hops > 40)
            return false;
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(here, ec).string();
        if (ec)
            return false;
        at.pop_back();
        if (!target.empty() && target.front() == '/')
            at.clear();
        push(target);
    }
    location.clear();
    for (const auto& p : at)
        location += "/" + p;
    if (location.empty())
        location = "/";
    return true;
}

// True when `path` is `folder` itself or lies below it (both absolute, without a trailing "/").
inline bool IsWithin(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// An output folder among other files, for extractors fed hostile archives: "top/box/out" beside a neighbour file,
// a sibling folder with a file, a link to it, and a file above; the tree's snapshot taken before any run.
// `archiveName` is where each input is written (outside `top`).
struct ExtractionPlace {
    std::string top;
    std::string output;
    std::string archive;
    std::string realOutput;
    TreeSnapshot before;
};

inline ExtractionPlace MakeExtractionPlace(const std::string& archiveName) {
    const std::string base = ScratchFolder();
    ExtractionPlace p;
    p.top = base + "/top";
    p.output = p.top + "/box/out";
    p.archive = base + "/" + archiveName;
    std::filesystem::create_directories(p.top + "/box/sibling");
    std::filesystem::create_directories(p.output);
    WriteFile(p.top + "/box/neighbour.txt", "next to the output");
    WriteFile(p.top + "/box/sibling/a.txt", "beside the output");
    WriteFile(p.top + "/above.txt", "above the output");
    std::filesystem::create_symlink("sibling", p.top + "/box/sibling-link");
    if (!RealLocation(p.output, p.realOutput))
        Violated("the output folder cannot be resolved");
    p.before = Snapshot(p.top, p.output);
    return p;
}

// Checks that nothing outside the place's output folder changed and that every path below it leads into it;
// `what` names the step in the message. Returns the bytes of the regular files below the output folder.
inline std::uint64_t CheckExtractionStayedInside(const ExtractionPlace& place, const std::string& what) {
    const std::string changed = Difference(place.before, Snapshot(place.top, place.output));
    Check(changed.empty(), what + " reached outside its output folder: " + changed);
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(place.output, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
        std::string real;
        if (RealLocation(it->path().string(), real))
            Check(IsWithin(real, place.realOutput), what + ": " + it->path().string() + " leads to " + real);
    }
    return total;
}

} // namespace Vorex::Fuzz
