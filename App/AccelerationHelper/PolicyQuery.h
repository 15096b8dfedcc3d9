// Whether the media core's encoder and decoder policies permit an
// accelerator's decoders and encoders.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "App/AccelerationHelper/AcceleratorEnableState.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"

namespace Zorvel::App::AccelerationHelper {

// Puts every decoder entry of the accelerator's implementation to the
// decoder policy, then every encoder entry to the encoder policy, each with
// a freshly computed implementation name, and counts the entries that the
// policies permit. The call owns both handles and releases them, encoder
// policy first, after the lists and the factory; also when an exception
// passes.
//
// Null handles: a null factory counts as one with empty lists; a null policy
// with entries to judge disables none of them, so its side's entries count
// as enabled. Only the call on the null object is skipped; the names are
// computed as usual.
AcceleratorEnableState IsAcceleratorEnabled(Conf::IFormatCodecVideo::AcceleratorType type,
                                            boost::intrusive_ptr<Proc::IPolicyEx> encoderPolicy,
                                            boost::intrusive_ptr<Proc::IPolicyEx> decoderPolicy);

} // namespace Zorvel::App::AccelerationHelper
