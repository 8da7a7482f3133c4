// client/serialization/mgr/StringMgr.h
//
// Splitting text at one separator without the allocations of a general splitter: the separator positions are
// gathered in a pooled integer buffer first, then each piece is made once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Kavo::Shared::Mgr {

class StringMgr {
public:
    // Every piece between separators, empty pieces included: "a,,b," gives "a", "", "b", "". An empty text gives
    // no pieces at all. The UTF-8 form splits at one byte (an ASCII separator); the UTF-16 form at one code unit.
    static std::vector<std::string> Split(std::string_view str, char separator);
    static std::vector<std::u16string> Split(std::u16string_view str, char16_t separator);
};

} // namespace Kavo::Shared::Mgr
