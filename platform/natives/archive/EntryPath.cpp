#include "platform/natives/archive/EntryPath.h"

#include "platform/text/Utf.h"

namespace Platform::Natives::Archive {
namespace {

// Calls part(text) for each non-empty "/"-separated part; stops early when it returns false.
template <class F> bool ForEachPart(std::string_view path, F&& part) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start && !part(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::string> SafeEntryPath(std::string_view name) {
    if ((!name.empty() && name.front() == '/') || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    const bool ok = ForEachPart(name, [&](std::string_view part) {
        if (part == "..")
            return false;
        if (part == ".")
            return true;
        if (!out.empty())
            out.push_back('/');
        out.append(part);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return out;
}

bool IsSafeLinkTarget(std::string_view target) {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos)
        return false;
    bool any = false;
    const bool ok = ForEachPart(target, [&](std::string_view part) {
        if (part == "..")
            return false;
        any = any || part != ".";
        return true;
    });
    return ok && any;
}

std::string Utf16ToUtf8(const std::uint16_t* text) {
    std::u16string units;
    if (text)
        for (const std::uint16_t* p = text; *p; ++p)
            units.push_back(static_cast<char16_t>(*p));
    return Platform::Utf::ToUtf8(units);
}

} // namespace Platform::Natives::Archive
