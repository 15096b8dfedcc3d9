// The SIGINT flag and its handler.
#include "common/Interrupts.h"

namespace accelprops {
namespace {

volatile std::sig_atomic_t flag = 0;

extern "C" void onInterrupt(int /*signal*/) { flag = 1; }

} // namespace

void holdInterrupts() { std::signal(SIGINT, onInterrupt); }

void releaseInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    if (flag != 0) {
        std::raise(SIGINT);
    }
}

bool interrupted() { return flag != 0; }

const volatile std::sig_atomic_t* interruptFlag() { return &flag; }

} // namespace accelprops
