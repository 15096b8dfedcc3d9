// The simulated tracking layer's IDataFiller base.
#include "host/IDataFiller.h"
#include "simhost/src/Recorder.h"

namespace Zorvel::Tracking {

using simhost::Op;
using simhost::detail::enter;

// Each special member only reports its own operation to the host's bookkeeping, so a journal can
// tell copies and assignments of a filler apart from plain constructions.
IDataFiller::IDataFiller() { enter(Op::DataFillerConstruct); }

IDataFiller::IDataFiller(const IDataFiller&) { enter(Op::DataFillerCopy); }

IDataFiller& IDataFiller::operator=(const IDataFiller&) {
    enter(Op::DataFillerAssign);
    return *this;
}

IDataFiller::~IDataFiller() { enter(Op::DataFillerDestroy); }

} // namespace Zorvel::Tracking
