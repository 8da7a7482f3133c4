// Feeds stored-preferences files ("playerprefs.vxp" in the writable folder) to PlayerPrefs. Each input is tried as
// it is and once more with its last eight bytes replaced by the checksum of the rest, so that the body reader
// is reached and not only the checksum test. Invariants: loading never raises (a damaged file reads as an empty
// store), and what was loaded survives a save and a reload unchanged: saving again writes the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"

using Platform::PlayerPrefs;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The store's checksum: FNV-1a 64 of everything before it, written little-endian.
void SealWithChecksum(Bytes& bytes) {
    if (bytes.size() < 8)
        return;
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> (8 * i));
}

Bytes SaveAndRead() {
    PlayerPrefs::Save();
    return Vorex::Fuzz::ReadFile(PlayerPrefs::StorePath());
}

void LoadAndCheck(const Bytes& file) {
    Vorex::Fuzz::WriteFile(PlayerPrefs::StorePath(), file);
    PlayerPrefs::ResetForTests();
    (void)PlayerPrefs::HasKey("fuzz"); // loads the file
    const Bytes saved = SaveAndRead();
    PlayerPrefs::ResetForTests();
    (void)PlayerPrefs::HasKey("fuzz");
    Vorex::Fuzz::Check(SaveAndRead() == saved, "a saved store reads back as another store");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::ApplicationConfig config;
    config.persistentDataPath = Vorex::Fuzz::ScratchFolder() + "/persistent";
    std::filesystem::create_directories(config.persistentDataPath);
    Platform::Application::Configure(config);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes file(data, data + size);
    LoadAndCheck(file);
    SealWithChecksum(file);
    LoadAndCheck(file);
    return 0;
}
