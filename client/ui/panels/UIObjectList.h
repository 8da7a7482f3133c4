// client/ui/panels/UIObjectList.h
//
// UIObjectList and UISpriteList — named lists of objects and sprites of a panel, with a name map built at
// creation (later entries of a name replace earlier ones). Lookups answer none for an unknown name.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {
class Sprite;
}

namespace Vorex::Framework::UI {

class UIObjectElement {
public:
    std::string name;
    std::shared_ptr<Platform::Object> obj;
};

class UISpriteElement {
public:
    std::string name;
    std::shared_ptr<Platform::Sprite> sprite;
};

namespace detail {
// The shared shape of the two lists: Element has `name` and a value member picked by `Value`.
template <class Element, class Value, std::shared_ptr<Value> Element::*Member>
class NamedList : public Platform::Behaviour {
public:
    NamedList() = default;
    NamedList(const NamedList& other)
        : Platform::Behaviour(other), Count(other.Count), LastCount(other.LastCount), List(other.List) {}

    std::int32_t Count = 0;
    std::int32_t LastCount = 0;
    std::vector<Element> List;

    void Awake() override {
        elementsDict.clear();
        for (const auto& e : List)
            elementsDict[e.name] = e.*Member;
    }
    void RemapReferences(const Platform::ObjectRemap& remap) override {
        for (auto& e : List)
            e.*Member = remap.Map(e.*Member);
    }

protected:
    std::shared_ptr<Value> Lookup(const std::string& name) const {
        auto it = elementsDict.find(name);
        return it == elementsDict.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<Value>> elementsDict;
};
} // namespace detail

class UIObjectList : public detail::NamedList<UIObjectElement, Platform::Object, &UIObjectElement::obj> {
public:
    std::shared_ptr<Platform::Object> GetObject(const std::string& name) const { return Lookup(name); }
};

class UISpriteList : public detail::NamedList<UISpriteElement, Platform::Sprite, &UISpriteElement::sprite> {
public:
    std::shared_ptr<Platform::Sprite> GetSprite(const std::string& name) const { return Lookup(name); }
};

} // namespace Vorex::Framework::UI
