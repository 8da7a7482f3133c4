#include "platform/bundles/AssetBundle.h"

#include <algorithm>
#include <exception>

#include "platform/bundles/AudioClip.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/BuiltinPackage.h"

namespace Platform {

namespace {

std::string Format(std::string text, std::initializer_list<std::string_view> values) {
    std::size_t i = 0;
    for (auto value : values) {
        const std::string token = "{" + std::to_string(i++) + "}";
        if (auto at = text.find(token); at != std::string::npos)
            text.replace(at, token.size(), value);
    }
    return text;
}

std::shared_ptr<Object> MakeTexture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4)
        throw std::runtime_error(BundleFormat::kAssetOutOfRange);
    const int width = bytes[0] | (bytes[1] << 8), height = bytes[2] | (bytes[3] << 8);
    if (bytes.size() != 4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::runtime_error(BundleFormat::kAssetOutOfRange);
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->SetName(name);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = bytes.data() + 4 + (static_cast<std::size_t>(y) * width + x) * 4;
            texture->SetPixel(x, y, Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    return texture;
}

} // namespace

// The bytes of one bundle: a window of a built-in package entry or of a plain file.
struct AssetBundle::Source {
    std::string entry;                // built-in package entry (relative to "assets/"), or empty
    std::unique_ptr<FileStream> file; // a plain file, or null
    std::uint64_t base = 0;           // the bundle's first byte in the entry or file
    std::uint64_t size = 0;           // bytes from base to the end

    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) {
        if (file) {
            std::vector<std::uint8_t> bytes(count);
            file->Seek(static_cast<std::int64_t>(base + offset), SeekOrigin::Begin);
            std::size_t got = 0;
            while (got < count) {
                const auto n = file->Read(std::span<std::uint8_t>(bytes.data() + got, count - got));
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            bytes.resize(got);
            return bytes;
        }
        return BuiltinPackage::Read(entry, base + offset, count);
    }
};

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<BundleFormat::ManifestEntry> bundles)
    : Object(std::move(name)), m_bundles(std::move(bundles)) {
    for (std::size_t i = 0; i < m_bundles.size(); ++i)
        m_byName.emplace(m_bundles[i].name, i);
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(m_bundles.size());
    for (const auto& b : m_bundles)
        names.push_back(b.name);
    return names;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const std::string& bundleName) const {
    const auto it = m_byName.find(bundleName);
    return it == m_byName.end() ? Hash128{} : m_bundles[it->second].hash;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundleName) const {
    std::vector<std::string> names;
    if (const auto it = m_byName.find(bundleName); it != m_byName.end())
        for (auto index : m_bundles[it->second].dependencies)
            names.push_back(m_bundles[index].name); // in range: ParseManifest checked every index
    return names;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::uint64_t offset) {
    try {
        auto source = std::make_unique<Source>();
        source->base = offset;
        std::uint64_t total = 0;
        const std::string root = Application::StreamingAssetsPath() + "/";
        if (!Application::StreamingAssetsPath().empty() && path.starts_with(root)) {
            source->entry = path.substr(root.size());
            if (!BuiltinPackage::Exists(source->entry))
                throw std::runtime_error("no such entry in the built-in package");
            total = BuiltinPackage::Size(source->entry);
        } else {
            source->file = std::make_unique<FileStream>(path, FileMode::Open, FileAccess::Read);
            total = static_cast<std::uint64_t>(source->file->Length());
        }
        if (offset > total)
            throw std::runtime_error(BundleFormat::kTruncatedHeader);
        source->size = total - offset;
        std::string error;
        const auto prefix = source->Read(0, BundleFormat::kPrefixSize);
        const auto headerSize = BundleFormat::ReadHeaderSize(prefix, error);
        if (!headerSize)
            throw std::runtime_error(error);
        const auto headerBytes = source->Read(0, std::min<std::uint64_t>(*headerSize, source->size));
        auto header = BundleFormat::Parse(headerBytes, source->size, error);
        if (!header)
            throw std::runtime_error(error);
        return std::make_shared<AssetBundle>(std::move(source), std::move(*header));
    } catch (const std::exception& e) {
        Log::Error(Format(kLoadFailed, {path, e.what()}));
        return nullptr;
    }
}

AssetBundle::AssetBundle(std::unique_ptr<Source> source, BundleFormat::Header header)
    : Object(header.bundleName), m_source(std::move(source)), m_header(std::move(header)) {
    for (std::size_t i = 0; i < m_header.assets.size(); ++i)
        m_byName.insert_or_assign(m_header.assets[i].name, i);
}

AssetBundle::~AssetBundle() = default;

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : m_header.assets)
        names.push_back(a.name);
    return names;
}

bool AssetBundle::Contains(const std::string& assetName) const {
    return m_byName.contains(assetName);
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& assetName) {
    if (auto it = m_loaded.find(assetName); it != m_loaded.end())
        return it->second;
    const auto at = m_byName.find(assetName);
    if (!m_source || at == m_byName.end())
        return nullptr;
    const auto& entry = m_header.assets[at->second];
    try {
        auto bytes = m_source->Read(entry.dataOffset, static_cast<std::size_t>(entry.dataSize));
        if (bytes.size() != entry.dataSize)
            throw std::runtime_error(BundleFormat::kAssetOutOfRange);
        std::shared_ptr<Object> object;
        if (entry.type == BundleFormat::kManifestAsset) {
            std::string error;
            auto bundles = BundleFormat::ParseManifest(bytes, error);
            if (!bundles)
                throw std::runtime_error(error);
            object = std::make_shared<AssetBundleManifest>(entry.name, std::move(*bundles));
        } else if (entry.type == BundleFormat::kAudioClipAsset) {
            object = std::make_shared<AudioClip>(entry.name, bytes);
        } else if (entry.type == BundleFormat::kTexture2DAsset) {
            object = MakeTexture(entry.name, bytes);
        } else {
            object = std::make_shared<TextAsset>(entry.name, std::move(bytes));
        }
        m_loaded.emplace(assetName, object);
        return object;
    } catch (const std::exception& e) {
        Log::Error(Format(kAssetLoadFailed, {assetName, m_header.bundleName, e.what()}));
        return nullptr;
    }
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& assetName, std::type_index type) {
    auto object = LoadAsset(assetName);
    if (!object || type == std::type_index(typeid(Object)))
        return object;
    // The dynamic type is taken from a plain reference, so typeid evaluates nothing with side effects.
    const Object& loaded = *object;
    if (std::type_index(typeid(loaded)) != type)
        return nullptr;
    return object;
}

void AssetBundle::UnloadAsset(const std::shared_ptr<Object>& asset) {
    if (asset)
        Object::DestroyImmediate(asset);
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets() {
    std::vector<std::shared_ptr<Object>> objects;
    for (const auto& a : m_header.assets)
        if (auto object = LoadAsset(a.name))
            objects.push_back(std::move(object));
    return objects;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    m_source.reset();
    if (unloadAllLoadedObjects)
        for (auto& [name, object] : m_loaded)
            Object::DestroyImmediate(object);
    m_loaded.clear();
}

} // namespace Platform
