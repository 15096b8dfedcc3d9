// The simulated media core: CoreManager, the codec factory, the two
// policies, reference counting and AcceleratorTypeToImplName.
#include <array>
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

class SimFactory final : public Zorvel::Proc::ICodecFactory, public Counted {
public:
    SimFactory() : Counted(Object::Factory) {}

    Names GetDecoderImplNames(std::int32_t selector) override {
        const Entry call = enter(Op::GetDecoderImplNames, label(),
                                 [&] { return Names{std::to_string(selector)}; });
        Names names = selector == 0 ? mediaCoreState().decoderImplNames : Names();
        answer(call, [&] { return Result::list(names); });
        return names;
    }
    Names GetEncoderImplNames(std::int32_t selector) override {
        const Entry call = enter(Op::GetEncoderImplNames, label(),
                                 [&] { return Names{std::to_string(selector)}; });
        Names names = selector == 0 ? mediaCoreState().encoderImplNames : Names();
        answer(call, [&] { return Result::list(names); });
        return names;
    }
    Names GetDecodersForImpl(const std::string& implName) override {
        const Entry call =
            enter(Op::GetDecodersForImpl, label(), [&] { return Names{quoted(implName)}; });
        Names entries = namesOrEmpty(mediaCoreState().decoders, implName);
        answer(call, [&] { return Result::entries(entries.size()); });
        return entries;
    }
    Names GetEncodersForImpl(const std::string& implName) override {
        const Entry call =
            enter(Op::GetEncodersForImpl, label(), [&] { return Names{quoted(implName)}; });
        Names entries = namesOrEmpty(mediaCoreState().encoders, implName);
        answer(call, [&] { return Result::entries(entries.size()); });
        return entries;
    }
};

class SimPolicy final : public Zorvel::Proc::IPolicyEx, public Counted {
public:
    explicit SimPolicy(Object side) : Counted(side) {}

    bool IsImplDisabled(const std::string& entry, const std::string& implName) override {
        const Entry call = enter(Op::IsImplDisabled, label(), [&] {
            return Names{quoted(entry), quoted(implName)};
        });
        const MediaCore& core = mediaCoreState();
        const auto& disabled =
            identity() == Object::EncoderPolicy ? core.encoderDisabled : core.decoderDisabled;
        const bool refused = disabled.count({entry, implName}) != 0;
        answer(call, [&] { return Result::boolean(refused); });
        return refused;
    }
};

// Hands out the current object with one new reference, or null. `Concrete`
// is the class that makeObjects() creates for `object`; the static casts
// spare every call the cost of a cross-cast.
template <class Interface, class Concrete>
boost::intrusive_ptr<Interface> handOut(const Entry& call, Object object, bool null) {
    answer(call, [&] { return Result::handle(null ? nullptr : objectName(object)); });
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
    enter(Op::AddRef, target.label());
    target.refs.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(const IRefCountable* object) {
    const auto& target = simhost::detail::counted(object);
    enter(Op::Release, target.label());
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
    const auto call = enter(Op::GetCodecFactory);
    return simhost::detail::handOut<Proc::ICodecFactory, simhost::detail::SimFactory>(
        call, simhost::Object::Factory, simhost::detail::mediaCoreState().nullFactory);
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetEncoderPolicy() {
    const auto call = enter(Op::GetEncoderPolicy);
    return simhost::detail::handOut<Proc::IPolicyEx, simhost::detail::SimPolicy>(
        call, simhost::Object::EncoderPolicy, simhost::detail::mediaCoreState().nullEncoderPolicy);
}

boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetDecoderPolicy() {
    const auto call = enter(Op::GetDecoderPolicy);
    return simhost::detail::handOut<Proc::IPolicyEx, simhost::detail::SimPolicy>(
        call, simhost::Object::DecoderPolicy, simhost::detail::mediaCoreState().nullDecoderPolicy);
}

} // namespace Core

namespace Conf {

std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type) {
    const auto call = enter(Op::AcceleratorTypeToImplName, "", [&] {
        return simhost::Names{std::to_string(static_cast<std::int32_t>(type))};
    });
    const auto& names = simhost::detail::mediaCoreState().implNames;
    const auto found = names.find(static_cast<std::int32_t>(type));
    std::string name = found == names.end() ? std::string() : found->second;
    simhost::detail::answer(call, [&] { return simhost::Result::name(name); });
    return name;
}

} // namespace Conf
} // namespace Zorvel
