#include "devops/core/UrlEscape.h"

namespace Devops::Core {
namespace {

std::string Escape(std::string_view value, bool segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool special = ch == '&' || ch == '#' || ch == '%' || ch == '+' || ch == ',' || ch == ' ' ||
                             byte < 0x20 || byte == 0x7F || (segment && (ch == '/' || ch == '?'));
        if (!special) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

} // namespace

std::string EscapeUrlPath(std::string_view path) {
    return Escape(path, false);
}

std::string EscapeUrlSegment(std::string_view segment) {
    return Escape(segment, true);
}

} // namespace Devops::Core
