// artcode-debug/ui/UISkin.h
//
// UISkin — the look every part of the debug window shares: font, sizes, indent, and the colours. Setting any value
// stores it and calls Invalidate, which gives the skin a new random version (-1073741824 up to, not including,
// 1073741823, never the one it had); parts compare versions to know when to apply the skin again.
// SkinnedWindow — a window base that applies its skin when the skin object or its version changes: on waking it
// remembers the version minus one, so the first frame applies it; each frame it compares and calls RefreshSkin.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace ArtCode::TATools {

class UISkin : public Platform::ScriptableObject {
public:
    UISkin() : Platform::ScriptableObject("UISkin") {}

    std::int32_t Version() const { return m_version; }
    void Invalidate();

#define ARTCODE_SKIN_VALUE(Type, Name, member, initial)                                                                \
    Type Name() const {                                                                                                \
        return member;                                                                                                 \
    }                                                                                                                  \
    void Set##Name(Type value) {                                                                                       \
        member = value;                                                                                                \
        Invalidate();                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type member = initial;                                                                                             \
                                                                                                                       \
public:
    ARTCODE_SKIN_VALUE(std::string, Font, m_font, "")
    ARTCODE_SKIN_VALUE(std::int32_t, FontSize, m_fontSize, 12)
    ARTCODE_SKIN_VALUE(std::int32_t, LineHeight, m_lineHeight, 30)
    ARTCODE_SKIN_VALUE(std::int32_t, IndentAmount, m_indentAmount, 12)
    ARTCODE_SKIN_VALUE(float, LabelWidthPercentage, m_labelWidthPercentage, 0.4f)
    ARTCODE_SKIN_VALUE(float, ExpandArrowSpacing, m_expandArrowSpacing, 6)
    ARTCODE_SKIN_VALUE(Platform::Color, WindowColor, m_windowColor, (Platform::Color{0.2f, 0.2f, 0.2f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, BackgroundColor, m_backgroundColor, (Platform::Color{0.15f, 0.15f, 0.15f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, TextColor, m_textColor, (Platform::Color{0.9f, 0.9f, 0.9f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, ScrollbarColor, m_scrollbarColor, (Platform::Color{0.4f, 0.4f, 0.4f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, ExpandArrowColor, m_expandArrowColor, (Platform::Color{0.8f, 0.8f, 0.8f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, InputFieldNormalBackgroundColor, m_inputFieldNormalBackgroundColor,
                       (Platform::Color{1, 1, 1, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, InputFieldInvalidBackgroundColor, m_inputFieldInvalidBackgroundColor,
                       (Platform::Color{1, 0.5f, 0.5f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, InputFieldTextColor, m_inputFieldTextColor, (Platform::Color{0, 0, 0, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, ToggleCheckmarkColor, m_toggleCheckmarkColor, (Platform::Color{0, 0, 0, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, SliderBackgroundColor, m_sliderBackgroundColor,
                       (Platform::Color{0.3f, 0.3f, 0.3f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, SliderThumbColor, m_sliderThumbColor, (Platform::Color{0.7f, 0.7f, 0.7f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, ButtonBackgroundColor, m_buttonBackgroundColor,
                       (Platform::Color{0.5f, 0.5f, 0.5f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, ButtonTextColor, m_buttonTextColor, (Platform::Color{0, 0, 0, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, SelectedItemBackgroundColor, m_selectedItemBackgroundColor,
                       (Platform::Color{0.2f, 0.4f, 0.8f, 1}))
    ARTCODE_SKIN_VALUE(Platform::Color, SelectedItemTextColor, m_selectedItemTextColor, (Platform::Color{1, 1, 1, 1}))
#undef ARTCODE_SKIN_VALUE

private:
    std::int32_t m_version = 0;
};

// Remembers which skin object and version a part applied last.
class SkinTracker {
public:
    // True (and remembered) when `skin` differs from the last one applied or its version changed.
    bool Take(const std::shared_ptr<UISkin>& skin) {
        const std::int32_t version = skin ? skin->Version() : 0;
        if (skin == m_skin && version == m_version && m_applied)
            return false;
        m_skin = skin;
        m_version = version;
        m_applied = true;
        return true;
    }
    void Forget() { m_applied = false; }

private:
    std::shared_ptr<UISkin> m_skin;
    std::int32_t m_version = 0;
    bool m_applied = false;
};

class SkinnedWindow : public Platform::Behaviour {
public:
    const std::shared_ptr<UISkin>& Skin() const { return m_skin; }
    void SetSkin(std::shared_ptr<UISkin> skin);
    virtual void RefreshSkin() {}

    void Awake() override;
    void Update() override;

protected:
    std::shared_ptr<UISkin> m_skin;
    std::int32_t m_skinVersion = 0;
};

} // namespace ArtCode::TATools
