#include "client/shell/hotfix/TarselHotfixSettings.h"

#include <exception>

#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/codeload/CodePackaging.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Shell {

std::array<std::uint8_t, 32> TarselHotfixSettings::Key() {
    return Platform::CodeLoad::CodePackaging::SettingsKey(ConfigFileName);
}

std::unique_ptr<TarselHotfixSettings> TarselHotfixSettings::FromStored(const std::vector<std::uint8_t>& bytes) {
    try {
        const auto key = Key();
        const auto plain =
            Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(bytes), std::span<const std::uint8_t>(key));
        return plain ? FromPlain(*plain) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TarselHotfixSettings> TarselHotfixSettings::FromPlain(const std::vector<std::uint8_t>& bytes) {
    try {
        const std::string text(bytes.begin(), bytes.end());
        return std::make_unique<TarselHotfixSettings>(Platform::JsonRecord::FromJson<TarselHotfixSettings>(text));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TarselHotfixSettings> TarselHotfixSettings::Load() {
    const auto bytes =
        Core::FileSystem::VFileSystem::ReadAllBytes(Core::FileSystem::VFileSystem::GetVorexSettingPath(ConfigFileName));
    if (!bytes)
        return nullptr;
    return FromStored(*bytes);
}

} // namespace Vorex::Shell
