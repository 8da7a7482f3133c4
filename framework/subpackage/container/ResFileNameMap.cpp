#include "framework/subpackage/container/ResFileNameMap.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace Vorex::Framework::Asset::Subpackage {

ResFileNameMap::ResFileNameMap(std::shared_ptr<RecordBlock> block) : m_block(std::move(block)) {
    // At most 75% full: probe runs stay within a cache line or two, without rounding the table up to a power of
    // two, and a large catalogue's table stays small beside its records.
    m_slots.resize(std::max<std::size_t>(16, m_block->Capacity() * 4 / 3 + 1));
}

std::uint32_t ResFileNameMap::Hash(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

ResFileNameMap::Probe ResFileNameMap::Look(std::string_view name, std::uint32_t hash) const {
    for (std::size_t slot = Start(hash);; slot = slot + 1 == m_slots.size() ? 0 : slot + 1) {
        const Slot& s = m_slots[slot];
        if (s.position == 0)
            return {slot, hash, false};
        if (s.hash == hash && m_block->At(s.position - 1)->ResName == name)
            return {slot, hash, true};
    }
}

std::size_t ResFileNameMap::FindPosition(std::string_view name) const {
    if (m_count == 0)
        return kNone;
    const Probe probe = Look(name);
    return probe.found ? m_slots[probe.slot].position - 1 : kNone;
}

SubPackageResFileInfoPtr ResFileNameMap::Find(std::string_view name) const {
    const std::size_t position = FindPosition(name);
    return position == kNone ? nullptr : Share(position);
}

SubPackageResFileInfoPtr ResFileNameMap::at(std::string_view name) const {
    const std::size_t position = FindPosition(name);
    if (position == kNone)
        throw std::out_of_range("no resource file named \"" + std::string(name) + "\"");
    return Share(position);
}

} // namespace Vorex::Framework::Asset::Subpackage
