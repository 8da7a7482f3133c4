#include "framework/core/await/SynchronizationContextAwaiter.h"

namespace Vorex::Core {

bool SynchronizationContextAwaiter::IsCompleted() const {
    return !_context || _context == SynchronizationContext::Current();
}

void SynchronizationContextAwaiter::OnCompleted(Continuation continuation) const {
    if (!_context) {
        _postCallback(continuation);
        return;
    }
    // The frame (and this awaiter in it) may be gone on another thread before Post returns.
    auto context = _context;
    context->Post([continuation = std::move(continuation)] { _postCallback(continuation); });
}

} // namespace Vorex::Core
