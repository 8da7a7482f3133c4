#include "platform/natives/archive/CallbackScope.h"

namespace Platform::Natives::Archive {
namespace {

thread_local std::int32_t t_callbackJob = 0;

} // namespace

CallbackScope::CallbackScope(std::int32_t job) : m_previous(t_callbackJob) {
    t_callbackJob = job;
}

CallbackScope::~CallbackScope() {
    t_callbackJob = m_previous;
}

std::int32_t CallbackScope::Current() {
    return t_callbackJob;
}

} // namespace Platform::Natives::Archive
