// platform/codeload/CodePackaging.h
//
// CodePackaging — the build settings that the content builder and the client must share to package and read the
// hot-loaded code: the 32 bytes that complete the settings file's key (the build setting
// VOREX_CODE_SETTINGS_PADDING, 64 hex digits) and the key rule itself. The padding hides the settings from a
// casual look; it protects nothing (the signed code manifest does).
// Threads: no shared state.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace Platform::CodeLoad {

class CodePackaging {
public:
    static constexpr std::size_t KeyLength = 32;
    using Key = std::array<std::uint8_t, KeyLength>;

    // The build's padding bytes.
    static const Key& Padding();
    // Byte i is the i-th byte of `fileName` while i is below its length, else the i-th byte of Padding().
    static Key SettingsKey(std::string_view fileName);
};

} // namespace Platform::CodeLoad
