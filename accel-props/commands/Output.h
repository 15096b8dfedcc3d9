// The end of every command: its output flushed, a failed write said on
// standard error, and the exit statuses the commands share.
#pragma once

namespace accelprops {

inline constexpr int kExitHostThrew = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitWriteFailed = 3;
inline constexpr int kExitInternal = 4;

// Flushes standard output; kExitWriteFailed, said on standard error, when
// any of it could not be written, else 0. `earlier`: errno as the writes
// left it, which names the failure of a write that happened before the flush.
int finishOutput(int earlier = 0);

} // namespace accelprops
