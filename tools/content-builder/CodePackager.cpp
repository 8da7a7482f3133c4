#include "tools/content-builder/CodePackager.h"

#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "framework/core/crypto/SignatureUtil.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/CodePackaging.h"
#include "platform/codeload/MetadataImage.h"

namespace Vorex::Tools::ContentBuilder {
namespace {

using Platform::CodeLoad::CodeManifest;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The client pads a text key with blanks to 32 UTF-16 units and takes the first 32 UTF-8 bytes; for ASCII keys,
// the only ones accepted here, that is the text padded with blanks to 32 bytes.
std::vector<std::uint8_t> TextKey(const std::string& key) {
    std::vector<std::uint8_t> bytes(key.begin(), key.end());
    bytes.resize(32, ' ');
    return bytes;
}

} // namespace

std::vector<std::uint8_t> CodePackager::Encipher(const std::vector<std::uint8_t>& plain, const std::uint8_t* key) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<std::uint8_t> out(plain.size() + 16);
    int written = 0, last = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw std::runtime_error("code packaging: enciphering failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::vector<CodePackageFile> CodePackager::Package(const CodePackageDescription& description) {
    if (description.modules.empty())
        throw std::invalid_argument("code packaging: no code module");
    if (description.dllEncryptKey.empty() || description.dllEncryptKey.size() > 32)
        throw std::invalid_argument("code packaging: the module key must be 1 to 32 characters");
    for (unsigned char c : description.dllEncryptKey)
        if (c < 0x20 || c > 0x7e)
            throw std::invalid_argument("code packaging: the module key must be printable ASCII");
    const std::string publicKey = Core::SignatureUtil::PublicKeyPem(description.privateKeyPem);
    if (publicKey.empty())
        throw std::invalid_argument("code packaging: the signing key is not an Ed25519 private key");

    const std::vector<std::uint8_t> dllKey = TextKey(description.dllEncryptKey);
    std::vector<CodePackageFile> files;
    CodeManifest manifest;
    manifest.version = description.resourceVersion;
    auto add = [&](std::string path, const std::vector<std::uint8_t>& plain, const std::uint8_t* key, bool asset) {
        std::vector<std::uint8_t> stored = key ? Encipher(plain, key) : plain;
        manifest.files.push_back(
            {path, stored.size(), CodeManifest::Sha256Hex(stored), CodeManifest::Sha256Hex(plain)});
        files.push_back({std::move(path), std::move(stored), asset});
    };

    nlohmann::ordered_json settings;
    settings["Enabled"] = true;
    settings["DllEncryptKey"] = description.dllEncryptKey;
    nlohmann::ordered_json hotfix = nlohmann::ordered_json::array(), aot = nlohmann::ordered_json::array();
    for (const auto& module : description.modules)
        hotfix.push_back(module.name);
    for (const auto& name : description.aotModules)
        aot.push_back(name);
    settings["HotfixAssemblies"] = hotfix;
    settings["AOTAssemblies"] = aot;
    const auto settingsKey = Platform::CodeLoad::CodePackaging::SettingsKey("TarselHotfixSettings.txt");
    add(kSettingsFile, Bytes(settings.dump()), settingsKey.data(), false);

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& name : description.aotModules)
        list.push_back(std::string(kMetaPath) + "/" + name + ".dll");
    add(std::string(kMetaPath) + "/" + kMetaList, Bytes(list.dump()), nullptr, true);
    for (const auto& name : description.aotModules) {
        Platform::CodeLoad::MetadataImage image;
        image.assemblyName = name;
        add(std::string(kMetaPath) + "/" + name + ".dll.bytes", image.Write(), dllKey.data(), true);
    }
    for (const auto& module : description.modules)
        add(std::string(kCodePath) + "/" + module.name + ".dll.bytes", module.bytes, dllKey.data(), true);

    files.push_back({CodeManifest::kPublicKeyFile, Bytes(publicKey), false});
    const std::vector<std::uint8_t> manifestBytes = Bytes(manifest.ToJson());
    const auto signature = Core::SignatureUtil::SignEd25519(manifestBytes, description.privateKeyPem);
    if (!signature)
        throw std::invalid_argument("code packaging: signing the code manifest failed");
    files.push_back({CodeManifest::kManifestFile, manifestBytes, false});
    files.push_back({CodeManifest::kSignatureFile, *signature, false});
    return files;
}

} // namespace Vorex::Tools::ContentBuilder
