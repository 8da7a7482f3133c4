// tools/content-builder/CodePackager.h
//
// CodePackager — packages the hot-loaded code the way the client's code loading reads it: the enciphered settings
// file "VorexSetting/TarselHotfixSettings.txt" (AES-256-ECB under the settings key of CodePackaging), the
// metadata list "aotdlls.json", one metadata image per ahead-of-time module and the code modules, the last two
// enciphered with the settings' DllEncryptKey. For the resource version it packages, it writes the code manifest
// (every file above with its size and stored and deciphered SHA-256) and its Ed25519 signature by the private key
// it is given, and the public key as the built-in setting the client checks with. The private key is read from a
// file the caller names; it is never written anywhere.
// Errors: std::invalid_argument for a description that cannot be packaged (no module, a DllEncryptKey that is
// empty or not ASCII, a key that is not an Ed25519 private key).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

struct CodeModuleInput {
    std::string name; // "Scripts", "Codes"
    std::vector<std::uint8_t> bytes;
};

struct CodePackageDescription {
    std::string resourceVersion;
    std::string dllEncryptKey;
    // In load order; the extra modules first and the main module ("Codes") last.
    std::vector<CodeModuleInput> modules;
    // Names of the ahead-of-time modules that get a metadata image.
    std::vector<std::string> aotModules;
    std::string privateKeyPem;
};

// One packaged file: its virtual path as the client asks for it, and its stored bytes.
struct CodePackageFile {
    std::string virtualPath;
    std::vector<std::uint8_t> bytes;
    // True for a file read as an asset (code, metadata and their list), false for a settings file.
    bool asset = false;
};

class CodePackager {
public:
    static constexpr const char* kSettingsFile = "VorexSetting/TarselHotfixSettings.txt";
    static constexpr const char* kCodePath = "Assets/HotUpdateDlls/HotUpdateDll";
    static constexpr const char* kMetaPath = "Assets/HotUpdateDlls/MetaDataDll";
    static constexpr const char* kMetaList = "aotdlls.json";

    // The packaged files: the settings, the metadata list, the metadata images, the modules, then the public key,
    // the manifest and its signature.
    static std::vector<CodePackageFile> Package(const CodePackageDescription& description);
    // AES-256-ECB with PKCS#7 under the 32 bytes `key` (the builder's half of the client's EncryptUtil).
    static std::vector<std::uint8_t> Encipher(const std::vector<std::uint8_t>& plain, const std::uint8_t* key);
};

} // namespace Vorex::Tools::ContentBuilder
