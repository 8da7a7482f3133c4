// platform/ui/Font.h
//
// Font — a font text is drawn with: a family name and a size. The immediate-mode GUI only carries the name and
// size with each draw command; UI text lays out with the face of the font's file (OpenFace, FreeType and
// HarfBuzz, platform/ui/FontFace.h).
// The operating system's fonts are the font files (.ttf, .otf, .ttc) found under the OS font folders
// ("/usr/share/fonts" and "/usr/local/share/fonts" unless the host sets others); a font's name is its file
// name without the extension.
// Threads: main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace Platform {

class FontFace;

// The engine's font styles, with its numbers.
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Font : public Object {
public:
    Font(std::string fontName, int size);

    const std::string& FontName() const { return m_fontName; }
    int Size() const { return m_size; }
    bool IsDynamic() const { return m_dynamic; }

    // Names of the installed OS fonts, sorted and without duplicates; empty when there are none.
    static std::vector<std::string> GetOSInstalledFontNames();
    // A dynamic font for the OS font `fontName` at `size` (> 0, else std::invalid_argument). A name that is
    // not installed still gives a font, as text falls back to another face at draw time.
    static std::shared_ptr<Font> CreateDynamicFontFromOSFont(const std::string& fontName, int size);

    // The OS font file named `fontName` (first in sorted path order when several folders have one), or none.
    static std::optional<std::string> FindOSFontFile(const std::string& fontName);
    // The face of this font's file, opened once per font; null when the file is missing or unreadable.
    std::shared_ptr<FontFace> OpenFace();
    // The face of a style: the OS font file of the family's styled name ("<name>-Bold", "<name>-Oblique" or
    // "-Italic", "<name>-BoldOblique" or "-BoldItalic"), opened once; the regular face when the family has none.
    std::shared_ptr<FontFace> OpenFace(FontStyle style);

    // Where GetOSInstalledFontNames looks. For the host and for tests.
    static void SetOSFontFolders(std::vector<std::string> folders);
    static std::vector<std::string> OSFontFolders();

private:
    std::string m_fontName;
    int m_size;
    bool m_dynamic = false;
    std::shared_ptr<FontFace> m_face;
    bool m_faceTried = false;
    std::shared_ptr<FontFace> m_styledFaces[3]; // Bold, Italic, BoldAndItalic
    bool m_styledTried[3] = {false, false, false};
};

} // namespace Platform
