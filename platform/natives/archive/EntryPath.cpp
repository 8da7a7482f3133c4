#include "platform/natives/archive/EntryPath.h"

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

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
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
    std::string out;
    if (!text)
        return out;
    for (const std::uint16_t* p = text; *p; ++p) {
        std::uint32_t unit = *p;
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00));
            ++p;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace Platform::Natives::Archive
