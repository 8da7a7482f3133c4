// framework/core/filesystem/VFileEntry.h
//
// VFileEntry — where one packed file of the built-in package lies: the index of the combined content
// file that holds it and its byte range within that file's uncompressed bytes. A small value type; an
// all-zero entry is what lookups return with "not found".
#pragma once
#include <cstdint>

namespace Vorex::Core::FileSystem {

class VFileEntry {
public:
    constexpr VFileEntry() = default;
    constexpr VFileEntry(std::int32_t vfileContentIndex, std::uint64_t offset, std::uint32_t length)
        : m_vfileContentIndex(vfileContentIndex), m_offset(offset), m_length(length) {}

    // Position of the holding content file in the index's content file list.
    constexpr std::int32_t VfileContentIndex() const { return m_vfileContentIndex; }
    constexpr std::uint64_t Offset() const { return m_offset; }
    constexpr std::uint32_t Length() const { return m_length; }

    constexpr bool operator==(const VFileEntry&) const = default;

private:
    std::int32_t m_vfileContentIndex = 0;
    std::uint64_t m_offset = 0;
    std::uint32_t m_length = 0;
};

} // namespace Vorex::Core::FileSystem
