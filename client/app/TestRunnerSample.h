// client/app/TestRunnerSample.h
//
// The main job's functional-test sample: in a development run the test runner is registered with the devops
// overlay and started, its command server listening on loopback (ClientOptions::testCommandPort; 0: a port the
// system picks), so a local controller (the main job) can run the sample module's cases. The development run is
// held open until the controller's run has finished (or the runner was never asked), then it may end. Without the
// development setting it does nothing.
// Threads: main thread.
#pragma once

namespace Vorex::Client {

// Starts the runner before the client's frames run. Calling it again does nothing.
void StartTestRunnerSample(int commandPort);

} // namespace Vorex::Client
