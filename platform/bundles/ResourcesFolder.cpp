/*
 * Loads text assets from the built-in package by path, at once or through a request that finishes
 * after a frame count. Both ways end in ResourcesFolder::Load, which makes a new object per call
 * and caches nothing. A request runs its load once, on the first late enough poll or when its
 * asset is asked for.
 */
#include "platform/bundles/ResourcesFolder.h"

#include <optional>

#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Time.h"
#include "platform/journal/Journal.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/storage/Resources.h"
#include "platform/storage/ZipArchive.h"

namespace Platform {

std::shared_ptr<Object> ResourcesFolder::Load(std::string_view path, std::type_index type) {
    if (path.empty() || path.find("..") != std::string_view::npos)
        return nullptr;
    if (type != std::type_index(typeid(Object)) && type != std::type_index(typeid(TextAsset)))
        return nullptr;
    if (!BuiltinPackage::IsOpen())
        BuiltinPackage::Open();
    auto archive = BuiltinPackage::Archive();
    const std::string exact = std::string(Resources::kFolder).append(path);
    std::optional<std::string> found;
    if (archive->Exists(exact))
        found = exact;
    // Tried in this order and skipped once something is found, so an exact entry wins over
    // "x.txt", and that over "x.json".
    for (const char* extension : {".txt", ".json", ".bytes"}) {
        if (!found && archive->Exists(exact + extension))
            found = exact + extension;
    }
    if (!found)
        return nullptr;
    const std::size_t slash = found->rfind('/');
    std::string name = found->substr(slash + 1);
    // Only the last extension goes: "bag.v2.txt" becomes "bag.v2". A name whose sole dot comes
    // first is kept whole.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return std::make_shared<TextAsset>(std::move(name), archive->ReadEntry(*found));
}

std::shared_ptr<ResourceRequest> ResourcesFolder::LoadAsync(std::string path, std::type_index type) {
    return std::make_shared<ResourceRequest>(std::move(path), type);
}

void ResourcesFolder::UnloadUnusedAssets() {
    Journal::Record(kJournalFacility, kUnloadUnusedAssetsCall);
}

ResourceRequest::ResourceRequest(std::string path, std::type_index type)
    : m_path(std::move(path)), m_type(type), m_startFrame(Time::FrameCount()) {}

bool ResourceRequest::IsFinished() {
    if (!m_finished && Time::FrameCount() - m_startFrame >= kFrames)
        Finish();
    return m_finished;
}

std::shared_ptr<Object> ResourceRequest::asset() {
    if (!m_finished)
        Finish();
    return m_asset;
}

void ResourceRequest::Finish() {
    // Set before Complete, so a completion handler that calls asset() gets the loaded object and
    // does not enter Finish again.
    m_finished = true;
    m_asset = ResourcesFolder::Load(m_path, m_type);
    Complete();
}

} // namespace Platform
