// client/app/SamplePanel.h
//
// The main job's sample panel: a fresh engine loads the panel template from a bundle file (the main job has the
// content builder write it from samples/panels), opens it under a canvas, scripted touches press one button and
// hold the other into a long press, and every lookup, event and analytics line is printed.
#pragma once
#include <string>

namespace Vorex::Client {

// Opens "samplepanel.template" of the bundle at `bundlePath`: 0 when the panel opened and both buttons answered,
// 1 otherwise (the reason printed).
int RunSamplePanel(const std::string& bundlePath);

} // namespace Vorex::Client
