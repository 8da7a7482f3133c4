// framework/core/collections/IObservableList.h
//
// IObservableList<T> — the interface form of a list's replacement event, whose handlers take the old and the
// new element. ObservableList implements it only to satisfy the interface: subscribing or unsubscribing
// through it raises NotImplementedException; subscribe to ObservableList::onReplaced instead.
#pragma once
#include "framework/core/base/Delegate.h"

namespace Vorex::Core::Collections {

template <class T> class IObservableList {
public:
    using ReplacedHandler = Delegate<void(const T&, const T&)>;

    virtual ~IObservableList() = default;
    virtual void AddOnReplaced(const ReplacedHandler& handler) = 0;
    virtual void RemoveOnReplaced(const ReplacedHandler& handler) = 0;
};

} // namespace Vorex::Core::Collections
