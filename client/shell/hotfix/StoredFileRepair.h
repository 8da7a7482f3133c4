// client/shell/hotfix/StoredFileRepair.h
//
// StoredFileRepair — the writable package's files that were damaged on the device after a good install, found
// against their catalogues and fetched again whole for the installed version from the release's whole-file folder
// ("<base>/files/<version>/<virtual path>", where the update's own re-downloads come from).
//
// DamagedBundles lists the bundles of the catalogue whose writable copy does not have the catalogue's CRC-32.
// Fetch is a routine (main thread, one request at a time): each item's writable copy goes first; the first base
// that answers with bytes that pass the item's check (its CRC when it has one) puts them in place (written aside,
// then renamed; an MD5 when it has one instead). An item no base can give falls back to the built-in package's version
// where the package has one, and stays missing where it has none. Each outcome is logged with the path (the texts
// below) and counted. Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Routine.h"

namespace Vorex::Shell {

class StoredFileRepair {
public:
    // Followed by the virtual path.
    static constexpr const char* kRepaired = "repair: fetched again whole for the installed version: ";
    static constexpr const char* kFellBack =
        "repair: the server could not give it; the built-in package's version is used: ";
    static constexpr const char* kLost = "repair: the server could not give it and the built-in package has none: ";

    struct Item {
        std::string virtualPath;
        std::optional<std::uint32_t> crc32; // what the fetched bytes must have, when the catalogue says
        std::optional<std::string> md5;     // the same as lower-case hex MD5
        std::string version;                // the installed version it is fetched for; empty: Fetch's
    };
    struct Outcome {
        std::vector<std::string> repaired, fellBack, lost;
    };

    // The bundles of the loaded catalogue whose writable copy fails its CRC-32 (a copy that cannot be read fails).
    static std::vector<Item> DamagedBundles();
    // The bundle item of the asset `assetPath` when its writable copy fails its CRC-32; none otherwise.
    static std::optional<Item> DamagedBundleOf(const std::string& assetPath);
    // The routine above; `outcome` is filled as it goes. `version` is that of items that name none.
    static Platform::Routine Fetch(std::vector<Item> items, std::vector<std::string> bases, std::string version,
                                   std::shared_ptr<Outcome> outcome);
};

} // namespace Vorex::Shell
