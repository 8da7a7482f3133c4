// Feeds index buffers ("_vfileIndexV2.fb") to VFileIndex::Load, which verifies them before reading. Invariants:
// a buffer is refused with VorexException or loads; a loaded index lists only content files that stay inside the
// package as every C call sees their names (up to a NUL), every packed file it lists can be looked up by its
// own path and gives the entry listed, and every entry names a listed content file.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "fuzz/support/FuzzSupport.h"

using Vorex::Core::FileSystem::VFileEntry;
using Vorex::Core::FileSystem::VFileIndex;

namespace {

constexpr std::string_view kRoot = "jar:file:///data/app/base.apk!/assets/";

// The name as open() and its kin read it: up to the first NUL. Inside the package when relative and without a
// ".." part, whichever separator the platform takes.
bool StaysInside(const std::string& name) {
    const std::string_view c(name.c_str());
    if (!c.empty() && (c.front() == '/' || c.front() == '\\'))
        return false;
    if (c.size() >= 2 && c[1] == ':' && std::isalpha(static_cast<unsigned char>(c[0])))
        return false;
    std::size_t start = 0;
    while (start <= c.size()) {
        std::size_t end = c.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = c.size();
        if (c.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The package reader hands the verifier a vector of the entry's bytes.
    const std::vector<std::uint8_t> bytes(data, data + size);
    VFileIndex index;
    try {
        index = VFileIndex::Load(bytes, kRoot);
    } catch (const Vorex::VorexException&) {
        return 0;
    }
    for (std::size_t i = 0; i < index.ContentFileCount(); ++i) {
        const std::string& name = index.ContentFile(i);
        Vorex::Fuzz::Check(StaysInside(name),
                           "the index accepted the content file \"" + Vorex::Fuzz::Printable(name) + "\"");
        Vorex::Fuzz::Check(index.ContentFilePath(i) == std::string(kRoot) + name, "content file path differs");
        Vorex::Fuzz::Check(index.ContentEntryName(i) == "assets/" + name, "content entry name differs");
    }
    std::size_t listed = 0;
    index.ForEach([&](const std::string& path, const VFileEntry& entry) {
        ++listed;
        VFileEntry found;
        Vorex::Fuzz::Check(index.TryGetEntry(path, found) && found == entry,
                           "the index lists \"" + Vorex::Fuzz::Printable(path) +
                               "\" but a lookup of that path misses it");
        Vorex::Fuzz::Check(entry.VfileContentIndex() >= 0 &&
                               static_cast<std::size_t>(entry.VfileContentIndex()) < index.ContentFileCount(),
                           "an entry names a content file the index lacks");
    });
    Vorex::Fuzz::Check(listed == index.FileCount(), "FileCount differs from the files listed");
    return 0;
}
