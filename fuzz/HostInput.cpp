// Decoding of the fuzzer's bytes into a simulated host state, a map and a fault.
#include "HostInput.h"

#include <cstdint>
#include <vector>

#include "Accelerators/Accelerators.h"

namespace fuzzing {
namespace {

// A forward-only cursor over the fuzz input, which it borrows and does not copy. The order in
// which decode reads from it is the input layout, so adding, dropping or moving a read changes
// what all later bytes of a saved input mean.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // At the end at_ stays at size_, so data_ is not read for an empty input.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::string bytes(std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += static_cast<char>(byte());
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Names that the input may pick, the usual ones among near-misses; like the
// keys below, the fuzzer's own and independent of the library's tables.
const std::vector<std::string> kBuiltIn = {
    "",         "mfx", "MFX", "mf", "mfxx", "nvenc", "nvdec",
    "amf",      "AMF", "d",   "e",  "d ",   "mfx\n", std::string("m\0x", 3),
    "\xff\xfe",
};

// The property keys, the fuzzer's own copy on purpose.
const char* const kPropertyKeys[] = {
    "IM_HW_AVAILABLE", "NVENC_AVAILABLE", "NVDEC_AVAILABLE", "AMF_AVAILABLE",
    "IM_HW_ENABLED",   "NVENC_ENABLED",   "NVDEC_ENABLED",   "AMF_ENABLED",
};

} // namespace

HostInput decode(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    HostInput out;

    const std::uint8_t flags = in.byte();
    out.core.nullFactory = (flags & 1) != 0;
    out.core.nullEncoderPolicy = (flags & 2) != 0;
    out.core.nullDecoderPolicy = (flags & 4) != 0;
    // Flags 0x10 give kind 2, an opaque failure. Kinds 0 and 3 both give Host and differ only in
    // the message, chosen at the end.
    const int kind = (flags >> 3) & 3;
    out.failure = kind == 1   ? FailureKind::BadAlloc
                  : kind == 2 ? FailureKind::Opaque
                              : FailureKind::Host;
    const std::size_t low = in.byte();
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order. Bytes 0x02, 0x01 give position 258.
    out.faultAt = low | static_cast<std::size_t>(in.byte()) << 8;

    std::vector<std::string> pool = kBuiltIn;
    for (int n = in.byte() % 8; n > 0; --n) {
        pool.push_back(in.bytes(in.byte() % 24));
    }
    // Returns a reference into pool, so the pool must be complete before the first pick. The
    // built-in names keep it from being empty, so the modulo never divides by zero.
    auto pick = [&]() -> const std::string& { return pool[in.byte() % pool.size()]; };
    auto list = [&](int maxCount) {
        simhost::Names names;
        for (int n = in.byte() % maxCount; n > 0; --n) {
            names.push_back(pick());
        }
        return names;
    };

    for (const Zorvel::Accelerators::Accelerator& a : Zorvel::Accelerators::kAll) {
        // One value more than the pool has entries: with the 15 built-in names alone, byte 15
        // leaves this type out of the map.
        const std::size_t index = in.byte() % (pool.size() + 1);
        if (index < pool.size()) {
            out.core.implNames[static_cast<std::int32_t>(a.type)] = pool[index];
        }
    }
    out.core.decoderImplNames = list(8);
    out.core.encoderImplNames = list(8);
    for (auto* lists : {&out.core.decoders, &out.core.encoders}) {
        for (int n = in.byte() % 5; n > 0; --n) {
            // Picked before the list is read: in a single assignment the right side would be
            // evaluated first and take the name's byte. A name picked twice keeps its later list.
            const std::string& name = pick();
            (*lists)[name] = list(6);
        }
    }
    for (auto* refusals : {&out.core.decoderDisabled, &out.core.encoderDisabled}) {
        for (int n = in.byte() % 8; n > 0; --n) {
            const std::string& entry = pick();
            refusals->insert({entry, pick()});
        }
    }
    for (int n = in.byte() % 6; n > 0; --n) {
        const std::size_t key = in.byte() % (8 + pool.size());
        const std::string& value = pick();
        // Key 9 is pool[1]. A repeated key keeps the last value.
        out.before[key < 8 ? std::string(kPropertyKeys[key]) : pool[key - 8]] = value;
    }
    out.message = kind == 3 ? std::string() : pick();
    return out;
}

} // namespace fuzzing
