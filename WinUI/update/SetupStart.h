// Starts a verified set-up from its open file, not from its name: what runs
// is exactly what was checked, whatever happens to the name meanwhile. The
// set-up runs detached (a session of its own, not our child), with no
// arguments and no shell.
#pragma once

namespace orbisend {

// 0 once the set-up runs, else the errno of what failed.
int StartSetupFromFile(int fd);

} // namespace orbisend
