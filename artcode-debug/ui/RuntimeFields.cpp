/*
 * Connects the debug window's controls to their skin, their bound values and their listeners.
 * SetSkin stores the skin and calls the virtual OnSkinChanged, where overrides run the base
 * version first and then colour their own parts. User input arrives through methods such as Choose
 * and Click, which update the field's state before passing the change on. Most widget pointers are
 * optional and are tested before use.
 */
#include "artcode-debug/ui/RuntimeFields.h"

#include "artcode-debug/shader-debug/ShaderDebug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace ArtCode::TATools {
namespace {

std::string ValueText(float v) {
    // std::to_string writes six decimals: 2.5 becomes "2.500000" and is cut to "2.5", while 100
    // loses its decimals and then the point, which stops the cut before the whole part.
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

void RuntimeField::SetSkin(std::shared_ptr<UISkin> skin) {
    m_skin = std::move(skin);
    // Take is called first so that the tracker is also given a null skin. The second test lets
    // OnSkinChanged use m_skin unchecked.
    if (m_tracker.Take(m_skin) && m_skin)
        OnSkinChanged();
}

void RuntimeField::OnSkinChanged() {
    layoutHeight = static_cast<float>(m_skin->LineHeight()) * HeightMultiplier();
    if (variableNameText) {
        variableNameText->SetColor(m_skin->TextColor());
        variableNameText->SetFontSize(m_skin->FontSize());
    }
    if (variableNameMask)
        variableNameMask->SetColor(m_skin->BackgroundColor());
}

void ToggleField::AddListener(std::function<void(bool)> action) {
    if (input)
        input->onValueChanged.AddListener(std::move(action));
}

void ToggleField::OnSkinChanged() {
    RuntimeField::OnSkinChanged();
    if (toggleBackground)
        toggleBackground->SetColor(m_skin->ButtonBackgroundColor());
}

void TextLayout::SetText(const std::string& text) {
    if (variableNameText)
        variableNameText->SetText(text);
}

void EnumField::Bind(std::vector<int> values, std::vector<std::string> names, int current) {
    currEnumValues = std::move(values);
    describeNames = std::move(names);
    m_option = 0;
    // The search has no early exit, so the last of several equal values wins. Without a match
    // option 0 is shown while m_value still holds current.
    for (std::size_t i = 0; i < currEnumValues.size(); ++i)
        if (currEnumValues[i] == current)
            m_option = static_cast<int>(i);
    m_value = current;
}

void EnumField::Choose(int option) {
    if (option < 0 || option >= static_cast<int>(currEnumValues.size()))
        return;
    m_option = option;
    m_value = currEnumValues[static_cast<std::size_t>(option)];
    // The setter runs before Onchange, so a listener finds the bound value already updated. With
    // values 1, 4, 8, option 2 passes 8 to the setter and 2 to Onchange.
    if (setter)
        setter(m_value);
    if (Onchange)
        Onchange(option);
}

void RGBAField::SetMask(int mask) {
    if (mask != m_mask) {
        m_mask = mask;
        ShaderDebug::SetRGBAMask(mask);
    }
    Recolour();
}

void RGBAField::Click(int bits) {
    // From mask 1, a click with 15 gives 15 and a second one gives 0. From mask 15, a click with 2
    // leaves 13, and the button for 15 is no longer lit.
    SetMask((m_mask & bits) != bits ? (m_mask | bits) : (m_mask & ~bits));
}

Platform::Color RGBAField::ButtonColor(int bits) const {
    if ((m_mask & bits) == bits)
        return downColor;
    return m_skin ? m_skin->ButtonBackgroundColor() : Platform::Color{0.5f, 0.5f, 0.5f, 1};
}

void RGBAField::Recolour() {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i])
            buttons[i]->SetColor(ButtonColor(kButtonBits[i]));
}

void RGBAField::OnSkinChanged() {
    RuntimeField::OnSkinChanged();
    Recolour();
}

void MinMaxSliderField::Init(std::function<void(float, float)> action) {
    if (!minMaxSlider)
        return;
    // The callback captures this, so the field must outlive its use by the slider. The texts are
    // looked up at each call and may be assigned after Init.
    minMaxSlider->onValueChanged.Add([this, action = std::move(action)](float min, float max) {
        if (mintext)
            mintext->SetText(ValueText(min));
        if (maxtext)
            maxtext->SetText(ValueText(max));
        if (action)
            action(min, max);
    });
}

void MinMaxSliderField::SetLimite(float min, float max) {
    if (!minMaxSlider)
        return;
    const auto v = minMaxSlider->Values();
    minMaxSlider->SetValues(v.minValue, v.maxValue, min, max, true);
}

void MinMaxSliderField::SetValue(float min, float max) {
    if (minMaxSlider)
        minMaxSlider->SetValues(min, max, false);
}

void MinMaxSliderField::OnSkinChanged() {
    RuntimeField::OnSkinChanged();
    for (const auto& t : {mintext, maxtext})
        if (t)
            t->SetColor(m_skin->TextColor());
}

void ColorCardLayout::SetValue(const std::vector<std::string>& values) {
    // Stops at the shorter list: surplus values are ignored and surplus texts keep what they show.
    for (std::size_t i = 0; i < texts.size() && i < values.size(); ++i)
        if (texts[i])
            texts[i]->SetText(values[i]);
}

void Spin::Update() {
    const auto transform = GetTransform();
    if (!transform)
        return;
    // The step is scaled by frame time: speed 10 over 0.02 seconds turns 0.2 degrees. Multiplying
    // from the left applies it after the current rotation, so the axis does not turn with the
    // object.
    transform->SetRotation(Platform::Quaternion::AngleAxis(speed * Platform::Time::DeltaTime(), rotationAxis) *
                           transform->GetRotation());
}

} // namespace ArtCode::TATools
