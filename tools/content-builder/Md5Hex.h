// tools/content-builder/Md5Hex.h
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Vorex::Tools::ContentBuilder {

// The MD5 of `data` as 32 lower-case hex digits: the form the file system and the patcher compare with.
std::string Md5Hex(std::span<const std::uint8_t> data);

} // namespace Vorex::Tools::ContentBuilder
