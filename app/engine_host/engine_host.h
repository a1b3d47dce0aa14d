// The helper's side of the supervised engine: answers the requests that
// arrive on a socket by calling an engine, until the socket closes.
#pragma once

#include "app/core/job_engine.h"

namespace enginehost {

// Serves requests from fd; returns 0 when the peer closed the socket, 1 on a
// malformed request or a broken socket. A page under way when a stop request
// for it arrives is abandoned and answers ENGINE_STOPPED.
int Serve(int fd, IEngine& engine);

// Start-up shared by every helper executable: the helper dies with its
// parent, and a runaway allocation fails instead of pushing the machine
// into swap. False when the parent is already gone.
bool PrepareHelperProcess();

}  // namespace enginehost
