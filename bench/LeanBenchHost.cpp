// The benchmarks' host is the lean host; the floor is checked by its maps
// and references, since the lean host journals nothing.
#include "bench/BenchHost.h"
#include "bench/FloorCheck.h"
#include "bench/leanhost/LeanHost.h"

namespace benchsupport {
namespace {

class LeanCheckedHost final : public FloorCheckHost {
public:
    void reset(const simhost::MediaCore& core) override { leanhost::setMediaCore(core); }

    bool baselineRefs() const override {
        for (const leanhost::Object object :
             {leanhost::Object::Factory, leanhost::Object::EncoderPolicy,
              leanhost::Object::DecoderPolicy}) {
            if (leanhost::refCount(object) != leanhost::kBaselineRefs) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

const char* hostName() { return "lean"; }

void useHostState(const simhost::MediaCore& core) { leanhost::setMediaCore(core); }

bool floorMatchesFiller(std::ostream& out) {
    LeanCheckedHost host;
    return checkFloor(host, out);
}

} // namespace benchsupport
