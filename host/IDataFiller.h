// The usage-tracking layer's interface of a data filler: an object that adds
// its own properties to the map the tracking layer passes in.
#pragma once

#include <map>
#include <string>

#include "host/HostExport.h"

namespace Zorvel::Tracking {

class ZORVEL_HOST_API IDataFiller {
public:
    // First virtual operation, then the destructor: the host calls both
    // through the vtable, so their order is part of the binary interface.
    virtual void appendParams(std::map<std::string, std::string>& params) = 0;
    virtual ~IDataFiller();

protected:
    IDataFiller();
    IDataFiller(const IDataFiller& other);
    IDataFiller& operator=(const IDataFiller& other);
};

} // namespace Zorvel::Tracking
