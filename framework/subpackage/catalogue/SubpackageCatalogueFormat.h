// framework/subpackage/catalogue/SubpackageCatalogueFormat.h
//
// The file names of the subpackage catalogues, shared by the catalogue containers and the build-side writer.
// All of them live under the settings folder ("VorexSetting/").
#pragma once

namespace Vorex::Framework::Asset::Subpackage::CatalogueFormat {

// The required catalogue; a level's own copy is "{level}_SubpackageBundleInfo.txt".
inline constexpr const char* kSubpackageBundleInfoName = "SubpackageBundleInfo.txt";
// The optional-tag description; a level's own copy is "{level}_SubpackageOptionalTagDescInfo.txt".
inline constexpr const char* kOptionalTagDescInfoName = "SubpackageOptionalTagDescInfo.txt";
// The stem of the per-tag files: "SubpackageOptionalTagInfo_{tag}.txt", "{level}_SubpackageOptionalTagInfo_{tag}.txt".
inline constexpr const char* kOptionalTagInfoName = "SubpackageOptionalTagInfo";
// The bundles of each tag, read by the mini-game tag list.
inline constexpr const char* kTagWithBundlesName = "SubpackageTagWithBundles.txt";

} // namespace Vorex::Framework::Asset::Subpackage::CatalogueFormat
