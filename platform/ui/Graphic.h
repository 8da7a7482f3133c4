// platform/ui/Graphic.h
//
// Graphic — a UI component that draws into its canvas and can be hit by the graphic raycaster: a colour and
// the raycast-target switch. Image (a sprite), RawImage (a texture) and Text (a string) hold their data only;
// nothing is drawn headless.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {

class Canvas;
class Sprite;
class Texture2D;

class Graphic : public UIBehaviour {
public:
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }
    // The nearest canvas at or above the graphic's object, or null.
    std::shared_ptr<Canvas> GetCanvas() const;

private:
    Color m_color = Color::White();
    bool m_raycastTarget = true;
};

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    // Sizes the image's rectangle to the sprite's pixel size; nothing without a sprite or a rectangle.
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> m_sprite;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture2D> texture) { m_texture = std::move(texture); }

private:
    std::shared_ptr<Texture2D> m_texture;
};

class Text : public Graphic {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }

private:
    std::string m_text;
    int m_fontSize = 14;
};

} // namespace Platform
