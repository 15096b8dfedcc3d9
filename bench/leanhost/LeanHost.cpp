// The lean host: host/ implemented as cheaply as a real host would.
#include "bench/leanhost/LeanHost.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/AMFManager.h"
#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IDataFiller.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"
#include "host/IRefCountable.h"
#include "host/NvidiaManager.h"

namespace leanhost {
namespace {

using Names = std::vector<std::string>;
using Refusal = std::pair<std::string, std::string>;

// Lists filed under an implementation name; a host knows a handful of them.
using ListsByImpl = std::vector<std::pair<std::string, Names>>;

// Holds everything the lean host answers from, in one State behind state(). setMediaCore builds a
// new State from a simulated media core and moves it in; the factory, the two policies and
// AcceleratorTypeToImplName read it on each call, so they need no rebuilding when it changes.
// Reference counts live apart from it, in the three global objects, and are not reset by a new
// media core. Handles are counted through the CoreManager getters and the intrusive_ptr functions.
struct State {
    // AcceleratorTypeToImplName, indexed by the accelerator's value.
    std::vector<std::string> implNames;
    Names decoderImplNames;
    Names encoderImplNames;
    ListsByImpl decoders;
    ListsByImpl encoders;
    // Policy selects one of these two lists by pointer to member, so both must keep the same type.
    std::vector<Refusal> encoderRefusals;
    std::vector<Refusal> decoderRefusals;
};

State& state() {
    // Built on the first call, which the language makes thread-safe. Later reads and the
    // replacement in setMediaCore take no lock.
    static State instance;
    return instance;
}

// Linear search that returns a copy. An unknown name gives an empty list, the same answer as a
// name filed with no entries.
Names listOf(const ListsByImpl& lists, const std::string& implName) {
    for (const auto& [name, list] : lists) {
        if (name == implName) {
            return list;
        }
    }
    return {};
}

// Both halves of the pair must match: a refusal of an entry under one implementation name does not
// refuse the same entry under another.
bool refused(const std::vector<Refusal>& refusals, const std::string& entry,
             const std::string& implName) {
    for (const Refusal& refusal : refusals) {
        if (refusal.first == entry && refusal.second == implName) {
            return true;
        }
    }
    return false;
}

class Factory final : public Zorvel::Proc::ICodecFactory {
public:
    Names GetDecoderImplNames(std::int32_t selector) override {
        // Only selector 0 has names; any other value gets an empty list.
        return selector == 0 ? state().decoderImplNames : Names();
    }
    Names GetEncoderImplNames(std::int32_t selector) override {
        return selector == 0 ? state().encoderImplNames : Names();
    }
    Names GetDecodersForImpl(const std::string& implName) override {
        return listOf(state().decoders, implName);
    }
    Names GetEncodersForImpl(const std::string& implName) override {
        return listOf(state().encoders, implName);
    }

    mutable std::atomic<long> refs{kBaselineRefs};
};

class Policy final : public Zorvel::Proc::IPolicyEx {
public:
    // One class serves both policies: the argument says which refusal list of State this object
    // consults.
    explicit Policy(std::vector<Refusal> State::*refusals) : refusals_(refusals) {}

    bool IsImplDisabled(const std::string& entry, const std::string& implName) override {
        // The member pointer is applied to the current State on each call, so no pointer into a
        // replaced State is kept.
        return refused(state().*refusals_, entry, implName);
    }

    mutable std::atomic<long> refs{kBaselineRefs};

private:
    std::vector<Refusal> State::*refusals_;
};

// The host's objects live as long as the process and never reach a count
// of zero: the host keeps its own reference.
Factory theFactory;
Policy theEncoderPolicy(&State::encoderRefusals);
Policy theDecoderPolicy(&State::decoderRefusals);

// Finds the count by comparing addresses. The object must be one of the three globals, because
// anything that is neither the factory nor the encoder policy is counted as the decoder policy.
std::atomic<long>& refsOf(const Zorvel::IRefCountable* object) {
    if (object == &theFactory) {
        return theFactory.refs;
    }
    return object == &theEncoderPolicy ? theEncoderPolicy.refs : theDecoderPolicy.refs;
}

// Map keys are unique, so the first match that listOf finds is the only one.
ListsByImpl listsOf(const std::map<std::string, Names>& byImpl) {
    ListsByImpl lists(byImpl.begin(), byImpl.end());
    return lists;
}

std::vector<Refusal> refusalsOf(const std::set<Refusal>& refusals) {
    std::vector<Refusal> copy(refusals.begin(), refusals.end());
    return copy;
}

} // namespace

// Fills a separate State and moves it in last, so an exception while copying leaves the previous
// answers whole.
void setMediaCore(const simhost::MediaCore& core) {
    State next;
    for (const auto& [type, name] : core.implNames) {
        // A negative number cannot index the vector and is dropped; AcceleratorTypeToImplName
        // answers it with an empty string.
        if (type >= 0) {
            const auto index = static_cast<std::size_t>(type);
            if (next.implNames.size() <= index) {
                // Grows only when needed, so the order of the numbers does not matter. Gaps hold
                // empty strings: with numbers 1 and 4 the size ends at 5, and 0, 2 and 3 are
                // empty.
                next.implNames.resize(index + 1);
            }
            next.implNames[index] = name;
        }
    }
    next.decoderImplNames = core.decoderImplNames;
    next.encoderImplNames = core.encoderImplNames;
    next.decoders = listsOf(core.decoders);
    next.encoders = listsOf(core.encoders);
    next.encoderRefusals = refusalsOf(core.encoderDisabled);
    next.decoderRefusals = refusalsOf(core.decoderDisabled);
    state() = std::move(next);
}

long refCount(Object object) {
    switch (object) {
    case Object::Factory:
        return theFactory.refs.load();
    case Object::EncoderPolicy:
        return theEncoderPolicy.refs.load();
    case Object::DecoderPolicy:
        return theDecoderPolicy.refs.load();
    }
    return 0;
}

} // namespace leanhost

namespace Zorvel {

IRefCountable::~IRefCountable() = default;
Proc::ICodecFactory::~ICodecFactory() = default;
Proc::IPolicyEx::~IPolicyEx() = default;

// Relaxed order is enough, because a new reference is taken through one that already exists and
// publishes no data.
void intrusive_ptr_add_ref(const IRefCountable* object) {
    leanhost::refsOf(object).fetch_add(1, std::memory_order_relaxed);
}

// The result of the subtraction is ignored: the objects are static, so nothing is deleted whatever
// the count becomes.
void intrusive_ptr_release(const IRefCountable* object) {
    leanhost::refsOf(object).fetch_sub(1, std::memory_order_acq_rel);
}

namespace Core {

CoreManager& CoreManager::Instance() {
    static CoreManager instance;
    return instance;
}

// Counts the reference directly, then hands it over with add_ref set to false. Letting the pointer
// count as well would add two for one handle, and the count would not return to kBaselineRefs when
// the handle goes.
boost::intrusive_ptr<Proc::ICodecFactory> CoreManager::GetCodecFactory() const {
    leanhost::theFactory.refs.fetch_add(1, std::memory_order_relaxed);
    return {&leanhost::theFactory, false};
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetEncoderPolicy() {
    leanhost::theEncoderPolicy.refs.fetch_add(1, std::memory_order_relaxed);
    return {&leanhost::theEncoderPolicy, false};
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetDecoderPolicy() {
    leanhost::theDecoderPolicy.refs.fetch_add(1, std::memory_order_relaxed);
    return {&leanhost::theDecoderPolicy, false};
}

} // namespace Core

namespace Conf {

std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type) {
    const std::vector<std::string>& names = leanhost::state().implNames;
    const auto value = static_cast<std::int32_t>(type);
    // The sign is tested before the cast to size_t, which would turn a negative value into a huge
    // index. A number outside the table gives an empty string, as a gap inside it does.
    if (value < 0 || static_cast<std::size_t>(value) >= names.size()) {
        return {};
    }
    return names[static_cast<std::size_t>(value)];
}

} // namespace Conf

namespace Tracking {

IDataFiller::IDataFiller() = default;
IDataFiller::IDataFiller(const IDataFiller&) = default;
IDataFiller& IDataFiller::operator=(const IDataFiller&) = default;
IDataFiller::~IDataFiller() = default;

} // namespace Tracking
} // namespace Zorvel

// Vendor singletons: initialised, nothing to report. The filler never asks
// them; they complete the host's interface.
NvidiaManager& NvidiaManager::Instance() {
    static NvidiaManager instance;
    return instance;
}
bool NvidiaManager::isInitialized() const { return true; }
bool NvidiaManager::AccelerationAvailable() const { return false; }
bool NvidiaManager::AccelerationDisabledByDriver() const { return false; }
bool NvidiaManager::EncoderAvailable() const { return false; }
bool NvidiaManager::SupportCanBeImproved() const { return false; }
bool NvidiaManager::NeedToUpdate() const { return false; }

namespace Zorvel::Proc::AMF {

AMFManager& AMFManager::Instance() {
    static AMFManager instance;
    return instance;
}
bool AMFManager::Initialized() const { return true; }
bool AMFManager::NeedsToUpdate() const { return false; }

} // namespace Zorvel::Proc::AMF
