/*
 * Holds the one settings object behind a lazily filled pointer that GetInstance, Save and the test
 * reset work around. Save writes the object it is called on and leaves the pointer alone.
 */
#include "framework/core/filesystem/VorexSetting.h"

#include <memory>

#include "framework/core/filesystem/VFileSystem.h"
#include "platform/json/JsonRecord.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

namespace {

// A function-local static is built on first use, so it works whatever order static initialisers
// run in.
std::unique_ptr<VorexSetting>& Cached() {
    static std::unique_ptr<VorexSetting> instance;
    return instance;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "VorexSetting", [] { VorexSetting::ResetForTests(); });

} // namespace

VorexSetting& VorexSetting::GetInstance() {
    auto& cached = Cached();
    if (cached)
        return *cached;
    using FileSystem::VFileSystem;
    if (VFileSystem::Exists(kFilePath)) {
        const std::string text = VFileSystem::ReadAllText(kFilePath, TextEncoding::UTF8);
        cached = std::make_unique<VorexSetting>(Platform::JsonRecord::FromJson<VorexSetting>(text));
    } else {
        // Stays local until the write returns: if that throws, the next call starts over.
        auto created = std::make_unique<VorexSetting>();
        VFileSystem::WriteAllText(kFilePath, Platform::JsonRecord::ToJson(*created, true));
        cached = std::move(created);
    }
    return *cached;
}

void VorexSetting::Save() const {
    // The writable copy, never the built-in file's path (the built-in package is read-only).
    FileSystem::VFileSystem::WriteAllText(kFilePath, Platform::JsonRecord::ToJson(*this, true));
}

// References handed out by GetInstance dangle after this.
void VorexSetting::ResetForTests() {
    Cached().reset();
}

} // namespace Vorex::Core
