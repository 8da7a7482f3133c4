// The patch screen's code loading: the signed code manifest checked first, then every file it reads (the settings,
// the supplementary metadata and the code modules) fetched once and checked against it, then each deciphered from
// the bytes checked and its deciphered image checked against the manifest (a module's through the sealed copy the
// loader maps, which a module is deciphered into).
#include <algorithm>
#include <chrono>
#include <utility>

#include "client/shell/CodeLoader.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/hotfix/StoredFileRepair.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/hotfix/TarselHotfixSettings.h"
#include "client/shell/record/QMRecord.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/crypto/SignatureUtil.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/json/JsonUtilityExtension.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/codeload/CodeModules.h"
#include "platform/nativeload/NativeLibrary.h"

namespace Vorex::Shell {
namespace {

using Platform::CodeLoad::CodeManifest;
using Platform::CodeLoad::CodeModules;
using Bytes = std::vector<std::uint8_t>;

// The stem comes in bare, so a module name `Foo` gives the code path followed by `/Foo.dll.bytes`.
// The same string is used to load the asset and to find its manifest entry, so both must spell it
// identically.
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

// Depends on codeResVersion being set beforehand, since the last check compares against it. The
// steps run from existence to signature to parsing to version, and each failure logs its own line
// and returns none.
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
        // Names the first absent file in the order manifest, signature, key; when several are
        // missing, the later ones are not reported.
        Log::Error(kManifestMissing, !manifest    ? CodeManifest::kManifestFile
                                     : !signature ? CodeManifest::kSignatureFile
                                                  : CodeManifest::kPublicKeyFile);
        return std::nullopt;
    }
    // The signature covers the exact bytes read, and it is checked before Parse, so the parser is
    // not given content that failed verification.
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
    // A correctly signed manifest of another release still fails here. The comparison is plain
    // string equality, with no notion of newer or older.
    if (parsed->version != codeResVersion) {
        Log::Error(kManifestVersion, parsed->version);
        return std::nullopt;
    }
    return parsed;
}

// The returned pointer points into m_codeManifest, so it dangles once that manifest is replaced or
// reset. Holders such as CheckedFile and CodeFiles must be dropped before then.
const Platform::CodeLoad::CodeManifestFile* TarselHotfixController::CheckStored(const std::string& path,
                                                                                const Bytes& stored) {
    // With no verified manifest held, the lookup yields null and the path is refused as if it were
    // unlisted.
    const auto* entry = m_codeManifest ? m_codeManifest->Find(path) : nullptr;
    if (!entry) {
        Log::Error(kFileNotInManifest, path);
        return nullptr;
    }
    // The size is compared first, so a file of the wrong length is refused without being hashed.
    if (entry->size != stored.size() || entry->storedSha256 != CodeManifest::Sha256Hex(stored)) {
        Log::Error(kFileMismatch, path);
        return nullptr;
    }
    return entry;
}

// Gives a reference into the text asset, valid while that asset lives. LoadChecked fills `asset`;
// a default-constructed CheckedFile has none and must not be asked.
const Bytes& TarselHotfixController::CheckedFile::Stored() const {
    return asset->bytes();
}

std::optional<TarselHotfixController::CheckedFile> TarselHotfixController::LoadChecked(const std::string& virtualPath) {
    auto asset = Framework::Asset::AssetManager::LoadAsset(virtualPath);
    if (!asset)
        return std::nullopt;
    auto text = std::dynamic_pointer_cast<Platform::TextAsset>(asset->AssetObject());
    if (!text)
        return std::nullopt;
    // The reference is retained and recorded before the check, so an asset that then fails it is
    // still in m_keptAssets and ReleaseKeptAssets can give it back.
    asset->Retain();
    m_keptAssets.push_back(asset);
    const auto* entry = CheckStored(virtualPath, text->bytes());
    if (!entry)
        return std::nullopt;
    return CheckedFile{virtualPath, std::move(text), entry};
}

std::optional<Bytes> TarselHotfixController::Decipher(const CheckedFile& file, const std::string& key) {
    const auto start = std::chrono::steady_clock::now();
    auto plain = Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(file.Stored()), key);
    // Milliseconds are added whether or not the deciphering worked, so `total` also includes
    // failed attempts.
    total += std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!plain)
        Log::Error(kLoadFailedPrefix + file.path + kLoadFailedSuffix);
    return plain;
}

// False covers two cases, bytes that do not decipher and a sink that stops the run; `refused`
// tells them apart for the log.
bool TarselHotfixController::DecipherInto(const CheckedFile& file, const std::string& key,
                                          const Core::EncryptUtil::PlainSink& sink) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Clock::duration handing{};
    bool refused = false;
    const bool deciphered =
        Core::EncryptUtil::AesDecryptPieces(std::span<const std::uint8_t>(file.Stored()), key, [&](auto piece) {
            // Time spent inside the sink is summed separately. If the whole call takes 50 ms and
            // the sink used 20 ms of it, `total` grows by 30.
            const auto from = Clock::now();
            refused = !sink(piece);
            handing += Clock::now() - from;
            return !refused;
        });
    // `total` is the deciphering alone, not the writes of what it gives.
    total += std::chrono::duration<float, std::milli>(Clock::now() - start - handing).count();
    // A refusal by the sink is not logged as a deciphering failure, because the stored file was
    // not at fault; the caller just receives false.
    if (!deciphered && !refused)
        Log::Error(kLoadFailedPrefix + file.path + kLoadFailedSuffix);
    return deciphered;
}

std::optional<Bytes> TarselHotfixController::DecipherChecked(const CheckedFile& file, const std::string& key) {
    auto plain = Decipher(file, key);
    // When Decipher has already failed and logged, `plain` is empty and passes through without a
    // second log line. A digest mismatch discards the bytes.
    if (plain && CodeManifest::Sha256Hex(*plain) != file.entry->plainSha256) {
        Log::Error(kPlainMismatch, file.path);
        return std::nullopt;
    }
    return plain;
}

// Works only while m_codeManifest holds a verified manifest, as LoadChecked looks the path up
// there. Each successful call also leaves one more retained reference in m_keptAssets.
std::optional<Bytes> TarselHotfixController::LoadFile(const std::string& virtualPath, const std::string& key) {
    const auto file = LoadChecked(virtualPath);
    if (!file)
        return std::nullopt;
    if (key.empty())
        return file->Stored();
    return DecipherChecked(*file, key);
}

// Takes a file that LoadChecked has already matched, so `file.entry` is set. The plain digest is
// handed to the loader instead of being computed here, which is why a mismatch comes back as an
// exception.
std::shared_ptr<Platform::CodeLoad::CodeModule>
TarselHotfixController::LoadModule(const std::string& name, const CheckedFile& file, const std::string& key) {
    const auto failed = [&] { return std::runtime_error(kLoadFailedPrefix + file.path + kLoadFailedSuffix); };
    // Deciphered straight into the memory file the loader maps: the module is never held whole in a buffer.
    const auto fill = [&](const CodeModules::ImageSink& sink) { return DecipherInto(file, key, sink); };
    try {
        auto module = CodeModules::LoadFromImage(name, fill, file.entry->plainSha256);
        if (!module)
            throw failed();
        return module;
    } catch (const Platform::DllNotFoundException& e) {
        // Only the loader's digest mismatch is turned into this class's log line and load error;
        // other loader exceptions travel on unchanged. The match is on the start of the message,
        // so text may follow the marker.
        if (!std::string_view(e.what()).starts_with(CodeModules::kDigestMismatch))
            throw;
        Log::Error(kPlainMismatch, file.path);
        throw failed();
    }
}

// Keeps the first `from` references. With 8 held and `from` 3, indexes 3 to 7 are released and 3
// remain. A `from` beyond the end releases nothing, and the min stops resize from adding null
// entries.
void TarselHotfixController::ReleaseKeptAssets(std::size_t from) {
    for (std::size_t i = from; i < m_keptAssets.size(); ++i)
        m_keptAssets[i]->Release();
    m_keptAssets.resize(std::min(from, m_keptAssets.size()));
}

// Expects an empty `files`: metadata and images are appended, so leftovers from an earlier attempt
// would shift the indexes and carry entries of the replaced manifest. On false, `files` may be
// partly filled and must not be used.
bool TarselHotfixController::FetchCheckedCode(CodeFiles& files, bool last) {
    using Core::FileSystem::VFileSystem;
    m_codeManifest = VerifyCodeManifest();
    if (!m_codeManifest)
        return false;
    files.settingsPath = VFileSystem::GetVorexSettingPath(TarselHotfixSettings::ConfigFileName);
    files.storedSettings = VFileSystem::ReadAllBytes(files.settingsPath);
    files.settingsEntry = files.storedSettings ? CheckStored(files.settingsPath, *files.storedSettings) : nullptr;
    // Settings that exist but do not match fail here. Settings that cannot be read do not;
    // storedSettings stays empty and StartLoad_HotfixCodes raises when it finds none.
    if (files.storedSettings && !files.settingsEntry)
        return false;
    const auto listFile = LoadChecked(MetaListPath());
    if (!listFile) {
        // The first attempt returns false so that the caller can try a repair; on the last one
        // nothing is left to try, so the error is raised. A list that is present but mismatched
        // takes this path too.
        if (last)
            throw std::runtime_error(kLoadFailedPrefix + MetaListPath() + kLoadFailedSuffix);
        return false;
    }
    // The list is parsed after its stored bytes matched the manifest, so the names it adds to the
    // fetch come from checked content.
    files.list = Core::JsonUtilityExtension::FromJsonArray<std::vector<std::string>>(
        std::string(listFile->Stored().begin(), listFile->Stored().end()));
    files.modules = CodeLoader::ExtraFiles;
    // The main module must stay last: StartLoad_HotfixCodes loads everything before the final
    // element as extras and takes back() as the one with the entry type.
    files.modules.push_back(CodeLoader::CodeFile);
    // Builds `metadata` in step with `list`, so metadata[i] belongs to list[i]; the deciphering
    // loop relies on that pairing.
    for (const auto& entry : files.list) {
        auto file = LoadChecked(entry + ".bytes");
        if (!file)
            return false;
        files.metadata.push_back(std::move(*file));
    }
    for (const auto& name : files.modules) {
        auto file = LoadChecked(CodeFilePath(name));
        if (!file)
            return false;
        files.images.push_back(std::move(*file));
    }
    return true;
}

// Runs in order: check, repair once if needed, settings, metadata, extra modules, main module,
// game start. Settings come before the rest because they hold the key for deciphering it.
Platform::Routine TarselHotfixController::StartLoad_HotfixCodes() {
    co_yield nullptr;
    m_finishedHotfix.reset();

    // Nothing is deciphered before the manifest is proven ours and every file it will read matches it. Each file
    // is fetched and checked once here; its stored bytes are what is deciphered below. A stored code file damaged
    // on the device since its install would be refused at every start: what fails is fetched again whole for the
    // installed version, once, and checked again. The damaged bundles are found by their catalogue's CRC; with
    // none, the small manifest files are what is fetched.
    const std::size_t kept = m_keptAssets.size();
    CodeFiles files;
    if (!FetchCheckedCode(files, false)) {
        using Core::FileSystem::OuterPackage;
        auto items = StoredFileRepair::DamagedBundles();
        if (items.empty())
            for (const std::string& path :
                 {std::string(CodeManifest::kManifestFile), std::string(CodeManifest::kSignatureFile),
                  Core::FileSystem::VFileSystem::GetVorexSettingPath(TarselHotfixSettings::ConfigFileName)})
                if (OuterPackage::Exists(path))
                    items.push_back({path, std::nullopt, std::nullopt, {}});
        // Nothing can be fetched again, so the routine ends; the refusal was already logged by
        // FetchCheckedCode.
        if (items.empty())
            co_return;
        auto outcome = std::make_shared<StoredFileRepair::Outcome>();
        // `outcome` is not consulted afterwards. Whether the repair helped is decided by the
        // second full check, which runs against the files as they now are.
        co_yield StoredFileRepair::Fetch(std::move(items), m_repairBases, codeResVersion, outcome);
        // Cleared before the references are released and the manifest is replaced, because its
        // assets and entry pointers belong to the first attempt.
        files = CodeFiles{};
        ReleaseKeptAssets(kept);
        // Reloads the bundles so that the second check reads the repaired ones instead of those
        // already open.
        Framework::Asset::AssetManager::UnloadBundleAndReInit();
        if (!FetchCheckedCode(files, true))
            co_return;
    }
    const std::string& settingsPath = files.settingsPath;
    const auto& storedSettings = files.storedSettings;
    const auto* settingsEntry = files.settingsEntry;
    const auto& list = files.list;
    const auto& modules = files.modules;
    auto& metadata = files.metadata;
    auto& images = files.images;

    std::unique_ptr<TarselHotfixSettings> settings;
    if (storedSettings) {
        const auto key = TarselHotfixSettings::Key();
        const auto plain = Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(*storedSettings),
                                                         std::span<const std::uint8_t>(key));
        // Deciphered settings with the wrong digest are logged and end the routine quietly, while
        // settings that do not decipher fall through to the exception below.
        if (plain && CodeManifest::Sha256Hex(*plain) != settingsEntry->plainSha256) {
            Log::Error(kPlainMismatch, settingsPath);
            co_return;
        }
        if (plain)
            settings = TarselHotfixSettings::FromPlain(*plain);
    }
    // Reached when the file was absent, did not decipher, or FromPlain produced nothing.
    if (!settings)
        throw std::runtime_error(std::string(kLoadFailedPrefix) + TarselHotfixSettings::ConfigFileName +
                                 kLoadFailedSuffix);

    CodeModules::SetServices(CodeLoader::Services());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto bytes = DecipherChecked(metadata[i], settings->DllEncryptKey);
        if (!bytes)
            throw std::runtime_error(kLoadFailedPrefix + list[i] + kLoadFailedSuffix);
        CodeModules::LoadMetadataForAOTAssembly(*bytes, Platform::CodeLoad::HomologousImageMode::SuperSet);
    }
    SetProgress(0.5f, "50%", Text(kLoadingData));
    // Gives up a frame so the new label can appear before the module loading, which then runs
    // without yielding.
    co_yield ShortWait();

    // Stops one short of the end: with three modules it loads indexes 0 and 1, leaving 2 for after
    // the next progress step. Writing `i + 1 < size` also avoids an unsigned wrap on an empty
    // list.
    for (std::size_t i = 0; i + 1 < modules.size(); ++i)
        LoadModule(modules[i], images[i], settings->DllEncryptKey);
    SetProgress(0.8f, "80%", Text(kStartingScripts));
    co_yield ShortWait();

    const auto main = LoadModule(modules.back(), images.back(), settings->DllEncryptKey);
    QMRecord::RecordTDEvent(kEventDllLoadComplete, nlohmann::json(""));
    // Types are registered before StartGame is invoked, so they are already in place when the
    // game's code first runs.
    CodeLoader::AddTypes(main->GetTypes());
    const auto entryType = main->GetType(kMainType);
    if (!entryType)
        throw std::runtime_error(std::string(kMainType) + " not found in " + CodeLoader::CodeFile);
    entryType->InvokeStatic(kStartGame);
    SetProgress(1, "100%", Text(kPlay));
    co_yield ShortWait();
}

// Borrows the loading's own check for a version that is not yet committed, then puts
// codeResVersion back and drops the manifest and the fetched references.
bool TarselHotfixController::CheckCodeOf(std::string version) {
    Framework::Asset::AssetManager::UnloadBundleAndReInit();
    // VerifyCodeManifest compares with codeResVersion, so the candidate stands in for it during
    // the check. For installed `1` and candidate `2`, a manifest for `2` passes and one for `1` is
    // refused.
    const std::string installed = std::exchange(codeResVersion, std::move(version));
    const std::size_t kept = m_keptAssets.size();
    CodeFiles files;
    bool accepted = false;
    // Exceptions are turned into a refusal here, so the restoring lines below run on failure as
    // well.
    try {
        accepted = FetchCheckedCode(files, false);
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
    codeResVersion = installed;
    // What the check fetched is not kept: the code loading fetches the committed version's files again.
    files = CodeFiles{};
    ReleaseKeptAssets(kept);
    // Comes after `files` is cleared, since its entries point into this manifest. Until
    // FetchCheckedCode runs again, CheckStored refuses all paths.
    m_codeManifest.reset();
    return accepted;
}

bool TarselHotfixController::CodesInAssets() {
    // The first loaded module that has the entry type wins and the search stops there, so
    // StartGame is invoked at most once per call. No manifest check takes place on this path.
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
