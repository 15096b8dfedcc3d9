// The benchmarks' host is the simulated host, quiet while measured; the
// floor is checked against appendParams by its journal too.
#include "bench/BenchHost.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bench/FloorCheck.h"
#include "simhost/SimHost.h"

namespace benchsupport {
namespace {

// The first call in which the journals differ, or empty.
std::string difference(const std::vector<simhost::Call>& filler,
                       const std::vector<simhost::Call>& floor) {
    // The four-iterator form stops at the end of the shorter journal, so journals of different
    // length are handled.
    const auto [fillerAt, floorAt] =
        std::mismatch(filler.begin(), filler.end(), floor.begin(), floor.end());
    if (fillerAt == filler.end() && floorAt == floor.end()) {
        return {};
    }
    // At most one iterator is at its end here, so one side still has a call to show. With 3 calls
    // against 5 and the first 3 equal, the text starts "call 4: appendParams ends".
    return "call " + std::to_string(fillerAt - filler.begin() + 1) + ": appendParams " +
           (fillerAt == filler.end() ? "ends" : fillerAt->text()) + ", floor " +
           (floorAt == floor.end() ? "ends" : floorAt->text());
}

// Journals each of the two calls afresh and compares the journals.
class SimCheckedHost final : public FloorCheckHost {
public:
    void reset(const simhost::MediaCore& core) override { host_ = &simhost::freshHost(core); }
    void startCall() override { host_->clearJournal(); }
    void fillerDone() override { fillerCalls_ = host_->journal(); }
    std::string callsDiffer() override { return difference(fillerCalls_, host_->journal()); }

    bool baselineRefs() const override {
        for (const simhost::Object object : simhost::kObjects) {
            if (host_->refCount(object) != simhost::kBaselineRefs) {
                return false;
            }
        }
        return true;
    }

private:
    simhost::Host* host_ = nullptr;
    std::vector<simhost::Call> fillerCalls_;
};

} // namespace

const char* hostName() { return "simulated"; }

void useHostState(const simhost::MediaCore& core) { simhost::freshHost(core).setQuiet(true); }

bool floorMatchesFiller(std::ostream& out) {
    SimCheckedHost host;
    return checkFloor(host, out);
}

} // namespace benchsupport
