/*
 * Holds one asset loader for the whole process, which Initialize replaces, LoadAsset calls and the
 * process reset clears.
 */
#include "platform/ui/textanim/TextAnimSettings.h"

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// A function-local static is built on first use, so callers need not care in which order static
// objects are initialized.
TextAnimSettings::AssetLoader& Loader() {
    static TextAnimSettings::AssetLoader loader;
    return loader;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "TextAnimSettings", [] { Loader() = nullptr; });

} // namespace

void TextAnimSettings::Initialize(AssetLoader loader) {
    Loader() = std::move(loader);
}

bool TextAnimSettings::IsInitialized() {
    return static_cast<bool>(Loader());
}

std::shared_ptr<Object> TextAnimSettings::LoadAsset(const std::string& path) {
    return Loader() ? Loader()(path) : nullptr;
}

} // namespace Platform
