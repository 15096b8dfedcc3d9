// The simulated media core: CoreManager, the codec factory, the two
// policies, reference counting and AcceleratorTypeToImplName.
#include <array>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"
#include "host/IRefCountable.h"
#include "simhost/src/Recorder.h"

namespace simhost::detail {
namespace {

Names namesOrEmpty(const std::map<std::string, Names>& byImpl, const std::string& name) {
    const auto found = byImpl.find(name);
    return found == byImpl.end() ? Names() : found->second;
}

// How many names are filed under `name`.
std::size_t countOf(const std::map<std::string, Names>& byImpl, const std::string& name) {
    // Not find(): a second caller of it would cost the lists' own lookup
    // its inlining.
    const auto found = byImpl.lower_bound(name);
    return found == byImpl.end() || found->first != name ? 0 : found->second.size();
}

// The answers are worked out again for the journal rather than kept from
// the call: the host's state does not change during a call, and a quiet
// host then runs exactly the code it would run without a journal.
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
        enter(
            Op::GetDecodersForImpl, identity(), [&] { return textArgs(implName); },
            [&] { return entriesAnswer(countOf(mediaCoreState().decoders, implName)); });
        return namesOrEmpty(mediaCoreState().decoders, implName);
    }
    Names GetEncodersForImpl(const std::string& implName) override {
        enter(
            Op::GetEncodersForImpl, identity(), [&] { return textArgs(implName); },
            [&] { return entriesAnswer(countOf(mediaCoreState().encoders, implName)); });
        return namesOrEmpty(mediaCoreState().encoders, implName);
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
        const MediaCore& core = mediaCoreState();
        const auto& disabled =
            identity() == Object::EncoderPolicy ? core.encoderDisabled : core.decoderDisabled;
        return !disabled.empty() && disabled.count({entry, implName}) != 0;
    }
};

// Hands out the current object with one new reference, or null. `Concrete`
// is the class that makeObjects() creates for `object`; the static casts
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

std::array<Counted*, 3> makeObjects() {
    return {new SimFactory(), new SimPolicy(Object::EncoderPolicy),
            new SimPolicy(Object::DecoderPolicy)};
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

std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type) {
    enter(
        Op::AcceleratorTypeToImplName, std::nullopt,
        [&] { return simhost::detail::numberArg(static_cast<std::int32_t>(type)); },
        [&] { return simhost::detail::nameAnswer(implNameOf(type)); });
    return implNameOf(type);
}

} // namespace Conf
} // namespace Zorvel
