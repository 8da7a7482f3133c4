/*
 * Answers bundle queries from a FlatBuffers buffer that the object owns. The constructor takes the
 * bytes, verifies them and only then sets the root pointer that the queries start from. Queries
 * for one bundle go through the binary search in InfosByKey and turn a miss into an empty or zero
 * result, which the hash and CRC queries also log.
 */
#include "framework/asset/catalogue/VorexAssetBundleManifest.h"

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "framework/asset/catalogue/VorexBundleManifestFB_generated.h"

namespace Vorex::Framework::Asset {

namespace {

std::string_view View(const flatbuffers::String* s) {
    return s ? std::string_view(s->c_str(), s->size()) : std::string_view();
}

} // namespace

VorexAssetBundleManifest::VorexAssetBundleManifest(std::vector<std::uint8_t> fbcontent)
    : m_bytes(std::move(fbcontent)) {
    AssetsLogger::Log({kNewRules});
    flatbuffers::Verifier verifier(m_bytes.data(), m_bytes.size());
    // Throwing here means no object exists without a verified buffer, so the methods use m_root
    // without a null check.
    if (m_bytes.empty() || !VerifyVorexBundleManifestFBBuffer(verifier))
        throw VorexAssetException(kRefused);
    // The root points into the storage of m_bytes, which must stay unchanged as long as the root
    // is used.
    m_root = GetVorexBundleManifestFB(m_bytes.data());
}

std::vector<std::string> VorexAssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    if (const auto* infos = m_root->Infos()) {
        names.reserve(infos->size());
        for (const auto* info : *infos)
            names.emplace_back(View(info->Name()));
    }
    return names;
}

// Relies on Infos being sorted by the byte order that compare uses; the verifier call does not
// establish that order.
const VorexAssetBundle* VorexAssetBundleManifest::InfosByKey(std::string_view key) const {
    const auto* infos = m_root->Infos();
    if (!infos)
        return nullptr;
    std::size_t start = 0;
    std::size_t count = infos->size();
    while (count > 0) {
        // The range still open is [start, start + count). With 5 entries and the last one wanted,
        // the probes are index 2, then 3 + 1 = 4.
        const std::size_t half = count / 2;
        const auto* element = infos->Get(static_cast<flatbuffers::uoffset_t>(start + half));
        // string_view compares bytes as unsigned values, the shorter text first on a common prefix.
        const int order = View(element->Name()).compare(key);
        if (order > 0) {
            count = half;
        } else if (order == 0) {
            return element;
        } else {
            // Skips the probed entry as well, so the range shrinks on each pass and the loop ends.
            start += half + 1;
            count -= half + 1;
        }
    }
    return nullptr;
}

Platform::Hash128 VorexAssetBundleManifest::GetAssetBundleHash(std::string_view assetBundleName) const {
    const auto* info = InfosByKey(assetBundleName);
    if (!info) {
        AssetsLogger::LogError({kHashMissing});
        return {};
    }
    return Platform::Hash128::Parse(View(info->Hash()));
}

std::vector<std::string> VorexAssetBundleManifest::GetDirectDependencies(std::string_view assetBundleName) const {
    std::vector<std::string> names;
    const auto* info = InfosByKey(assetBundleName);
    if (!info || !info->Dependencies())
        return names;
    // Not null here: InfosByKey found an entry in this same vector.
    const auto* infos = m_root->Infos();
    for (const std::int32_t index : *info->Dependencies()) {
        // With 4 infos, indices 0 to 3 pass, while -1 and 4 are logged and skipped and the rest of
        // the list is still read.
        if (index < 0 || static_cast<std::uint32_t>(index) >= infos->size()) {
            AssetsLogger::LogError(
                {Platform::FormatText(kDependencyOutOfRange, {assetBundleName, std::to_string(index)})});
            continue;
        }
        names.emplace_back(View(infos->Get(static_cast<flatbuffers::uoffset_t>(index))->Name()));
    }
    return names;
}

std::uint32_t VorexAssetBundleManifest::GetCrc(std::string_view assetBundleName) const {
    const auto* info = InfosByKey(assetBundleName);
    if (!info) {
        AssetsLogger::LogError({std::string(kNoBundleInfo) + std::string(assetBundleName)});
        // A stored CRC of 0 returns the same value, so the log entry is what tells a missing
        // bundle apart.
        return 0;
    }
    return info->Crc();
}

} // namespace Vorex::Framework::Asset
