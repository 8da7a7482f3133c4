// artcode-debug/ui/RuntimeFields.h
//
// The labelled fields of the debug window. RuntimeField — the base: a label, a layout height of the skin's line
// height (times HeightMultiplier), the label styled and its mask coloured with the background colour whenever a
// different skin (object or version) is set; a bound value read and written through getter and setter.
// ToggleField — a toggle whose change calls the listeners. TextLayout — a label. EnumField — a drop-down over the
// values of an enumeration, showing describeNames; choosing option i sets the bound value to value i, then calls
// Onchange(i). RGBAField — the channel-mask buttons (all 15, R 1, G 2, B 4, A 8): a click with bits b adds all of b
// unless all of b are set already, in which case it removes them; a changed mask is written to
// "_DebugViewRGBAMask"; a button is downColor while all its bits are set, else the button background colour.
// MinMaxSliderField — the range slider with its two texts: SetLimite sets the limits, then reports the current
// pair again (notified); SetValue sets the pair silently. ColorCardLayout — the card's label texts.
// Spin — turns its object about rotationAxis by speed degrees per second. NonDrawingGraphic — a graphic that takes
// pointer hits (a raycast target) but produces no geometry: its mesh stays empty and it never marks itself dirty.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "artcode-debug/ui/MinMaxSlider.h"
#include "artcode-debug/ui/UISkin.h"
#include "platform/engine/CallbackList.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Toggle.h"

namespace ArtCode::TATools {

class RuntimeField : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Text> variableNameText;
    std::shared_ptr<Platform::Image> variableNameMask;
    float layoutHeight = 0; // the layout element's minimum and preferred height
    std::function<int()> getter;
    std::function<void(int)> setter;

    const std::shared_ptr<UISkin>& Skin() const { return m_skin; }
    void SetSkin(std::shared_ptr<UISkin> skin);
    virtual float HeightMultiplier() const { return 1; }
    virtual void OnSkinChanged();
    virtual void OnUnbound() { m_value = 0; }

protected:
    std::shared_ptr<UISkin> m_skin;
    SkinTracker m_tracker;
    int m_value = 0;
};

class ToggleField : public RuntimeField {
public:
    std::shared_ptr<Platform::Image> toggleBackground;
    std::shared_ptr<Platform::Toggle> input;
    void AddListener(std::function<void(bool)> action);
    void OnSkinChanged() override;
};

class TextLayout : public RuntimeField {
public:
    void SetText(const std::string& text);
};

class EnumField : public RuntimeField {
public:
    std::vector<std::string> describeNames;
    std::vector<int> currEnumValues;
    std::function<void(int)> Onchange;
    // Binds to an enumeration given as its values and the names shown; `current` picks the option shown.
    void Bind(std::vector<int> values, std::vector<std::string> names, int current);
    void Choose(int option);
    int SelectedOption() const { return m_option; }

private:
    int m_option = 0;
};

class RGBAField : public RuntimeField {
public:
    static constexpr std::array<int, 5> kButtonBits = {15, 1, 2, 4, 8};
    Platform::Color downColor{0, 1, 0, 1};
    // The buttons' images, in kButtonBits order (any may be null).
    std::array<std::shared_ptr<Platform::Image>, 5> buttons;

    int Mask() const { return m_mask; }
    // Sets the mask; a different one is written to the debug globals.
    void SetMask(int mask);
    void Click(int bits);
    Platform::Color ButtonColor(int bits) const;
    void OnSkinChanged() override;

private:
    void Recolour();
    int m_mask = 0;
};

class MinMaxSliderField : public RuntimeField {
public:
    std::shared_ptr<MinMaxSlider> minMaxSlider;
    std::shared_ptr<Platform::Text> mintext, maxtext;
    void Init(std::function<void(float, float)> action);
    void SetLimite(float min, float max);
    void SetValue(float min, float max);
    void OnSkinChanged() override;
};

class ColorCardLayout : public RuntimeField {
public:
    std::vector<std::shared_ptr<Platform::Text>> texts;
    void SetValue(const std::vector<std::string>& values);
};

class NonDrawingGraphic : public Platform::Graphic {
public:
    void SetVerticesDirty() override {}
};

class Spin : public Platform::Behaviour {
public:
    float speed = 10;
    Platform::Vector3 rotationAxis{0, 1, 0};
    void Update() override;
};

} // namespace ArtCode::TATools
