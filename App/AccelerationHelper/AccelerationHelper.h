// The acceleration helper module: stateless questions about one hardware
// video accelerator, answered by asking the host. Internal to the library.
#pragma once

#include "App/AccelerationHelper/AcceleratorEnableState.h"
#include "App/AccelerationHelper/CodecFactoryQueries.h"
#include "App/AccelerationHelper/PolicyQuery.h"
#include "App/AccelerationHelper/VendorQueries.h"
