/*
 * Opens a bundle at an offset of a package entry or plain file, checks its header, and turns its
 * stored assets into engine objects on request. LoadFromFile registers the bundle's name in a
 * process-wide set, and Unload or the destructor takes it out again. LoadAsset looks an asset up
 * by name, reads its bytes through Source, chooses a builder by the stored type and caches the
 * result. Materials, templates and data records can name other assets, which are loaded through
 * the same LoadAsset, so building can nest. The asynchronous requests count frames and then run
 * these same loads synchronously on the calling thread.
 */
#include "platform/bundles/AssetBundle.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>

#include "platform/bundles/AudioClip.h"
#include "platform/bundles/DataAsset.h"
#include "platform/bundles/SpriteAtlas.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/FileStream.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Texture2DArray.h"
#include "platform/storage/BuiltinPackage.h"
#include "platform/text/FormatText.h"

namespace Platform {

namespace {

// The bundles open now, by name: the engine refuses a second open of one.
struct OpenBundles {
    std::mutex mutex;
    // Keyed by the name in the bundle's own header, not by its path, so the same bundle reached
    // through two paths still counts as one.
    std::set<std::string> names;
};
OpenBundles& Open() {
    // Never destroyed: a bundle kept alive by another static closes itself from its destructor at exit.
    static OpenBundles& open = *new OpenBundles;
    return open;
}
// A process reset empties the set but keeps the object itself, so references returned by Open()
// stay valid.
[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "AssetBundle", [] {
    std::lock_guard lock(Open().mutex);
    Open().names.clear();
});

// Marks an asset as being built while it lives, so a resolve naming it (itself, or a ring) is refused.
struct Building {
    // The guards nest strictly, so popping the back removes this guard's own name. As the pop sits
    // in the destructor, a build that throws also takes its name off the list.
    Building(std::vector<std::string>& list, const std::string& name) : building(list) { building.push_back(name); }
    ~Building() { building.pop_back(); }
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
    std::vector<std::string>& building;
};

// Takes the mutex itself, and std::mutex is not recursive, so it must not be called with the lock
// held. Erasing a name that is not in the set does nothing.
void Close(const std::string& name) {
    std::lock_guard lock(Open().mutex);
    Open().names.erase(name);
}

// RGBA bytes from `p` into the texels, 4 per texel; where the next texel's bytes start.
const std::uint8_t* ReadTexels(std::span<Color> texels, const std::uint8_t* p) {
    for (Color& texel : texels) {
        texel = Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        p += 4;
    }
    return p;
}

// Accepts two layouts: one with stored mip levels, recognised first, and a plain one of a 4-byte
// size followed by RGBA bytes. Reports failure by throwing, where the builders below return null
// and fill `error`; LoadAsset handles both.
std::shared_ptr<Object> MakeTexture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (BundleFormat::IsTextureWithLevels(bytes)) {
        std::string error;
        const auto data = BundleFormat::ParseTextureWithLevels(bytes, error);
        if (!data)
            throw std::runtime_error(error);
        auto texture =
            std::make_shared<Texture2D>(data->width, data->height, TextureFormat::RGBA32, data->mipCount, false);
        texture->SetName(name);
        // The levels lie back to back starting with level 0, so the end of one ReadTexels call is
        // the start of the next level.
        const std::uint8_t* p = data->rgba.data();
        for (int m = 0; m < data->mipCount; ++m)
            p = ReadTexels(texture->GetMipData(m), p);
        return texture;
    }
    // The four size bytes must exist before they are read below.
    if (bytes.size() < 4)
        throw std::runtime_error(BundleFormat::kAssetOutOfRange);
    // Width and height are 16-bit little-endian: bytes 0, 1, 64, 0 give a width of 256 and a
    // height of 64.
    const int width = bytes[0] | (bytes[1] << 8), height = bytes[2] | (bytes[3] << 8);
    // The length must match exactly, so both short data and trailing bytes are refused: a 2 x 2
    // texture takes 4 + 2 * 2 * 4 = 20 bytes. The casts come before the multiplication because
    // 65535 * 65535 does not fit in an int.
    if (bytes.size() != 4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::runtime_error(BundleFormat::kAssetOutOfRange);
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->SetName(name);
    ReadTexels(texture->GetMipData(0), bytes.data() + 4);
    return texture;
}

std::shared_ptr<Object> MakeTextureArray(const std::string& name, std::span<const std::uint8_t> bytes,
                                         std::string& error) {
    const auto data = BundleFormat::ParseTextureArray(bytes, error);
    if (!data)
        return nullptr;
    auto array =
        std::make_shared<Texture2DArray>(data->width, data->height, data->depth, TextureFormat::RGBA32, data->mipCount);
    array->SetName(name);
    const std::uint8_t* p = data->rgba.data();
    // The stored order is all slices of one level, then the next level. With two slices and two
    // levels the (slice, level) order is (0,0), (1,0), (0,1), (1,1); swapping the loops would put
    // pixels in the wrong slice.
    for (int m = 0; m < data->mipCount; ++m)
        for (int slice = 0; slice < data->depth; ++slice)
            p = ReadTexels(array->GetMipData(slice, m), p);
    return array;
}

// Copies the parsed float arrays into engine vectors. A list that is empty in the data gives an
// empty list in the mesh. Returns null with `error` set when the data does not parse.
std::shared_ptr<Object> MakeMesh(const std::string& name, std::span<const std::uint8_t> bytes, std::string& error) {
    auto data = BundleFormat::ParseMesh(bytes, error);
    if (!data)
        return nullptr;
    auto mesh = std::make_shared<Mesh>(name);
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    for (const auto& v : data->vertices)
        vertices.push_back({v[0], v[1], v[2]});
    for (const auto& n : data->normals)
        normals.push_back({n[0], n[1], n[2]});
    for (const auto& t : data->uv)
        uv.push_back({t[0], t[1]});
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles({data->triangles.begin(), data->triangles.end()});
    return mesh;
}

// The sprites are made here and handed to the atlas alone. They do not enter the bundle's cache,
// so LoadAsset does not find them by name unless the bundle also stores an asset of that name.
std::shared_ptr<Object> MakeSpriteAtlas(const std::string& name, std::span<const std::uint8_t> bytes,
                                        std::string& error) {
    auto data = BundleFormat::ParseSpriteAtlas(bytes, error);
    if (!data)
        return nullptr;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const auto& s : *data)
        sprites.push_back(std::make_shared<Sprite>(s.name, Vector2{s.width, s.height}));
    return std::make_shared<SpriteAtlas>(name, std::move(sprites));
}

} // namespace

// The bytes of one bundle: a window of a built-in package entry or of a plain file.
struct AssetBundle::Source {
    std::string entry;                // built-in package entry (relative to "assets/"), or empty
    std::unique_ptr<FileStream> file; // a plain file, or null
    std::uint64_t base = 0;           // the bundle's first byte in the entry or file
    std::uint64_t size = 0;           // bytes from base to the end

    // May return fewer bytes than asked for when the file ends early, without an error. Callers
    // that need the full range compare the size of the result with what they asked for.
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) {
        if (file) {
            std::vector<std::uint8_t> bytes(count);
            file->Seek(static_cast<std::int64_t>(base + offset), SeekOrigin::Begin);
            std::size_t got = 0;
            // One read may deliver only part of the request, so it continues until the count is
            // reached or the stream gives nothing more.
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

// The index maps a name to its position in m_bundles, which does not change after construction.
// emplace keeps the first entry when a name occurs twice.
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

// Dependencies are stored as positions in the manifest: an entry with dependencies 0 and 2 yields
// the names of the first and third bundles. Only direct ones are listed, so a caller wanting the
// full closure has to follow the names itself.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundleName) const {
    std::vector<std::string> names;
    if (const auto it = m_byName.find(bundleName); it != m_byName.end())
        for (auto index : m_bundles[it->second].dependencies)
            names.push_back(m_bundles[index].name); // in range: ParseManifest checked every index
    return names;
}

// Works in stages: find the container and its length, read the fixed prefix to learn the header's
// size, read and parse the whole header, then claim the name. Every std::exception on the way ends
// in the catch below as one logged error and a null result.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::uint64_t offset) {
    try {
        auto source = std::make_unique<Source>();
        source->base = offset;
        std::uint64_t total = 0;
        const std::string root = Application::StreamingAssetsPath() + "/";
        // With an empty root path the prefix would be just "/" and every absolute path would look
        // like a package path, hence the first test. The entry keeps what follows the root and its
        // slash.
        if (!Application::StreamingAssetsPath().empty() && path.starts_with(root)) {
            source->entry = path.substr(root.size());
            if (!BuiltinPackage::Exists(source->entry))
                throw std::runtime_error("no such entry in the built-in package");
            total = BuiltinPackage::Size(source->entry);
        } else {
            source->file = std::make_unique<FileStream>(path, FileMode::Open, FileAccess::Read);
            total = static_cast<std::uint64_t>(source->file->Length());
        }
        // Must come before the subtraction below: both values are unsigned, so an offset past the
        // end would wrap round to a huge size.
        if (offset > total)
            throw std::runtime_error(BundleFormat::kTruncatedHeader);
        source->size = total - offset;
        std::string error;
        const auto prefix = source->Read(0, BundleFormat::kPrefixSize);
        const auto headerSize = BundleFormat::ReadHeaderSize(prefix, error);
        if (!headerSize)
            throw std::runtime_error(error);
        // Reads again from the bundle's start, so the prefix is part of the bytes parsed. The
        // declared size is capped at what the container holds, so a wrong header cannot ask for an
        // oversized read.
        const auto headerBytes = source->Read(0, std::min<std::uint64_t>(*headerSize, source->size));
        auto header = BundleFormat::Parse(headerBytes, source->size, error);
        if (!header)
            throw std::runtime_error(error);
        {
            std::lock_guard lock(Open().mutex);
            // Testing and claiming the name are one insert under the lock, so of two opens of the
            // same name just one succeeds. It comes after parsing because the name is in the
            // header, and so a file that does not parse leaves no name behind.
            if (!Open().names.insert(header->bundleName).second) {
                Log::Error(FormatText(kAlreadyLoaded, {header->bundleName}));
                return nullptr;
            }
        }
        return std::make_shared<AssetBundle>(std::move(source), std::move(*header));
    } catch (const std::exception& e) {
        Log::Error(FormatText(kLoadFailed, {path, e.what()}));
        return nullptr;
    }
}

// The base class is initialised before the members, so it reads the bundle name before `header` is
// moved from.
AssetBundle::AssetBundle(std::unique_ptr<Source> source, BundleFormat::Header header)
    : Object(header.bundleName), m_source(std::move(source)), m_header(std::move(header)) {
    for (std::size_t i = 0; i < m_header.assets.size(); ++i) {
        // When a name occurs twice the later entry wins, here and so in every lookup through
        // m_byName.
        m_byName.insert_or_assign(m_header.assets[i].name, i);
        if (m_header.assets[i].type == BundleFormat::kSceneAsset)
            m_scenePaths.push_back(m_header.assets[i].name);
    }
}

// A set m_source means this bundle still holds its name. After Unload the name may belong to a
// newer open of the same bundle, which must not be erased here.
AssetBundle::~AssetBundle() {
    if (m_source)
        Close(m_header.bundleName);
}

std::vector<std::string> AssetBundle::OpenBundleNames() {
    std::lock_guard lock(Open().mutex);
    // The copy is made before the lock is released. The names come out sorted, as the set keeps
    // them.
    return {Open().names.begin(), Open().names.end()};
}

// Only remembers what to open and the current frame; the file is not touched until Finish.
AssetBundleCreateRequest::AssetBundleCreateRequest(std::string path, std::uint64_t offset)
    : m_path(std::move(path)), m_offset(offset), m_startFrame(Time::FrameCount()) {}

float AssetBundleCreateRequest::RawProgress() const {
    if (m_finished)
        return 1.0f;
    // The cast makes this a float division: one frame after the start, with kFrames at 2, it gives
    // 0.5. It can reach 1 before the open has run, as the open waits for IsFinished() or
    // assetBundle().
    return std::min(1.0f, static_cast<float>(Time::FrameCount() - m_startFrame) / kFrames);
}

// A request made in frame 10 stays unfinished in frame 11; the first call in frame 12 or later
// performs the whole open before returning. Without a call here or to assetBundle(), nothing is
// opened.
bool AssetBundleCreateRequest::IsFinished() {
    if (!m_finished && Time::FrameCount() - m_startFrame >= kFrames)
        Finish();
    return m_finished;
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() {
    if (!m_finished)
        Finish();
    return m_bundle;
}

void AssetBundleCreateRequest::Finish() {
    // Set before the load, so a call back into this request meanwhile does not start a second
    // open, which would be refused as a double one.
    m_finished = true;
    m_bundle = AssetBundle::LoadFromFile(m_path, m_offset);
    // Comes last so that the result is already in place for whatever completion sets off.
    Complete();
}

// Holds the bundle by shared pointer, which keeps it alive until the load has run. It can still be
// unloaded in the meantime; the load then gives null.
AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string assetName,
                                       std::optional<std::type_index> type)
    : m_bundle(std::move(bundle)), m_assetName(std::move(assetName)), m_type(type), m_startFrame(Time::FrameCount()) {}

bool AssetBundleRequest::IsFinished() {
    if (!m_finished && Time::FrameCount() - m_startFrame >= kFrames)
        Finish();
    return m_finished;
}

std::shared_ptr<Object> AssetBundleRequest::asset() {
    if (!m_finished)
        Finish();
    return m_asset;
}

void AssetBundleRequest::Finish() {
    m_finished = true;
    // With a type given, an asset of another exact type gives null; without one, whatever object
    // the name yields is accepted.
    m_asset = m_type ? m_bundle->LoadAsset(m_assetName, *m_type) : m_bundle->LoadAsset(m_assetName);
    Complete();
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         std::uint64_t offset) {
    return std::make_shared<AssetBundleCreateRequest>(path, offset);
}

// Null once the bundle is unloaded. The bundle must be owned by a shared_ptr, as LoadFromFile
// makes it, because the request takes a share of it.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetName,
                                                                std::optional<std::type_index> type) {
    if (!m_source)
        return nullptr;
    return std::make_shared<AssetBundleRequest>(std::static_pointer_cast<AssetBundle>(shared_from_this()), assetName,
                                                type);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : m_header.assets)
        if (a.type != BundleFormat::kSceneAsset)
            names.push_back(a.name);
    return names;
}

// Scenes do not count as assets: a scene path gives false here, and LoadAsset gives null for it.
// The answer comes from the header, so it stays the same after Unload.
bool AssetBundle::Contains(const std::string& assetName) const {
    const auto it = m_byName.find(assetName);
    return it != m_byName.end() && m_header.assets[it->second].type != BundleFormat::kSceneAsset;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    return m_scenePaths;
}

// Builds new objects on each call and keeps none of them in m_loaded, so Unload(true) does not
// destroy a scene's objects, only the assets loaded for them.
std::optional<std::vector<std::shared_ptr<SceneObject>>> AssetBundle::BuildScene(const std::string& scenePath) {
    const auto at = m_byName.find(scenePath);
    // Holds the reason for the log line at the end: this one stands when the lookup fails, and
    // parsing or a short read replaces it.
    std::string error = kNoSuchScene;
    if (m_source && at != m_byName.end() && m_header.assets[at->second].type == BundleFormat::kSceneAsset) {
        const auto& entry = m_header.assets[at->second];
        const auto bytes = m_source->Read(entry.dataOffset, static_cast<std::size_t>(entry.dataSize));
        const auto roots = bytes.size() == entry.dataSize ? BundleFormat::ParseScene(bytes, error) : std::nullopt;
        if (bytes.size() != entry.dataSize)
            error = BundleFormat::kAssetOutOfRange;
        if (roots) {
            std::vector<std::shared_ptr<SceneObject>> objects;
            // No Building guard is needed here, because ResolverFor refuses scene entries and so a
            // scene cannot come to name itself.
            for (const auto& root : *roots)
                objects.push_back(TemplateComponents::Build(root, ResolverFor(scenePath)));
            return objects;
        }
    }
    Log::Error(FormatText(kAssetLoadFailed, {scenePath, m_header.bundleName, error}));
    return std::nullopt;
}

// Only successes are cached, so a failing asset is read and logged again on each request. An
// unknown name, a scene path or an unloaded bundle gives null without a log line. Nested loads add
// to m_loaded while an outer one is running, so no iterator into it may be kept across a build.
std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& assetName) {
    if (auto it = m_loaded.find(assetName); it != m_loaded.end())
        return it->second;
    const auto at = m_byName.find(assetName);
    if (!m_source || at == m_byName.end() || m_header.assets[at->second].type == BundleFormat::kSceneAsset)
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
        } else if (entry.type == BundleFormat::kTemplateAsset) {
            std::string error;
            const auto node = BundleFormat::ParseTemplate(bytes, error);
            if (!node)
                throw std::runtime_error(error);
            // Covers the whole build, during which this asset is not yet in m_loaded. If template
            // A names record B and B names A, the list is A, B when A is asked for again, and the
            // resolver answers null instead of recursing without end.
            const Building building(m_building, assetName);
            object =
                SceneObject::BuildTemplate([&] { return TemplateComponents::Build(*node, ResolverFor(assetName)); });
        } else if (entry.type == BundleFormat::kDataAsset) {
            std::string error;
            const auto record = BundleFormat::ParseDataRecord(bytes, error);
            if (!record)
                throw std::runtime_error(error);
            // Records can name assets through the resolver as templates do, so they need the same
            // guard.
            const Building building(m_building, assetName);
            object = DataAssetTypes::Make(*record, entry.name, ResolverFor(assetName));
        } else if (entry.type == BundleFormat::kSpriteAsset) {
            std::string error;
            const auto sprite = BundleFormat::ParseSprite(bytes, error);
            if (!sprite)
                throw std::runtime_error(error);
            object = std::make_shared<Sprite>(entry.name, Vector2{sprite->width, sprite->height});
        } else if (entry.type == BundleFormat::kSpriteAtlasAsset) {
            std::string error;
            object = MakeSpriteAtlas(entry.name, bytes, error);
            if (!object)
                throw std::runtime_error(error);
        } else if (entry.type == BundleFormat::kMaterialAsset) {
            object = MakeMaterial(entry.name, bytes);
        } else if (entry.type == BundleFormat::kShaderAsset) {
            std::string error;
            const auto shader = BundleFormat::ParseShader(bytes, error);
            if (!shader)
                throw std::runtime_error(error);
            object = Shader::FromPassKernels(shader->name, shader->passes); // throws for a kernel the build lacks
        } else if (entry.type == BundleFormat::kTexture2DArrayAsset) {
            std::string error;
            object = MakeTextureArray(entry.name, bytes, error);
            if (!object)
                throw std::runtime_error(error);
        } else if (entry.type == BundleFormat::kMeshAsset) {
            std::string error;
            object = MakeMesh(entry.name, bytes, error);
            if (!object)
                throw std::runtime_error(error);
        } else {
            // Every type not matched above becomes a TextAsset holding the raw bytes. The buffer
            // is moved, so nothing may use `bytes` after this.
            object = std::make_shared<TextAsset>(entry.name, std::move(bytes));
        }
        // Reached only once the object is complete, after the Building guards have ended.
        m_loaded.emplace(assetName, object);
        return object;
    } catch (const std::exception& e) {
        Log::Error(FormatText(kAssetLoadFailed, {assetName, m_header.bundleName, e.what()}));
        return nullptr;
    }
}

// Throws when the data does not parse. A texture that is missing or fails to load only costs its
// slot: a warning is logged and the material is still returned.
std::shared_ptr<Object> AssetBundle::MakeMaterial(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::string error;
    const auto data = BundleFormat::ParseMaterial(bytes, error);
    if (!data)
        throw std::runtime_error(error);
    auto material = std::make_shared<Material>(data->shader, name);
    material->SetRenderQueue(data->renderQueue);
    for (const auto& [property, value] : data->floats)
        material->SetFloat(property, value);
    for (const auto& [property, v] : data->colors)
        material->SetColor(property, Color{v[0], v[1], v[2], v[3]});
    for (const auto& [property, v] : data->vectors)
        material->SetVector(property, Vector4{v[0], v[1], v[2], v[3]});
    for (const auto& keyword : data->keywords)
        material->EnableKeyword(keyword);
    for (const auto& [property, textureName] : data->textures) {
        // Only textures: a slot naming a material would recurse.
        const auto at = m_byName.find(textureName);
        const bool isTexture =
            at != m_byName.end() && (m_header.assets[at->second].type == BundleFormat::kTexture2DAsset ||
                                     m_header.assets[at->second].type == BundleFormat::kTexture2DArrayAsset);
        // Goes through the cache, so materials sharing a texture get the same object.
        auto texture = isTexture ? LoadAsset(textureName) : nullptr;
        if (texture)
            material->SetTexture(property, std::move(texture));
        else
            Log::Warning(FormatText(kMissingTexture, {name, m_header.bundleName, textureName}));
    }
    return material;
}

// The returned function holds a plain `this`, so it must not be called after the bundle is gone;
// the owner's name is copied and used only in the warning. An asset already finished may be named
// by many owners; just those still in m_building are refused.
TemplateComponents::AssetResolver AssetBundle::ResolverFor(const std::string& owner) {
    return [this, owner](const std::string& name, std::type_index type) -> std::shared_ptr<Object> {
        const auto at = m_byName.find(name);
        const bool usable = at != m_byName.end() && m_header.assets[at->second].type != BundleFormat::kSceneAsset &&
                            std::find(m_building.begin(), m_building.end(), name) == m_building.end();
        auto object = usable ? LoadAsset(name, type) : nullptr;
        if (!object)
            Log::Warning(FormatText(kUnresolvedAsset, {owner, m_header.bundleName, name}));
        return object;
    };
}

// The asset is built and cached even when the type then does not match. The comparison uses the
// object's dynamic type, so asking for a base class other than Object gives null for a derived
// object.
std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& assetName, std::type_index type) {
    auto object = LoadAsset(assetName);
    if (!object || type == std::type_index(typeid(Object)))
        return object;
    const Object& loaded = *object;
    return std::type_index(typeid(loaded)) == type ? object : nullptr;
}

void AssetBundle::UnloadAsset(const std::shared_ptr<Object>& asset) {
    if (asset)
        Object::DestroyImmediate(asset);
}

// Scene entries and assets that fail to load are left out, so the result can be shorter than the
// list in the header.
std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets() {
    std::vector<std::shared_ptr<Object>> objects;
    for (const auto& a : m_header.assets)
        if (auto object = LoadAsset(a.name))
            objects.push_back(std::move(object));
    return objects;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Tested before the reset below, so a second Unload leaves the name alone even if the bundle
    // has been opened again.
    if (m_source)
        Close(m_header.bundleName);
    m_source.reset();
    // Only objects still in m_loaded are destroyed. After Unload(false) the list is empty, so a
    // later Unload(true) no longer reaches them.
    if (unloadAllLoadedObjects)
        for (auto& [name, object] : m_loaded)
            Object::DestroyImmediate(object);
    // Drops the bundle's own references; objects kept by Unload(false) then live as long as
    // something else holds them.
    m_loaded.clear();
}

} // namespace Platform
