/*
 * Keeps one ZipArchive behind a mutex and maps asset paths to its entries. Archive() opens it on
 * first use; the lookup and read methods go through it with the name EntryName builds, so they
 * reopen the package themselves after a Close().
 */
#include "platform/storage/BuiltinPackage.h"

#include <mutex>

#include "platform/engine/Application.h"
#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {
std::mutex g_mutex;
std::shared_ptr<ZipArchive> g_archive; // under g_mutex

// The next use opens the archive at the then-current DataPath.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "BuiltinPackage", [] { BuiltinPackage::Close(); });
} // namespace

void BuiltinPackage::Open() {
    Archive();
}

void BuiltinPackage::Close() {
    // Drops this reference alone; a caller still holding the archive keeps it open.
    std::lock_guard lock(g_mutex);
    g_archive.reset();
}

bool BuiltinPackage::IsOpen() {
    std::lock_guard lock(g_mutex);
    return g_archive != nullptr;
}

std::shared_ptr<ZipArchive> BuiltinPackage::Archive() {
    std::lock_guard lock(g_mutex);
    // Opened under the lock, so two threads on first use share one archive. If opening throws,
    // g_archive stays null and the next call tries again.
    if (!g_archive)
        g_archive = ZipArchive::Open(Application::DataPath());
    return g_archive;
}

std::shared_ptr<ZipArchive> BuiltinPackage::ArchiveAt(const std::string& path) {
    {
        std::lock_guard lock(g_mutex);
        if (g_archive && g_archive->Path() == path)
            return g_archive;
    }
    // Opened outside the lock and not kept as the shared archive.
    return ZipArchive::Open(path);
}

std::string BuiltinPackage::EntryName(const std::string& assetPath) {
    return kAssetsPrefix + assetPath;
}

bool BuiltinPackage::Exists(const std::string& assetPath) {
    return Archive()->Exists(EntryName(assetPath));
}

std::uint64_t BuiltinPackage::Size(const std::string& assetPath) {
    return Archive()->EntrySize(EntryName(assetPath));
}

std::vector<std::uint8_t> BuiltinPackage::ReadAllBytes(const std::string& assetPath) {
    return Archive()->ReadEntry(EntryName(assetPath));
}

std::vector<std::uint8_t> BuiltinPackage::Read(const std::string& assetPath, std::uint64_t offset, std::size_t count) {
    return Archive()->ReadEntry(EntryName(assetPath), offset, count);
}

std::unique_ptr<Stream> BuiltinPackage::OpenStream(const std::string& assetPath) {
    return Archive()->OpenEntryStream(EntryName(assetPath));
}

} // namespace Platform
