// SIGINT held as a flag: a summary interrupted at any moment, while it lists
// its profiles or while its workers run them, stops where it is and prints
// what it read; every other run takes the signal's default.
#pragma once

#include <csignal>

namespace accelprops {

// SIGINT from here on sets the flag. Called first thing, so that no moment
// of a summary is left to the signal's default.
void holdInterrupts();
// SIGINT back to its default action, taken now if it came: for a run that
// is not a summary.
void releaseInterrupts();

// Whether SIGINT came while held.
bool interrupted();
// The flag itself, for a loop that polls it (PoolOptions::stop).
const volatile std::sig_atomic_t* interruptFlag();

} // namespace accelprops
