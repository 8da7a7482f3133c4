// The patch screen's code loading: the signed code manifest checked first, then the settings, the supplementary
// metadata and the code modules, each file against the manifest before and after deciphering.
#include <chrono>

#include "client/shell/CodeLoader.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/hotfix/TarselHotfixSettings.h"
#include "client/shell/record/QMRecord.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/crypto/SignatureUtil.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/json/JsonUtilityExtension.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/codeload/CodeModules.h"

namespace Vorex::Shell {
namespace {

using Platform::CodeLoad::CodeManifest;
using Platform::CodeLoad::CodeModules;
using Bytes = std::vector<std::uint8_t>;

std::string CodeFilePath(const std::string& name) {
    return std::string(CodeLoader::HotfixCodePath) + "/" + name + ".dll.bytes";
}

std::string MetaListPath() {
    return std::string(CodeLoader::HotfixMetaPath) + "/" + TarselHotfixController::kMetaListFile;
}

// A wait that ignores the time scale and is checked on the per-frame update, so at least one frame passes.
Platform::WaitForSecondsRealtime ShortWait() {
    return Platform::WaitForSecondsRealtime(0.001);
}

} // namespace

std::optional<CodeManifest> TarselHotfixController::VerifyCodeManifest() {
    using Core::FileSystem::InnerPackage;
    using Core::FileSystem::VFileSystem;
    const auto manifest = VFileSystem::ReadAllBytes(CodeManifest::kManifestFile);
    const auto signature = VFileSystem::ReadAllBytes(CodeManifest::kSignatureFile);
    // The key comes from the built-in package itself: a writable copy could have been put there by anyone.
    const auto key = InnerPackage::ExistsFile(CodeManifest::kPublicKeyFile)
                         ? InnerPackage::ReadAllBytes(CodeManifest::kPublicKeyFile)
                         : std::nullopt;
    if (!manifest || !signature || !key) {
        Log::Error(kManifestMissing, !manifest    ? CodeManifest::kManifestFile
                                     : !signature ? CodeManifest::kSignatureFile
                                                  : CodeManifest::kPublicKeyFile);
        return std::nullopt;
    }
    if (!Core::SignatureUtil::VerifyEd25519(*manifest, *signature, std::string(key->begin(), key->end()))) {
        Log::Error(kManifestBadSignature);
        return std::nullopt;
    }
    std::string why;
    auto parsed = CodeManifest::Parse(*manifest, &why);
    if (!parsed) {
        Log::Error(CodeManifest::kBadManifest, why);
        return std::nullopt;
    }
    if (parsed->version != codeResVersion) {
        Log::Error(kManifestVersion, parsed->version);
        return std::nullopt;
    }
    return parsed;
}

const Platform::CodeLoad::CodeManifestFile* TarselHotfixController::CheckStored(const std::string& path,
                                                                                const Bytes& stored) {
    const auto* entry = m_codeManifest ? m_codeManifest->Find(path) : nullptr;
    if (!entry) {
        Log::Error(kFileNotInManifest, path);
        return nullptr;
    }
    if (entry->size != stored.size() || entry->storedSha256 != CodeManifest::Sha256Hex(stored)) {
        Log::Error(kFileMismatch, path);
        return nullptr;
    }
    return entry;
}

std::optional<Bytes> TarselHotfixController::LoadStored(const std::string& virtualPath) {
    auto asset = Framework::Asset::AssetManager::LoadAsset(virtualPath);
    if (!asset)
        return std::nullopt;
    auto text = std::dynamic_pointer_cast<Platform::TextAsset>(asset->AssetObject());
    if (!text)
        return std::nullopt;
    asset->Retain();
    m_keptAssets.push_back(asset);
    return text->bytes();
}

std::optional<Bytes> TarselHotfixController::LoadFile(const std::string& virtualPath, const std::string& key) {
    auto stored = LoadStored(virtualPath);
    if (!stored)
        return std::nullopt;
    const auto* entry = CheckStored(virtualPath, *stored);
    if (!entry)
        return std::nullopt;
    if (key.empty())
        return stored;
    const auto start = std::chrono::steady_clock::now();
    auto plain = Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*stored), key);
    total += std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!plain) {
        Log::Error(kLoadFailedPrefix + virtualPath + kLoadFailedSuffix);
        return std::nullopt;
    }
    if (CodeManifest::Sha256Hex(*plain) != entry->plainSha256) {
        Log::Error(kPlainMismatch, virtualPath);
        return std::nullopt;
    }
    return plain;
}

Platform::Routine TarselHotfixController::StartLoad_HotfixCodes() {
    co_yield nullptr;
    m_finishedHotfix.reset();

    // Nothing is deciphered before the manifest is proven ours and every file it will read matches it.
    m_codeManifest = VerifyCodeManifest();
    if (!m_codeManifest)
        co_return;
    std::unique_ptr<TarselHotfixSettings> settings;
    {
        const std::string path =
            Core::FileSystem::VFileSystem::GetVorexSettingPath(TarselHotfixSettings::ConfigFileName);
        const auto stored = Core::FileSystem::VFileSystem::ReadAllBytes(path);
        const auto* entry = stored ? CheckStored(path, *stored) : nullptr;
        if (stored && !entry)
            co_return;
        if (stored) {
            const auto key = TarselHotfixSettings::Key();
            const auto plain = Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*stored),
                                                             std::span<const std::uint8_t>(key));
            if (plain && CodeManifest::Sha256Hex(*plain) != entry->plainSha256) {
                Log::Error(kPlainMismatch, path);
                co_return;
            }
            settings = TarselHotfixSettings::FromStored(*stored);
        }
    }
    const auto listBytes = LoadFile(MetaListPath(), "");
    if (!listBytes)
        throw std::runtime_error(kLoadFailedPrefix + MetaListPath() + kLoadFailedSuffix);
    const auto list = Core::JsonUtilityExtension::FromJsonArray<std::vector<std::string>>(
        std::string(listBytes->begin(), listBytes->end()));
    std::vector<std::string> modules = CodeLoader::ExtraFiles;
    modules.push_back(CodeLoader::CodeFile);
    for (const auto& entry : list)
        if (auto stored = LoadStored(entry + ".bytes"); !stored || !CheckStored(entry + ".bytes", *stored))
            co_return;
    for (const auto& name : modules)
        if (auto stored = LoadStored(CodeFilePath(name)); !stored || !CheckStored(CodeFilePath(name), *stored))
            co_return;
    if (!settings)
        throw std::runtime_error(std::string(kLoadFailedPrefix) + TarselHotfixSettings::ConfigFileName +
                                 kLoadFailedSuffix);

    CodeModules::SetServices(CodeLoader::Services());
    for (const auto& entry : list) {
        const auto bytes = LoadFile(entry + ".bytes", settings->DllEncryptKey);
        if (!bytes)
            throw std::runtime_error(kLoadFailedPrefix + entry + kLoadFailedSuffix);
        CodeModules::LoadMetadataForAOTAssembly(*bytes, Platform::CodeLoad::HomologousImageMode::SuperSet);
    }
    SetProgress(0.5f, "50%", Text(kLoadingData));
    co_yield ShortWait();

    auto loadModule = [&](const std::string& name) {
        const std::string path = CodeFilePath(name);
        const auto bytes = LoadFile(path, settings->DllEncryptKey);
        if (!bytes)
            throw std::runtime_error(kLoadFailedPrefix + path + kLoadFailedSuffix);
        return CodeModules::LoadFromBytes(name, *bytes, m_codeManifest->Find(path)->plainSha256);
    };
    for (const auto& name : CodeLoader::ExtraFiles)
        loadModule(name);
    SetProgress(0.8f, "80%", Text(kStartingScripts));
    co_yield ShortWait();

    const auto main = loadModule(CodeLoader::CodeFile);
    QMRecord::RecordTDEvent(kEventDllLoadComplete, nlohmann::json(""));
    CodeLoader::AddTypes(main->GetTypes());
    const auto entryType = main->GetType(kMainType);
    if (!entryType)
        throw std::runtime_error(std::string(kMainType) + " not found in " + CodeLoader::CodeFile);
    entryType->InvokeStatic(kStartGame);
    SetProgress(1, "100%", Text(kPlay));
    co_yield ShortWait();
}

bool TarselHotfixController::CodesInAssets() {
    for (const auto& module : CodeModules::Loaded()) {
        const auto type = module->GetType(kMainType);
        if (!type)
            continue;
        CodeLoader::AddTypes(module->GetTypes());
        type->InvokeStatic(kStartGame);
        return true;
    }
    Log::Error(kNoEntry);
    return false;
}

} // namespace Vorex::Shell
