// The reference model of appendParams, written from the property table alone.
#include "ReferenceModel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace fuzzing {
namespace {

using simhost::Object;
using simhost::Op;
using simhost::quoted;
using Names = simhost::Names;

// The armed host call throws: the model unwinds with it.
struct Thrown {};

enum class Side { Decoder, Encoder };
// appendParams reports Partly and Fully alike; only Not turns the answer to NO.
enum class Enable { Not, Partly, Fully };

// Replays one input against the simulated state and writes down the host calls it expects. Each
// step goes through call or release, so the order of statements here is the predicted journal
// order, and moving one changes the prediction. It keeps references to the input, which must
// outlive it, and serves for one run, since run moves the journal out.
class Model {
public:
    explicit Model(const HostInput& input) : in_(input), core_(input.core) {}

    Prediction run() {
        Prediction out;
        // Filled in place, so a prediction that throws still holds the entries written before the
        // fault.
        out.params = in_.before;
        try {
            appendParams(out.params);
        } catch (const Thrown&) {
            out.throws = true;
        }
        out.journal = std::move(journal_);
        return out;
    }

private:
    const HostInput& in_;
    const simhost::MediaCore& core_;
    std::vector<simhost::Call> journal_;
    std::size_t position_ = 0;

    // A host call that can fail: journaled, then thrown if it is the armed
    // position.
    void call(Op op, std::optional<Object> object = std::nullopt,
              std::vector<std::string> args = {}) {
        // Journaled before the fault check, so the failing call is the last one before the
        // releases of unwinding. With faultAt 1 the journal is a single CoreManagerInstance.
        journal_.push_back({op, object, std::move(args)});
        ++position_;
        if (in_.faultAt != 0 && position_ == in_.faultAt) {
            throw Thrown{};
        }
    }
    // Releases run in destructors: no fault position.
    void release(Object object) { journal_.push_back({Op::Release, object, {}}); }

    std::string implName(int type) {
        call(Op::AcceleratorTypeToImplName, std::nullopt, {std::to_string(type)});
        const auto found = core_.implNames.find(type);
        // A type without a name yields an empty string, which is then looked up and compared like
        // any other name.
        return found == core_.implNames.end() ? std::string() : found->second;
    }

    Names entriesOf(Side side, const std::string& name) const {
        const auto& lists = side == Side::Decoder ? core_.decoders : core_.encoders;
        const auto found = lists.find(name);
        return found == lists.end() ? Names() : found->second;
    }

    // A null factory has empty lists; nothing is called on it or released.
    bool fetchFactory() {
        call(Op::CoreManagerInstance);
        call(Op::GetCodecFactory);
        return !core_.nullFactory;
    }

    // Runs one list test on a factory fetched for it alone, and gives the
    // factory back after the test, also when a host call in it throws.
    template <class Test> bool withFactory(Test&& test) {
        // Outside the try: if fetching fails, there is no factory to give back.
        const bool factory = fetchFactory();
        bool result = false;
        try {
            result = test(factory);
        } catch (const Thrown&) {
            if (factory) {
                release(Object::Factory);
            }
            throw;
        }
        if (factory) {
            release(Object::Factory);
        }
        return result;
    }

    bool codecListTest(int type, Side side) {
        return withFactory([&](bool factory) {
            // The name is asked for before the null check, so a null factory still costs this call
            // and its fault position.
            const std::string name = implName(type);
            if (!factory) {
                return false;
            }
            call(side == Side::Decoder ? Op::GetDecodersForImpl : Op::GetEncodersForImpl,
                 Object::Factory, {quoted(name)});
            return !entriesOf(side, name).empty();
        });
    }

    bool nameListTest(int type, Side side) {
        return withFactory([&](bool factory) {
            Names names;
            if (factory) {
                call(side == Side::Decoder ? Op::GetDecoderImplNames : Op::GetEncoderImplNames,
                     Object::Factory, {"0"});
                names = side == Side::Decoder ? core_.decoderImplNames : core_.encoderImplNames;
            }
            // Asked after the list here, the reverse of codecListTest, and also when there is no
            // factory; the list is then empty and the test fails.
            const std::string name = implName(type);
            return std::find(names.begin(), names.end(), name) != names.end();
        });
    }

    bool isAvailable(int type) {
        // The short circuit is part of the prediction: once the decoder side passes, the encoder
        // side's calls must not appear in the journal. isListed relies on the same.
        return codecListTest(type, Side::Decoder) || codecListTest(type, Side::Encoder);
    }

    bool isListed(int type) {
        return nameListTest(type, Side::Decoder) || nameListTest(type, Side::Encoder);
    }

    // Owns one reference of each non-null policy and gives both back at the
    // end: factory, then encoder policy, then decoder policy.
    Enable isEnabled(int type, bool encoderPolicy, bool decoderPolicy) {
        // Stays false if fetchFactory throws, so cleanUp then releases only the policies.
        bool factory = false;
        auto cleanUp = [&] {
            if (factory) {
                release(Object::Factory);
            }
            if (encoderPolicy) {
                release(Object::EncoderPolicy);
            }
            if (decoderPolicy) {
                release(Object::DecoderPolicy);
            }
        };
        Enable result = Enable::Not;
        try {
            factory = fetchFactory();
            std::string name = implName(type);
            Names encoders;
            if (factory) {
                call(Op::GetEncodersForImpl, Object::Factory, {quoted(name)});
                encoders = entriesOf(Side::Encoder, name);
            }
            // The same name again, but a host call of its own with its own journal entry and fault
            // position.
            name = implName(type);
            Names decoders;
            if (factory) {
                call(Op::GetDecodersForImpl, Object::Factory, {quoted(name)});
                decoders = entriesOf(Side::Decoder, name);
            }
            // Without this test two empty lists would compare 0 enabled with 0 in total and come
            // out as Fully.
            if (!decoders.empty() || !encoders.empty()) {
                const std::size_t total = decoders.size() + encoders.size();
                std::size_t enabled = 0;
                // A null policy refuses nothing.
                auto judge = [&](const Names& list, bool policy, Object target,
                                 const std::set<std::pair<std::string, std::string>>& refused) {
                    for (const std::string& entry : list) {
                        // Asked once per entry, even with a null policy, so an entry takes two
                        // fault positions with a policy and one without.
                        const std::string n = implName(type);
                        bool disabled = false;
                        if (policy) {
                            call(Op::IsImplDisabled, target, {quoted(entry), quoted(n)});
                            disabled = refused.count({entry, n}) != 0;
                        }
                        enabled += disabled ? 0 : 1;
                    }
                };
                // Decoders are judged first, although the encoder list was fetched first.
                judge(decoders, decoderPolicy, Object::DecoderPolicy, core_.decoderDisabled);
                judge(encoders, encoderPolicy, Object::EncoderPolicy, core_.encoderDisabled);
                // Two decoders and one encoder with one refusal give total 3 and enabled 2, hence
                // Partly.
                result = enabled == total ? Enable::Fully
                         : enabled == 0   ? Enable::Not
                                          : Enable::Partly;
            }
        } catch (const Thrown&) {
            cleanUp();
            throw;
        }
        cleanUp();
        return result;
    }

    void appendParams(Params& params) {
        // Reporting order, with the property key prefixes. A copy of the
        // library's table on purpose: the model shares nothing with it.
        const std::array<int, 4> types = {1, 0, 4, 3};
        const std::array<const char*, 4> prefixes = {"IM_HW", "NVENC", "NVDEC", "AMF"};
        std::array<bool, 4> available{}, listed{}, enabled{};

        // Each pass covers all four types before the next begins. A fault in this pass or the
        // following one leaves the map untouched.
        for (std::size_t i = 0; i < 4; ++i) {
            available[i] = isAvailable(types[i]);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            listed[i] = isListed(types[i]);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            params[std::string(prefixes[i]) + "_AVAILABLE"] = available[i] ? "YES" : "NO";
        }

        // Outside the try, since no policy reference is held yet.
        call(Op::CoreManagerInstance);
        call(Op::GetEncoderPolicy);
        const bool encoder = !core_.nullEncoderPolicy;
        // Set only once GetDecoderPolicy has returned, so a fault in that call releases the
        // encoder policy alone.
        bool decoder = false;
        try {
            call(Op::CoreManagerInstance);
            call(Op::GetDecoderPolicy);
            decoder = !core_.nullDecoderPolicy;
            for (std::size_t i = 0; i < 4; ++i) {
                // A copy of each handle for the query, the encoder's first;
                // a copy already made goes back if the second one fails.
                if (encoder) {
                    call(Op::AddRef, Object::EncoderPolicy);
                }
                try {
                    if (decoder) {
                        call(Op::AddRef, Object::DecoderPolicy);
                    }
                } catch (const Thrown&) {
                    // If the decoder's AddRef fails with both policies present, the journal ends
                    // with three releases: the encoder copy here, then the decoder and encoder
                    // handles in the outer handler.
                    if (encoder) {
                        release(Object::EncoderPolicy);
                    }
                    throw;
                }
                // isEnabled gives the copies back itself, also when it throws. The call therefore
                // stays outside the inner try, which would release the encoder copy a second time.
                enabled[i] = isEnabled(types[i], encoder, decoder) != Enable::Not;
            }
        } catch (const Thrown&) {
            if (decoder) {
                release(Object::DecoderPolicy);
            }
            if (encoder) {
                release(Object::EncoderPolicy);
            }
            throw;
        }
        // Written only after all four queries succeed: a fault in the policy part leaves the new
        // _AVAILABLE values in the map and the _ENABLED entries as they were.
        for (std::size_t i = 0; i < 4; ++i) {
            const bool yes = available[i] && listed[i] && enabled[i];
            params[std::string(prefixes[i]) + "_ENABLED"] = yes ? "YES" : "NO";
        }
        // The handles go back in reverse order of their acquisition, as in the handler above.
        if (decoder) {
            release(Object::DecoderPolicy);
        }
        if (encoder) {
            release(Object::EncoderPolicy);
        }
    }
};

} // namespace

// A new Model for each call, so no journal or position carries over between predictions.
Prediction predict(const HostInput& input) { return Model(input).run(); }

} // namespace fuzzing
