// Base of every reference-counted object of the host's media core, and the
// two free functions through which boost::intrusive_ptr changes its count.
#pragma once

#include "host/HostExport.h"

namespace Zorvel {

class ZORVEL_HOST_API IRefCountable {
public:
    // A release that drops the last reference destroys the object.
    virtual ~IRefCountable();

    IRefCountable(const IRefCountable&) = delete;
    IRefCountable& operator=(const IRefCountable&) = delete;

protected:
    IRefCountable() = default;
};

// Found by argument-dependent lookup for every class derived from
// IRefCountable, as boost::intrusive_ptr requires.
ZORVEL_HOST_API void intrusive_ptr_add_ref(const IRefCountable* object);
ZORVEL_HOST_API void intrusive_ptr_release(const IRefCountable* object);

} // namespace Zorvel
