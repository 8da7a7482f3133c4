// Feeds untrusted chat text to the regular-expression hypertext: the setter, a mesh population and a frame, as a
// line of chat reaches the widget. Invariants: neither throws; every image kept is one the sprites can show and
// stands on a quad of the text; a text without links reaches the base text unchanged; link boxes are finite.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/ui/richtext/HyperText.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace {

struct Widget {
    Platform::Engine engine;
    std::shared_ptr<Platform::SceneObject> object = Platform::SceneObject::Create<Platform::RectTransform>("Text");
    std::shared_ptr<Vorex::Client::UI::HyperText> text;
    Widget() {
        std::dynamic_pointer_cast<Platform::RectTransform>(object->GetTransform())->SetSize(300, 100);
        text = object->AddComponent<Vorex::Client::UI::HyperText>();
        if (Platform::Font::FindOSFontFile("DejaVuSans"))
            text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSans", 16));
        text->sprites = {std::make_shared<Platform::Sprite>("a"), std::make_shared<Platform::Sprite>("b")};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vorex::Client::UI::HyperText;
    static Widget widget;
    auto& text = *widget.text;
    const std::string markup(reinterpret_cast<const char*>(data), size);
    try {
        text.SetText(markup);
        text.Rebuild();
        widget.engine.Step(0.1f);
    } catch (const std::exception& e) {
        Vorex::Fuzz::Violated(std::string("the hypertext threw: ") + e.what());
    }
    if (text.ImgList().size() > HyperText::mQuadImageRichReg.Matches(text.GetText()).size())
        Vorex::Fuzz::Violated("more images than image quads");
    for (const auto& image : text.ImgList())
        if (image.imgIndex < 0 || static_cast<std::size_t>(image.imgIndex) >= text.sprites.size() ||
            !std::isfinite(image.width) || !std::isfinite(image.height))
            Vorex::Fuzz::Violated("an image the sprites cannot show was kept");
    if (text.HrefList().empty() && text.GetText() != markup)
        Vorex::Fuzz::Violated("a text without links was changed");
    for (const auto& href : text.HrefList())
        for (const auto& box : href.boxes)
            if (!std::isfinite(box.x) || !std::isfinite(box.y) || !(box.width >= 0) || !(box.height >= 0))
                Vorex::Fuzz::Violated("a link box is not a finite rectangle");
    return 0;
}
