// Control of this application's host library, for its own program: the
// reference counts of its media-core objects, the fillers alive, and a fault
// to inject.
#pragma once

#include <string>

#include "ConsumerHostExport.h"

namespace consumerhost {

enum class Object { Factory, EncoderPolicy, DecoderPolicy };

// Live references of an object; the host's own reference counts as one.
CONSUMER_HOST_API long referenceCount(Object object);

// IDataFiller objects constructed and not yet destroyed.
CONSUMER_HOST_API long fillersAlive();

// Makes the next IsImplDisabled call of either policy throw
// std::runtime_error(message).
CONSUMER_HOST_API void failNextPolicyQuestion(const std::string& message);

} // namespace consumerhost
