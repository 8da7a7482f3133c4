// framework/asset/minigame/SubPackageInMiniGameUtil.h
//
// SubPackageInMiniGameUtil — for a subpackage tag, the names of the bundles it holds, read from
// "SubpackageTagWithBundles.txt" among the framework settings (the writable copy first, then the built-in one).
// The game calls Int once, then GetBundlesByTag as often as it likes. The file is outside bytes: it is verified
// before it is read, and a missing or broken file raises VorexAssetException from Int with the map as it was.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SubPackageInMiniGameUtil {
public:
    static constexpr const char* FBFileName = "SubpackageTagWithBundles.txt";
    static constexpr const char* kUnreadable = "SubpackageTagWithBundles.txt is missing or not a tag-with-bundles list";

    // (Re)reads the file; a later entry of a tag replaces an earlier one.
    static void Int();
    // The stored list itself, or null when the tag is unknown or Int has not run.
    static const std::vector<std::string>* GetBundlesByTag(const std::string& tag);
    // The map that the file's bytes describe, as Int reads them; raises VorexAssetException when they fail the
    // FlatBuffers verifier.
    static std::unordered_map<std::string, std::vector<std::string>> Read(const std::vector<std::uint8_t>& bytes);

private:
    static std::unordered_map<std::string, std::vector<std::string>>& Map();
    static const bool s_resetRegistered;
};
