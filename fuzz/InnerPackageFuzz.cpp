// Feeds built-in packages (the application's zip archive at the data path, with or without combined content files
// and their index) to InnerPackage: Init, then every loose entry under "assets/" and every packed file of the
// index is looked up, sized, read whole and read as a stream. Invariants: Init and the reads raise only their
// documented errors (VorexException for a refused package, the platform's IOException for damaged data), a file
// that exists reads with the size GetFileSize tells, and its stream gives the same bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/engine/Application.h"
#include "platform/io/IOException.h"
#include "platform/storage/ZipArchive.h"

using Vorex::Core::FileSystem::InnerPackage;
using Vorex::Core::FileSystem::VFileIndex;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Files looked at per input, so that a package of many tiny entries stays fast.
constexpr std::size_t kMaxFiles = 48;

const std::string& PackagePath() {
    static const std::string path = Vorex::Fuzz::ScratchFolder() + "/base.apk";
    return path;
}

// The virtual paths the package offers: its loose "assets/" entries and, when its index loads, its packed files.
std::vector<std::string> VirtualPaths() {
    std::vector<std::string> paths;
    try {
        const auto archive = Platform::ZipArchive::Open(PackagePath());
        for (const auto& entry : archive->Entries())
            if (entry.name.starts_with("assets/") && !entry.IsDirectory())
                paths.push_back(entry.name.substr(7));
        if (InnerPackage::IsCombineFile() &&
            archive->Exists(InnerPackage::ToArchiveEntryName(VFileIndex::kIndexFileName))) {
            const Bytes bytes = archive->ReadEntry(InnerPackage::ToArchiveEntryName(VFileIndex::kIndexFileName));
            VFileIndex::Load(bytes, InnerPackage::InnerRoot()).ForEach([&](const std::string& path, const auto&) {
                paths.push_back(path);
            });
        }
    } catch (const std::exception&) {
        // Init read the same bytes without complaint; whatever it could read is listed.
    }
    if (paths.size() > kMaxFiles)
        paths.resize(kMaxFiles);
    return paths;
}

void ReadEveryWay(const std::string& path) {
    if (!InnerPackage::ExistsFile(path))
        return;
    const std::int64_t size = InnerPackage::GetFileSize(path);
    std::optional<Bytes> whole;
    try {
        whole = InnerPackage::ReadAllBytes(path);
        if (whole)
            Vorex::Fuzz::Check(static_cast<std::int64_t>(whole->size()) == size,
                               "ReadAllBytes of " + Vorex::Fuzz::Printable(path) +
                                   " gave another size than GetFileSize");
    } catch (const Platform::IOException&) {
    }
    try {
        const auto stream = InnerPackage::OpenReadStream(path);
        if (!stream)
            return;
        Bytes read;
        std::uint8_t buffer[4096];
        for (std::int32_t n; (n = stream->Read(buffer)) > 0;)
            read.insert(read.end(), buffer, buffer + n);
        if (whole)
            Vorex::Fuzz::Check(read == *whole,
                               "the stream of " + Vorex::Fuzz::Printable(path) + " differs from ReadAllBytes");
    } catch (const Platform::IOException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::ApplicationConfig config;
    config.dataPath = PackagePath();
    config.streamingAssetsPath = "jar:file://" + PackagePath() + "!/assets";
    config.persistentDataPath = Vorex::Fuzz::ScratchFolder() + "/persistent";
    Platform::Application::Configure(config);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vorex::Fuzz::WriteFile(PackagePath(), std::span(data, size));
    try {
        InnerPackage::Init();
    } catch (const Vorex::VorexException&) {
        return 0;
    } catch (const Platform::IOException&) {
        return 0;
    }
    for (const std::string& path : VirtualPaths())
        ReadEveryWay(path);
    InnerPackage::Reset();
    return 0;
}
