// The simulated media core: CoreManager, the codec factory, the two
// policies, reference counting and AcceleratorTypeToImplName.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"
#include "host/IRefCountable.h"
#include "simhost/src/Recorder.h"

namespace simhost::detail {
namespace {

// The names filed under `name`, or null.
const Names* filedUnder(const std::map<std::string, Names>& byImpl, const std::string& name) {
    const auto found = byImpl.find(name);
    return found == byImpl.end() ? nullptr : &found->second;
}

// The answers are worked out once the call is counted, which may change the
// media core; a quiet host builds no answer for the journal.
class SimFactory final : public Zorvel::Proc::ICodecFactory, public Counted {
public:
    SimFactory() : Counted(Object::Factory) {}

    Names GetDecoderImplNames(std::int32_t selector) override {
        enter(
            Op::GetDecoderImplNames, identity(), [&] { return numberArg(selector); },
            [&] {
                return listAnswer(selector == 0 ? &mediaCoreState().decoderImplNames : nullptr);
            });
        return selector == 0 ? mediaCoreState().decoderImplNames : Names();
    }
    Names GetEncoderImplNames(std::int32_t selector) override {
        enter(
            Op::GetEncoderImplNames, identity(), [&] { return numberArg(selector); },
            [&] {
                return listAnswer(selector == 0 ? &mediaCoreState().encoderImplNames : nullptr);
            });
        return selector == 0 ? mediaCoreState().encoderImplNames : Names();
    }
    Names GetDecodersForImpl(const std::string& implName) override {
        return entriesFor(Op::GetDecodersForImpl, mediaCoreState().decoders, implName);
    }
    Names GetEncodersForImpl(const std::string& implName) override {
        return entriesFor(Op::GetEncodersForImpl, mediaCoreState().encoders, implName);
    }

private:
    // The entries are looked up once, after the call is counted, for the
    // journal and the caller alike (the summary's 40 µs of processor time a
    // profile).
    Names entriesFor(Op op, const std::map<std::string, Names>& byImpl,
                     const std::string& implName) {
        const Names* filed = nullptr;
        bool looked = false;
        enter(
            op, identity(), [&] { return textArgs(implName); },
            [&] {
                filed = filedUnder(byImpl, implName);
                looked = true;
                return entriesAnswer(filed != nullptr ? filed->size() : 0);
            });
        if (!looked) {
            filed = filedUnder(byImpl, implName);
        }
        return filed != nullptr ? *filed : Names();
    }
};

class SimPolicy final : public Zorvel::Proc::IPolicyEx, public Counted {
public:
    explicit SimPolicy(Object side) : Counted(side) {}

    // The answer is worked out once, after the call is counted (which may
    // change the media core), for the journal and the caller alike: the
    // refusals' lookup, twice, was a fifth of the call (the summary's 40 µs
    // of processor time a profile).
    bool IsImplDisabled(const std::string& entry, const std::string& implName) override {
        std::optional<bool> refused;
        enter(
            Op::IsImplDisabled, identity(), [&] { return textArgs(entry, implName); },
            [&] {
                refused = refuses(entry, implName);
                return boolAnswer(*refused);
            });
        return refused ? *refused : refuses(entry, implName);
    }

private:
    bool refuses(const std::string& entry, const std::string& implName) const {
        const Refusals& refusals = refusalsOf(identity());
        if (refusals.empty()) {
            return false;
        }
        const std::pair<std::string_view, std::string_view> key(entry, implName);
        const auto found = std::lower_bound(refusals.begin(), refusals.end(), key);
        return found != refusals.end() && *found == key;
    }
};

// Hands out the current object with one new reference, or null. `Concrete`
// is the class that makeObject() creates for `object`; the static casts
// spare every call the cost of a cross-cast.
template <class Interface, class Concrete>
boost::intrusive_ptr<Interface> handOut(Object object, bool null) {
    if (null) {
        return nullptr;
    }
    Counted* current = currentObject(object);
    current->refs.fetch_add(1, std::memory_order_relaxed);
    // The reference is the host's to give: no add_ref call is journaled.
    return boost::intrusive_ptr<Interface>(static_cast<Concrete*>(current), false);
}

// The bookkeeping of a host object. Every object that the host hands out is
// of one of its two final classes, which an exact type test finds without a
// cross-cast; anything else goes through the checked cast.
const Counted& counted(const Zorvel::IRefCountable* object) {
    const std::type_info& type = typeid(*object);
    if (type == typeid(SimFactory)) {
        return static_cast<const SimFactory&>(*object);
    }
    if (type == typeid(SimPolicy)) {
        return static_cast<const SimPolicy&>(*object);
    }
    return dynamic_cast<const Counted&>(*object);
}

} // namespace

Counted* makeObject(Object identity) {
    if (identity == Object::Factory) {
        return new SimFactory();
    }
    return new SimPolicy(identity);
}

} // namespace simhost::detail

namespace Zorvel {

using simhost::Op;
using simhost::detail::enter;

IRefCountable::~IRefCountable() = default;
Proc::ICodecFactory::~ICodecFactory() = default;
Proc::IPolicyEx::~IPolicyEx() = default;

void intrusive_ptr_add_ref(const IRefCountable* object) {
    const auto& target = simhost::detail::counted(object);
    enter(Op::AddRef, target.identity());
    target.refs.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(const IRefCountable* object) {
    const auto& target = simhost::detail::counted(object);
    enter(Op::Release, target.identity());
    if (target.refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete object;
    }
}

namespace Core {

CoreManager& CoreManager::Instance() {
    enter(Op::CoreManagerInstance);
    static CoreManager instance;
    return instance;
}

boost::intrusive_ptr<Proc::ICodecFactory> CoreManager::GetCodecFactory() const {
    enter(
        Op::GetCodecFactory, std::nullopt, [] { return simhost::detail::CallArgs(); },
        [] {
            return simhost::detail::handleAnswer(simhost::Object::Factory,
                                                 simhost::detail::mediaCoreState().nullFactory);
        });
    return simhost::detail::handOut<Proc::ICodecFactory, simhost::detail::SimFactory>(
        simhost::Object::Factory, simhost::detail::mediaCoreState().nullFactory);
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetEncoderPolicy() {
    enter(
        Op::GetEncoderPolicy, std::nullopt, [] { return simhost::detail::CallArgs(); },
        [] {
            return simhost::detail::handleAnswer(
                simhost::Object::EncoderPolicy,
                simhost::detail::mediaCoreState().nullEncoderPolicy);
        });
    return simhost::detail::handOut<Proc::IPolicyEx, simhost::detail::SimPolicy>(
        simhost::Object::EncoderPolicy, simhost::detail::mediaCoreState().nullEncoderPolicy);
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetDecoderPolicy() {
    enter(
        Op::GetDecoderPolicy, std::nullopt, [] { return simhost::detail::CallArgs(); },
        [] {
            return simhost::detail::handleAnswer(
                simhost::Object::DecoderPolicy,
                simhost::detail::mediaCoreState().nullDecoderPolicy);
        });
    return simhost::detail::handOut<Proc::IPolicyEx, simhost::detail::SimPolicy>(
        simhost::Object::DecoderPolicy, simhost::detail::mediaCoreState().nullDecoderPolicy);
}

} // namespace Core

namespace Conf {

namespace {

const std::string& implNameOf(IFormatCodecVideo::AcceleratorType type) {
    static const std::string none;
    const auto& names = simhost::detail::mediaCoreState().implNames;
    const auto found = names.find(static_cast<std::int32_t>(type));
    return found == names.end() ? none : found->second;
}

} // namespace

// The name is looked up once, after the call is counted, for the journal
// and the caller alike (the summary's 40 µs of processor time a profile).
std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type) {
    const std::string* name = nullptr;
    enter(
        Op::AcceleratorTypeToImplName, std::nullopt,
        [&] { return simhost::detail::numberArg(static_cast<std::int32_t>(type)); },
        [&] {
            name = &implNameOf(type);
            return simhost::detail::nameAnswer(*name);
        });
    return name != nullptr ? *name : implNameOf(type);
}

} // namespace Conf
} // namespace Zorvel
