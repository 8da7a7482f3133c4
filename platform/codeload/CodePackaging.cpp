#include "platform/codeload/CodePackaging.h"

#include "platform/io/HexDigits.h"

#include <stdexcept>
#include <string>

#ifndef VOREX_CODE_SETTINGS_PADDING
#error "VOREX_CODE_SETTINGS_PADDING (64 hex digits) is a build setting"
#endif

namespace Platform::CodeLoad {
namespace {

CodePackaging::Key ParsePadding(std::string_view hex) {
    if (hex.size() != CodePackaging::KeyLength * 2)
        throw std::invalid_argument("VOREX_CODE_SETTINGS_PADDING must be 64 hex digits");
    CodePackaging::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexDigitValue(hex[2 * i]), low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            throw std::invalid_argument("VOREX_CODE_SETTINGS_PADDING must be 64 hex digits");
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

} // namespace

const CodePackaging::Key& CodePackaging::Padding() {
    static const Key padding = ParsePadding(VOREX_CODE_SETTINGS_PADDING);
    return padding;
}

CodePackaging::Key CodePackaging::SettingsKey(std::string_view fileName) {
    Key key = Padding();
    for (std::size_t i = 0; i < key.size() && i < fileName.size(); ++i)
        key[i] = static_cast<std::uint8_t>(fileName[i]);
    return key;
}

} // namespace Platform::CodeLoad
