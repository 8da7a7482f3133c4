// client/ui/controls/UITemplateFields.h
//
// UITemplateFields — the field lists through which panel templates in asset bundles carry the UI components
// (platform/bundles/TemplateComponents.h): one factory per component type name, each reading its fields by name.
//   transform "RectTransform": size, pivot, anchorMin, anchorMax ("x,y"); the local position is the anchored one
//   "Text":      text, fontSize
//   "Image":     raycastTarget ("true"/"false")
//   "CButton":   longPressInterval, cueName, cueSheet, pointerDown, pointerUp
//   "UIFacade":  uiName, moduleName, and per element N (0, 1, ... until one has no name) "uiElements.N.name",
//                "uiElements.N.type" (the ElementType number) and "uiElements.N.reference" (the path of the
//                referenced object below the template's root; empty or absent: the root). An element refers to
//                its object's transform, and the typed lookups find the sibling component.
//                Per add-template entry N (until one has no name) "uiAddPrefabElements.N." name, uiName, type,
//                parent (a path as above), siblingIndex, prefab (the name of another template asset of the same
//                bundle, resolved while the bundle loads this one), activeSelf, localPosition, localEulerAngles,
//                localScale ("x,y,z") and particlePlayOnAwakeOverrideFalse. A prefab the bundle cannot give is
//                logged by the bundle and the entry stays without one (it is skipped when the panel opens).
// A field that does not parse is logged (TemplateComponents::kBadField) and skipped; the rest is still read.
// Threads: main thread only (registration included).
#pragma once

namespace Vorex::Client::UI {

class UITemplateFields {
public:
    static constexpr const char* kRectTransform = "RectTransform";
    static constexpr const char* kText = "Text";
    static constexpr const char* kImage = "Image";
    static constexpr const char* kCButton = "CButton";
    static constexpr const char* kUIFacade = "UIFacade";

    // Registers every factory above (again: replaces them).
    static void Register();
};

} // namespace Vorex::Client::UI
