// The media core's single instance, from which the codec factory and the
// encoder and decoder policies are obtained.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/HostExport.h"
#include "host/ICodecFactory.h"
#include "host/IPolicyEx.h"

namespace Zorvel::Core {

class ZORVEL_HOST_API CoreManager {
public:
    static CoreManager& Instance();

    // Each returned handle carries one reference that the receiver owns.
    boost::intrusive_ptr<Proc::ICodecFactory> GetCodecFactory() const;
    boost::intrusive_ptr<Proc::IPolicyEx> GetEncoderPolicy();
    boost::intrusive_ptr<Proc::IPolicyEx> GetDecoderPolicy();

    CoreManager(const CoreManager&) = delete;
    CoreManager& operator=(const CoreManager&) = delete;

private:
    CoreManager() = default;
    ~CoreManager() = default;
};

} // namespace Zorvel::Core
