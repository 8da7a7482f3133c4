/*
 * Packs tagged resources into chunk files and writes the FlatBuffers catalogues that locate them.
 * Build splits the resources into required and optional, lets one ChunkLayout place them, and
 * turns the placements into catalogue entries. Required resources share one catalogue; each
 * optional tag gets its own, next to one description of all optional tags. ToPackageFiles and
 * WriteChunks then take the two halves of the result separately: catalogues go into the package,
 * chunks into a folder. Placements point into the description, which must stay unchanged during
 * Build.
 */
#include "tools/content-builder/SubpackageBuilder.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <zlib.h>

#include "framework/subpackage/catalogue/OptionalSubpackageInfoFB_generated.h"
#include "framework/subpackage/catalogue/OptionalTagInfoFB_generated.h"
#include "framework/subpackage/catalogue/SubpackageCatalogueFormat.h"
#include "framework/subpackage/catalogue/SubpackageInfoFB_generated.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Tools::ContentBuilder {
namespace {

namespace SP = Vorex::Framework::Asset::Subpackage;
namespace Names = Vorex::Framework::Asset::Subpackage::CatalogueFormat;

struct Placed {
    const SubpackageResource* resource;
    std::int32_t chunk; // index into the chunk names of its catalogue
    std::uint64_t offset;
};

// Tags in order of first appearance.
std::vector<std::string> TagsInOrder(const std::vector<const SubpackageResource*>& resources) {
    std::vector<std::string> tags;
    for (const auto* r : resources)
        for (const auto& t : r->tags)
            if (std::find(tags.begin(), tags.end(), t) == tags.end())
                tags.push_back(t);
    return tags;
}

// Lays the resources of each tag group into chunk files; a resource is placed with the first tag that lists it.
class ChunkLayout {
public:
    ChunkLayout(const SubpackageBuildDescription& d, BuiltSubpackage& out) : m_d(d), m_out(out) {}

    // Places the resources (in order) into new chunks; returns the placements and the chunk names used.
    std::vector<Placed> Place(const std::vector<const SubpackageResource*>& resources,
                              std::vector<std::string>& chunkNames) {
        std::vector<Placed> placed;
        // Starts empty on each call, so resources from two calls never share a chunk file.
        BuiltSubpackageFile* current = nullptr;
        for (const auto* r : resources) {
            // A chunk takes resources until the next would pass the limit. With a limit of 100 and
            // sizes 60, 30 and 20, the first two share a chunk and the third opens a new one. An
            // empty chunk accepts any size, so a resource above the limit is still placed.
            if (current == nullptr ||
                (!current->bytes.empty() && current->bytes.size() + r->bytes.size() > m_d.maxChunkSize)) {
                // The number counts chunks over the whole build, which keeps file names unique
                // across catalogues that share the layout.
                m_out.chunks.push_back(
                    {m_d.chunkListName + "_" + std::to_string(m_out.chunks.size()) + SubpackageBuilder::kChunkExtension,
                     {}});
                // Growing the vector may move its elements, so the pointer is taken again after
                // every push.
                current = &m_out.chunks.back();
                chunkNames.push_back(current->name);
            }
            // The index is local to the caller's name list, unlike the number in the file name. If
            // the required catalogue used chunks 0 and 1, the first optional chunk is file number
            // 2 but index 0.
            placed.push_back({r, static_cast<std::int32_t>(chunkNames.size() - 1), current->bytes.size()});
            current->bytes.insert(current->bytes.end(), r->bytes.begin(), r->bytes.end());
            // Also bounds each resource, so its size fits the 32-bit catalogue field and zlib's
            // length type.
            if (current->bytes.size() >= (std::uint64_t{1} << 32))
                throw std::invalid_argument("a chunk file would pass 4 GiB");
        }
        return placed;
    }

private:
    const SubpackageBuildDescription& m_d;
    BuiltSubpackage& m_out;
};

flatbuffers::Offset<SP::SubpackageResFileInfoFB> Entry(flatbuffers::FlatBufferBuilder& fbb, const Placed& p) {
    // FlatBuffers cannot build a string while a table is open, so the name is created first.
    const auto name = fbb.CreateString(p.resource->name);
    return SP::CreateSubpackageResFileInfoFB(fbb, name, SubpackageBuilder::Crc32(p.resource->bytes),
                                             static_cast<std::uint32_t>(p.resource->bytes.size()), p.chunk,
                                             static_cast<std::int64_t>(p.offset), p.resource->isBundle);
}

// Copies the bytes out because the builder owns its buffer; Finish must have been called on it
// before.
std::vector<std::uint8_t> Finished(flatbuffers::FlatBufferBuilder& fbb) {
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

std::string LevelPrefix(const std::string& level) {
    return level.empty() ? std::string() : level + "_";
}

// Resources of the tag, in description order.
std::vector<const SubpackageResource*> OfTag(const std::vector<const SubpackageResource*>& all,
                                             const std::string& tag) {
    std::vector<const SubpackageResource*> list;
    for (const auto* r : all)
        if (std::find(r->tags.begin(), r->tags.end(), tag) != r->tags.end())
            list.push_back(r);
    return list;
}

} // namespace

// Stores the unsigned CRC in a signed field with the same bits: the text "123456789" has CRC
// 0xCBF43926, which becomes -873187034. Empty input gives 0.
std::int32_t SubpackageBuilder::Crc32(const std::vector<std::uint8_t>& bytes) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

BuiltSubpackage SubpackageBuilder::Build(const SubpackageBuildDescription& d) {
    const std::set<std::string> optional(d.optionalTags.begin(), d.optionalTags.end());
    std::set<std::string> names;
    std::vector<const SubpackageResource*> required, optionalOnes;
    for (const auto& r : d.resources) {
        if (r.name.empty() || !names.insert(r.name).second)
            throw std::invalid_argument("subpackage resource names must be unique and non-empty: \"" + r.name + "\"");
        // A resource's tags must be all optional or all required, because the two kinds are placed
        // and catalogued in different ways.
        const auto optionalCount =
            std::count_if(r.tags.begin(), r.tags.end(), [&](auto& t) { return optional.count(t) != 0; });
        if (optionalCount != 0 && optionalCount != static_cast<std::ptrdiff_t>(r.tags.size()))
            throw std::invalid_argument("resource \"" + r.name + "\" mixes required and optional tags");
        (optionalCount != 0 ? optionalOnes : required).push_back(&r);
    }

    BuiltSubpackage out;
    ChunkLayout layout(d, out);
    const std::string prefix = LevelPrefix(d.level);

    // The required catalogue: each tag's resources in chunks of their own, entries in placement order.
    {
        std::vector<std::string> chunkNames;
        std::vector<Placed> placed;
        // Spans all tags, so a resource with several required tags is stored once, with the first
        // of them. A tag whose resources were all placed earlier opens no chunk.
        std::set<const SubpackageResource*> done;
        for (const auto& tag : TagsInOrder(required)) {
            std::vector<const SubpackageResource*> fresh;
            for (const auto* r : OfTag(required, tag))
                if (done.insert(r).second)
                    fresh.push_back(r);
            for (const auto& p : layout.Place(fresh, chunkNames))
                placed.push_back(p);
        }
        flatbuffers::FlatBufferBuilder fbb;
        std::vector<flatbuffers::Offset<SP::SubpackageResFileInfoFB>> entries;
        std::map<const SubpackageResource*, std::int32_t> position;
        for (const auto& p : placed) {
            position[p.resource] = static_cast<std::int32_t>(entries.size());
            entries.push_back(Entry(fbb, p));
        }
        std::vector<flatbuffers::Offset<SP::SubpackageTag2ResInfoFB>> tagInfos;
        // Each tag lists all its resources by entry index, including those stored with an earlier
        // tag. If a has tag X, b has X and Y, and c has Y, the entries are a, b, c, with X as [0,
        // 1] and Y as [1, 2].
        for (const auto& tag : TagsInOrder(required)) {
            std::vector<std::int32_t> indexes;
            for (const auto* r : OfTag(required, tag))
                indexes.push_back(position.at(r));
            const auto tagName = fbb.CreateString(tag);
            tagInfos.push_back(SP::CreateSubpackageTag2ResInfoFB(fbb, tagName, fbb.CreateVector(indexes)));
        }
        const auto root =
            SP::CreateSubpackageInfoFB(fbb, fbb.CreateVector(entries), fbb.CreateVector(tagInfos),
                                       fbb.CreateString(d.chunkListName), fbb.CreateVectorOfStrings(chunkNames));
        fbb.Finish(root);
        out.catalogues.push_back({prefix + Names::kSubpackageBundleInfoName, Finished(fbb)});
    }

    if (d.optionalTags.empty())
        return out;
    // The optional description and one tag file per optional tag.
    {
        flatbuffers::FlatBufferBuilder fbb;
        std::vector<flatbuffers::Offset<SP::SubpackageTag2ResNameFB>> tag2Names;
        // The tag is stored as its index in optionalTags, so the same list is written alongside in
        // the same order.
        for (std::size_t i = 0; i < d.optionalTags.size(); ++i) {
            std::vector<std::string> resNames;
            for (const auto* r : OfTag(optionalOnes, d.optionalTags[i]))
                resNames.push_back(r->name);
            const auto namesVector = fbb.CreateVectorOfStrings(resNames);
            tag2Names.push_back(SP::CreateSubpackageTag2ResNameFB(fbb, static_cast<std::int32_t>(i), namesVector));
        }
        const auto tags = fbb.CreateVectorOfStrings(d.optionalTags);
        fbb.Finish(SP::CreateOptionalSubpackageInfoFB(fbb, tags, fbb.CreateVector(tag2Names)));
        out.catalogues.push_back({prefix + Names::kOptionalTagDescInfoName, Finished(fbb)});
    }
    for (const auto& tag : d.optionalTags) {
        std::vector<std::string> chunkNames;
        // No set of placed resources is kept here: one with two optional tags is stored once for
        // each, and each tag file refers only to its own chunks. Numbering goes on from the
        // required chunks.
        const auto placed = layout.Place(OfTag(optionalOnes, tag), chunkNames);
        flatbuffers::FlatBufferBuilder fbb;
        std::vector<flatbuffers::Offset<SP::SubpackageResFileInfoFB>> entries;
        for (const auto& p : placed)
            entries.push_back(Entry(fbb, p));
        const auto root = SP::CreateOptionalTagInfoFB(fbb, fbb.CreateVector(entries), fbb.CreateString(tag),
                                                      fbb.CreateVectorOfStrings(chunkNames));
        fbb.Finish(root);
        out.catalogues.push_back({prefix + Names::kOptionalTagInfoName + "_" + tag + ".txt", Finished(fbb)});
    }
    return out;
}

// Carries the catalogues only; the chunks have to be written with WriteChunks.
std::vector<PackageFile> SubpackageBuilder::ToPackageFiles(const BuiltSubpackage& built) {
    std::vector<PackageFile> files;
    for (const auto& c : built.catalogues) {
        PackageFile f;
        f.virtualPath = "VorexSetting/" + c.name;
        f.bytes = c.bytes;
        files.push_back(std::move(f));
    }
    return files;
}

void SubpackageBuilder::WriteChunks(const BuiltSubpackage& built, const std::string& folder) {
    // The folder is made even when there are no chunks to write.
    if (!Platform::FileSystem::DirectoryExists(folder))
        Platform::FileSystem::CreateDirectory(folder);
    for (const auto& c : built.chunks)
        Platform::FileSystem::WriteAllBytes(folder + "/" + c.name, c.bytes);
}

} // namespace Vorex::Tools::ContentBuilder
