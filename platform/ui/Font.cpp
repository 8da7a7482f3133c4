/*
 * Resolves font names to files by walking the OS font folders, and opens the faces a font draws
 * with. The folder list is process-wide and guarded by a mutex; each search works on a copy taken
 * through OSFontFolders. Both OpenFace overloads go through FindOSFontFile and keep their outcome
 * in the font, so a style or family is searched for once per font.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/process/ProcessReset.h"
#include "platform/ui/FontFace.h"

namespace Platform {
namespace {

std::vector<std::string> DefaultFolders() {
    return {"/usr/share/fonts", "/usr/local/share/fonts"};
}

std::mutex s_foldersMutex;
std::vector<std::string> s_folders = DefaultFolders(); // under s_foldersMutex

// The constant exists for its initialiser, which registers the callback that puts the default
// folders back. It must stay below s_foldersMutex and s_folders, as statics of one source file are
// initialised in order.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Font", [] { Font::SetOSFontFolders(DefaultFolders()); });

bool IsFontFile(const std::filesystem::path& path) {
    auto ext = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

} // namespace

// The base is built before the members, so Object receives the name before it is moved from.
Font::Font(std::string fontName, int size) : Object(fontName), m_fontName(std::move(fontName)), m_size(size) {
    if (size <= 0)
        throw std::invalid_argument("Font: the size must be greater than 0");
}

std::vector<std::string> Font::GetOSInstalledFontNames() {
    std::set<std::string> names;
    for (const auto& folder : OSFontFolders()) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        // A missing or unreadable folder simply has no fonts.
        for (std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            // A separate error code means an entry whose type cannot be read is skipped without
            // ending the walk, which stops on ec.
            std::error_code typeError;
            if (it->is_regular_file(typeError) && IsFontFile(it->path()))
                names.insert(it->path().stem().string());
        }
    }
    return {names.begin(), names.end()};
}

std::shared_ptr<Font> Font::CreateDynamicFontFromOSFont(const std::string& fontName, int size) {
    auto font = std::make_shared<Font>(fontName, size);
    font->m_dynamic = true;
    return font;
}

std::optional<std::string> Font::FindOSFontFile(const std::string& fontName) {
    // Directory order is unspecified, so all matches are collected and the smallest path wins:
    // "/usr/local/share/fonts/A.ttf" comes before "/usr/share/fonts/A.ttf", whatever the folder
    // order.
    std::set<std::string> found;
    for (const auto& folder : OSFontFolders()) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        for (std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError) && IsFontFile(it->path()) && it->path().stem().string() == fontName)
                found.insert(it->path().string());
        }
    }
    if (found.empty())
        return std::nullopt;
    return *found.begin();
}

std::shared_ptr<FontFace> Font::OpenFace() {
    if (!m_faceTried) {
        // Set before the search so that a failure is remembered too; folders changed later do not
        // affect a font that has already tried.
        m_faceTried = true;
        if (auto path = FindOSFontFile(m_fontName))
            m_face = FontFace::Open(*path);
    }
    return m_face;
}

std::shared_ptr<FontFace> Font::OpenFace(FontStyle style) {
    if (style == FontStyle::Normal)
        return OpenFace();
    // Normal has returned above, so Bold (1) uses slot 0 and BoldAndItalic (3) slot 2.
    const int slot = static_cast<int>(style) - 1;
    if (!m_styledTried[slot]) {
        m_styledTried[slot] = true;
        static const char* const kSuffixes[3][2] = {
            {"-Bold", "-Bold"}, {"-Oblique", "-Italic"}, {"-BoldOblique", "-BoldItalic"}};
        for (const char* suffix : kSuffixes[slot])
            if (auto path = FindOSFontFile(m_fontName + suffix)) {
                m_styledFaces[slot] = FontFace::Open(*path);
                // A file that exists but does not open lets the next suffix be tried.
                if (m_styledFaces[slot])
                    break;
            }
    }
    return m_styledFaces[slot] ? m_styledFaces[slot] : OpenFace();
}

void Font::SetOSFontFolders(std::vector<std::string> folders) {
    std::lock_guard lock(s_foldersMutex);
    s_folders = std::move(folders);
}

std::vector<std::string> Font::OSFontFolders() {
    std::lock_guard lock(s_foldersMutex);
    return s_folders;
}

} // namespace Platform
