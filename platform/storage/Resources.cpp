/*
 * Finds a text resource in the built-in package by trying the extensions in a fixed order, so a
 * name present as both .txt and .json yields the .txt; an empty name or one containing ".." gives
 * none.
 */
#include "platform/storage/Resources.h"

#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/ZipArchive.h"

namespace Platform {

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos)
        return std::nullopt;
    if (!BuiltinPackage::IsOpen())
        BuiltinPackage::Open();
    auto archive = BuiltinPackage::Archive();
    for (const char* extension : {".txt", ".json", ".bytes"}) {
        std::string entry = std::string(kFolder).append(name).append(extension);
        if (archive->Exists(entry)) {
            auto bytes = archive->ReadEntry(entry);
            return std::string(bytes.begin(), bytes.end());
        }
    }
    return std::nullopt;
}

} // namespace Platform
