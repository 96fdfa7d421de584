// The virtual desktop that every program of a Wine run shares.
#pragma once

namespace wt {

// Keeps the run's desktop open for as long as this process lives. Called
// once, before the first program is started (every suite's environment and
// the benchmark do); later calls do nothing.
void KeepDesktopOpen();

}  // namespace wt
