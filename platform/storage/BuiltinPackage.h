// platform/storage/BuiltinPackage.h
//
// BuiltinPackage — the app's built-in package: the zip archive at Application::DataPath(), whose
// content lies under "assets/". A thin static layer over one shared ZipArchive, opened on first use.
// Asset paths are relative to "assets/" ("bundles/a.bin" is the entry "assets/bundles/a.bin").
// Threads: any thread; Open/Close/Reset swap the archive under a lock, and archives already handed
// out stay valid while held.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/ZipArchive.h"

namespace Platform {

class BuiltinPackage {
public:
    static constexpr const char* kAssetsPrefix = "assets/";

    // Opens Application::DataPath() unless already open. Raises as ZipArchive::Open does.
    static void Open();
    static void Close();
    // Close(); the next use opens the archive at the then-current DataPath (for tests).
    static void Reset() { Close(); }
    static bool IsOpen();
    // The archive, opened on first use.
    static std::shared_ptr<ZipArchive> Archive();
    // The open archive when it is open on `path` (the same file read once), else `path` opened afresh. Raises as
    // ZipArchive::Open does.
    static std::shared_ptr<ZipArchive> ArchiveAt(const std::string& path);

    // "assets/" + assetPath.
    static std::string EntryName(const std::string& assetPath);
    static bool Exists(const std::string& assetPath);
    static std::uint64_t Size(const std::string& assetPath);
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& assetPath);
    static std::vector<std::uint8_t> Read(const std::string& assetPath, std::uint64_t offset, std::size_t count);
    static std::unique_ptr<Stream> OpenStream(const std::string& assetPath);
};

} // namespace Platform
