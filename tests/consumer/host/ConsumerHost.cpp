// This application's implementation of the host interfaces that host/
// declares. Its media core is fixed:
//
//   accelerator  implementation  listed as      decoders      encoders
//   IntelMedia   intel-media     decoder impl   h264-intel    -
//   NvEnc        nvenc           encoder impl   -             h264-nvenc, hevc-nvenc
//   NvDec        nvdec           -              h264-cuvid    -
//   Amf          amf             encoder impl   -             -
//
// The encoder policy disables hevc-nvenc; the decoder policy allows all.
#include "ConsumerHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "host/AMFManager.h"
#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IDataFiller.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"
#include "host/IRefCountable.h"
#include "host/NvidiaManager.h"

namespace {

using Names = std::vector<std::string>;

// The reference count of every IRefCountable of this host. Its objects live
// as long as the program and hold one reference of their own.
struct Counted {
    mutable std::atomic<long> refs{1};
};

const Counted& counted(const Zorvel::IRefCountable* object) {
    return dynamic_cast<const Counted&>(*object);
}

std::mutex faultMutex;
bool faultArmed = false;
std::string faultMessage;

void throwIfArmed() {
    std::lock_guard<std::mutex> lock(faultMutex);
    if (faultArmed) {
        faultArmed = false;
        throw std::runtime_error(faultMessage);
    }
}

class Factory final : public Zorvel::Proc::ICodecFactory, public Counted {
public:
    Names GetDecoderImplNames(std::int32_t selector) override {
        return selector == 0 ? Names{"intel-media"} : Names{};
    }
    Names GetEncoderImplNames(std::int32_t selector) override {
        return selector == 0 ? Names{"nvenc", "amf"} : Names{};
    }
    Names GetDecodersForImpl(const std::string& implName) override {
        if (implName == "intel-media") {
            return {"h264-intel"};
        }
        if (implName == "nvdec") {
            return {"h264-cuvid"};
        }
        return {};
    }
    Names GetEncodersForImpl(const std::string& implName) override {
        if (implName == "nvenc") {
            return {"h264-nvenc", "hevc-nvenc"};
        }
        return {};
    }
};

class Policy final : public Zorvel::Proc::IPolicyEx, public Counted {
public:
    explicit Policy(std::string disabledEntry) : disabledEntry_(std::move(disabledEntry)) {}
    bool IsImplDisabled(const std::string& entry, const std::string&) override {
        throwIfArmed();
        return entry == disabledEntry_;
    }

private:
    std::string disabledEntry_;
};

Factory& factory() {
    static Factory instance;
    return instance;
}
Policy& encoderPolicy() {
    static Policy instance("hevc-nvenc");
    return instance;
}
Policy& decoderPolicy() {
    static Policy instance("");
    return instance;
}

std::atomic<long> fillers{0};

} // namespace

namespace consumerhost {

long referenceCount(Object object) {
    switch (object) {
    case Object::Factory:
        return factory().refs.load();
    case Object::EncoderPolicy:
        return encoderPolicy().refs.load();
    case Object::DecoderPolicy:
        return decoderPolicy().refs.load();
    }
    return -1;
}

long fillersAlive() { return fillers.load(); }

void failNextPolicyQuestion(const std::string& message) {
    std::lock_guard<std::mutex> lock(faultMutex);
    faultArmed = true;
    faultMessage = message;
}

} // namespace consumerhost

namespace Zorvel {

IRefCountable::~IRefCountable() = default;

void intrusive_ptr_add_ref(const IRefCountable* object) { ++counted(object).refs; }

void intrusive_ptr_release(const IRefCountable* object) {
    // The host keeps its own reference: reaching zero means a reference was
    // given back twice.
    if (--counted(object).refs <= 0) {
        std::fputs("zorvel-host: a reference was released more often than taken\n", stderr);
        std::abort();
    }
}

namespace Proc {
ICodecFactory::~ICodecFactory() = default;
IPolicyEx::~IPolicyEx() = default;
} // namespace Proc

namespace Core {

CoreManager& CoreManager::Instance() {
    static CoreManager instance;
    return instance;
}

// intrusive_ptr's constructor adds the reference that the receiver owns.
boost::intrusive_ptr<Proc::ICodecFactory> CoreManager::GetCodecFactory() const {
    return boost::intrusive_ptr<Proc::ICodecFactory>(&factory());
}
boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetEncoderPolicy() {
    return boost::intrusive_ptr<Proc::IPolicyEx>(&encoderPolicy());
}
boost::intrusive_ptr<Proc::IPolicyEx> CoreManager::GetDecoderPolicy() {
    return boost::intrusive_ptr<Proc::IPolicyEx>(&decoderPolicy());
}

} // namespace Core

namespace Conf {

std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type) {
    switch (type) {
    case IFormatCodecVideo::IntelMedia:
        return "intel-media";
    case IFormatCodecVideo::NvEnc:
        return "nvenc";
    case IFormatCodecVideo::NvDec:
        return "nvdec";
    case IFormatCodecVideo::Amf:
        return "amf";
    }
    return "other";
}

} // namespace Conf

namespace Tracking {

IDataFiller::IDataFiller() { ++fillers; }
IDataFiller::IDataFiller(const IDataFiller&) { ++fillers; }
IDataFiller& IDataFiller::operator=(const IDataFiller&) { return *this; }
IDataFiller::~IDataFiller() { --fillers; }

} // namespace Tracking

namespace Proc::AMF {

AMFManager& AMFManager::Instance() {
    static AMFManager instance;
    return instance;
}
bool AMFManager::Initialized() const { return true; }
bool AMFManager::NeedsToUpdate() const { return false; }

} // namespace Proc::AMF

} // namespace Zorvel

NvidiaManager& NvidiaManager::Instance() {
    static NvidiaManager instance;
    return instance;
}
bool NvidiaManager::isInitialized() const { return true; }
bool NvidiaManager::AccelerationAvailable() const { return true; }
bool NvidiaManager::AccelerationDisabledByDriver() const { return false; }
bool NvidiaManager::EncoderAvailable() const { return true; }
bool NvidiaManager::SupportCanBeImproved() const { return false; }
bool NvidiaManager::NeedToUpdate() const { return false; }
