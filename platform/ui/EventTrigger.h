// platform/ui/EventTrigger.h
//
// EventTrigger — the engine's component that receives every UI event kind and runs the entries configured for
// that kind (each entry: an event kind and a persistent event taking the event data). Subclasses override the
// handlers they want; calling the base handler runs the entries of that kind.
// Threads: main thread only.
#pragma once
#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    struct Entry {
        EventKind eventID = EventKind::PointerClick;
        std::shared_ptr<UIEvent<BaseEventData&>> callback = std::make_shared<UIEvent<BaseEventData&>>();
    };
    std::vector<Entry> triggers;

    void OnPointerEnter(PointerEventData& e) override { Run(EventKind::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventKind::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventKind::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventKind::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventKind::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventKind::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(EventKind::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventKind::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventKind::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventKind::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventKind::Scroll, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventKind::UpdateSelected, e); }
    void OnSelect(BaseEventData& e) override { Run(EventKind::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventKind::Deselect, e); }
    void OnMove(AxisEventData& e) override { Run(EventKind::Move, e); }
    void OnSubmit(BaseEventData& e) override { Run(EventKind::Submit, e); }
    void OnCancel(BaseEventData& e) override { Run(EventKind::Cancel, e); }

private:
    void Run(EventKind kind, BaseEventData& data) {
        auto entries = triggers; // an entry may change the list
        for (auto& entry : entries)
            if (entry.eventID == kind && entry.callback)
                entry.callback->Invoke(data);
    }
};

} // namespace Platform
