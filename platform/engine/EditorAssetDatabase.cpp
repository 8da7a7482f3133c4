/*
 * Answers asset lookups with null, journals a collection request, and keeps the build list in one
 * process-wide vector that the process reset empties.
 */
#include "platform/engine/EditorAssetDatabase.h"

#include <algorithm>
#include <mutex>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

std::vector<std::string>& Scenes() {
    static std::vector<std::string> scenes;
    return scenes;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "BuildSettings", [] { Scenes().clear(); });

} // namespace

std::shared_ptr<Object> EditorAssetDatabase::LoadAssetAtPath(const std::string&, std::type_index) {
    return nullptr;
}

void GarbageCollector::Collect() {
    Journal::Record(kJournalFacility, kCollectCall);
}

void BuildSettings::SetScenes(std::vector<std::string> scenePaths) {
    Scenes() = std::move(scenePaths);
}

int BuildSettings::GetBuildIndexByScenePath(const std::string& scenePath) {
    const auto& scenes = Scenes();
    const auto found = std::find(scenes.begin(), scenes.end(), scenePath);
    // The first match wins: with the list {A, B, A}, looking up A gives 0 and B gives 1. An empty
    // list gives -1.
    return found == scenes.end() ? -1 : static_cast<int>(found - scenes.begin());
}

} // namespace Platform
