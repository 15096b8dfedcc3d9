// Control of the lean host: a second implementation of host/ under the host
// library's name, for benchmarks. It answers what a simulated host's media
// core describes and costs what a real host's calls cost: a static
// singleton, atomic reference counts, lists returned as copies, refusals
// compared in place. It journals nothing, counts no call and injects no
// fault; null handles are not simulated.
#pragma once

#include "host/HostExport.h"
#include "simhost/State.h"

namespace leanhost {

// The objects whose references the host hands out.
enum class Object { Factory, EncoderPolicy, DecoderPolicy };

// The host's own reference: an object's count when nobody else holds it.
inline constexpr long kBaselineRefs = 1;

// Answers from now on as `core` describes; set while no call is running.
ZORVEL_HOST_API void setMediaCore(const simhost::MediaCore& core);

ZORVEL_HOST_API long refCount(Object object);

} // namespace leanhost
