// Questions about one accelerator answered from the codec factory's lists
// alone.
//
// Each query fetches the factory from CoreManager::Instance() for every list
// it consults, computes the implementation name afresh for that list, and
// gives list, name and factory back before it looks at the next list. The
// two-sided queries consult the encoder side only when the decoder side
// answered false. Nothing is cached and nothing is caught.
//
// A null factory handle counts as a factory whose every list is empty: no
// call is made on it and it is not released; the other host calls of the
// query (CoreManager::Instance, AcceleratorTypeToImplName) are made as usual.
#pragma once

#include "host/IFormatCodecVideo.h"

namespace Zorvel::App::AccelerationHelper {

using AcceleratorType = Conf::IFormatCodecVideo::AcceleratorType;

// The factory holds a decoder or an encoder for the implementation.
bool IsAcceleratorAvailable(AcceleratorType type);
// The implementation name is among the decoder-side or encoder-side names.
bool IsAcceleratorImplListed(AcceleratorType type);

bool IsAcceleratorDecoderAvailable(AcceleratorType type);
bool IsAcceleratorEncoderAvailable(AcceleratorType type);
bool IsAcceleratorDecoderImplListed(AcceleratorType type);
bool IsAcceleratorEncoderImplListed(AcceleratorType type);
// Same as IsAcceleratorDecoderAvailable / IsAcceleratorEncoderAvailable.
bool HasAcceleratorDecoders(AcceleratorType type);
bool HasAcceleratorEncoders(AcceleratorType type);

} // namespace Zorvel::App::AccelerationHelper
