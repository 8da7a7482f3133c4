// framework/core/base/CallbackWalkList.h
//
// CallbackWalkList<Sig> — the hub's ordered registration list.
// Register refuses a callback already in the list (RepeatedRegisterException), checking from the last entry
// to the first; UnRegister removes the first equal entry and ignores an absent one.
// Walk calls the entries by position from 0, re-reading the count before each step: a callback registered
// during the walk runs in the same walk; when an entry at or before the current position is removed, the
// entry that slides into the current position is skipped for this walk. No exception guard: a throwing
// callback ends the walk. Main thread only.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/base/Delegate.h"
#include "framework/core/base/RepeatedRegisterException.h"

namespace Vorex::Core {

template <class Signature> class CallbackWalkList;

template <class... Args> class CallbackWalkList<void(Args...)> {
public:
    using Callback = Delegate<void(Args...)>;

    void Register(const Callback& callback) {
        for (std::size_t i = m_entries.size(); i-- > 0;)
            if (*m_entries[i] == callback)
                throw RepeatedRegisterException();
        m_entries.push_back(std::make_shared<const Callback>(callback));
    }

    void UnRegister(const Callback& callback) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (**it == callback) {
                m_entries.erase(it);
                return;
            }
        }
    }

    void Walk(Args... args) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            // Holding the entry keeps it alive if the callback removes itself.
            std::shared_ptr<const Callback> entry = m_entries[i];
            (*entry)(args...);
        }
    }

    std::size_t Count() const { return m_entries.size(); }
    bool Contains(const Callback& callback) const {
        for (auto& e : m_entries)
            if (*e == callback)
                return true;
        return false;
    }
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::shared_ptr<const Callback>> m_entries;
};

} // namespace Vorex::Core
