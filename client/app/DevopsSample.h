// client/app/DevopsSample.h
//
// The main job's devops sample: in a development run with a collection server (ClientOptions::collectionPort),
// the profiling client connects to it on loopback (the server address from the devops service the package's
// configuration names) and streams the system description, its heartbeats, the process's memory figures twice a
// second and one screenshot during the run. Without the development setting or a port it does nothing; a connect
// that is refused logs why (the profiling client's own lines) and the run goes on.
// Threads: main thread.
#pragma once

namespace Vorex::Client {

// Registers the sample before the client's frames run. Calling it again does nothing.
void StartDevopsSample(int collectionPort);

// Other development samples hold the development run open while they work: the run ends once the profiler's
// heartbeat went out and every hold was released (the last release ends it when the heartbeat came first).
void HoldDevelopmentRun();
void ReleaseDevelopmentRun();

} // namespace Vorex::Client
