// Records the host's answers to the filler's questions as a host profile.
#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Accelerators/Accelerators.h"
#include "Diagnostics/HostProfileRecorder/JsonWriter.h"
#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IFormatCodecVideo.h"
#include "host/IPolicyEx.h"

namespace Zorvel::Diagnostics {
namespace {

using Type = Conf::IFormatCodecVideo::AcceleratorType;
using List = std::vector<std::string>;
using PolicyPtr = boost::intrusive_ptr<Proc::IPolicyEx>;

// The filler's accelerators, in its order; each one's key in the profile's
// "implNames" is its prefix.
constexpr const auto& kAccelerators = Accelerators::kAll;

// The selector that the filler passes to GetDecoderImplNames and GetEncoderImplNames.
constexpr std::int32_t kAllImplNames = 0;

// What a policy answered to IsImplDisabled about the entries filed under
// one name: one answer per entry, in the list's order (an entry listed twice
// is asked twice). A bit per question: a recording of a host holds every
// question a replay can ask, as many as its input holds entries.
using Replies = std::vector<bool>;

// One side of the codec factory and its policy, as one round asked it.
struct SideAnswers {
    // The lists filed under each distinct name of the four accelerators.
    // The second round keeps only a list that differs from the first's, and
    // points `lists` at the first's otherwise: a round of a large host then
    // holds its lists once.
    std::map<std::string, List> owned;
    std::map<std::string, const List*> lists;
    std::map<std::string, Replies> replies;
};

// One round of questions and the host's answers.
struct Answers {
    std::array<std::string, kAccelerators.size()> names;
    bool nullFactory = false;
    List decoderImplNames;
    List encoderImplNames;
    SideAnswers decoders;
    SideAnswers encoders;
    bool nullEncoderPolicy = false;
    bool nullDecoderPolicy = false;
};

// Keeps `list`, the answer about `name`, unless `reference` holds the same.
void keep(SideAnswers& side, const SideAnswers* reference, const std::string& name, List list) {
    if (reference != nullptr) {
        const auto same = reference->lists.find(name);
        if (same != reference->lists.end() && *same->second == list) {
            side.lists[name] = same->second;
            return;
        }
    }
    const List& owned = side.owned[name] = std::move(list);
    side.lists[name] = &owned;
}

// Asks `policy` about every entry filed under every name, as the filler
// asks: each entry with the name it is filed under. A null policy is asked
// nothing.
void askPolicy(Proc::IPolicyEx* policy, SideAnswers& side) {
    if (policy == nullptr) {
        return;
    }
    for (const auto& [name, list] : side.lists) {
        if (list->empty()) {
            continue;
        }
        Replies& replies = side.replies[name];
        replies.reserve(list->size());
        for (const std::string& entry : *list) {
            replies.push_back(policy->IsImplDisabled(entry, name));
        }
    }
}

// `reference`: the first round, whose lists the second round shares.
Answers askRound(const Answers* reference = nullptr) {
    Answers answers;
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        answers.names[i] = Conf::AcceleratorTypeToImplName(kAccelerators[i].type);
    }
    const std::set<std::string> distinct(answers.names.begin(), answers.names.end());
    {
        const boost::intrusive_ptr<Proc::ICodecFactory> factory =
            Core::CoreManager::Instance().GetCodecFactory();
        answers.nullFactory = !factory;
        if (factory) {
            answers.decoderImplNames = factory->GetDecoderImplNames(kAllImplNames);
            answers.encoderImplNames = factory->GetEncoderImplNames(kAllImplNames);
            for (const std::string& name : distinct) {
                keep(answers.decoders, reference ? &reference->decoders : nullptr, name,
                     factory->GetDecodersForImpl(name));
                keep(answers.encoders, reference ? &reference->encoders : nullptr, name,
                     factory->GetEncodersForImpl(name));
            }
        }
    }
    // Released in reverse: the decoder policy first, as the filler does.
    const PolicyPtr encoderPolicy = Core::CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = Core::CoreManager::Instance().GetDecoderPolicy();
    answers.nullEncoderPolicy = !encoderPolicy;
    answers.nullDecoderPolicy = !decoderPolicy;
    askPolicy(decoderPolicy.get(), answers.decoders);
    askPolicy(encoderPolicy.get(), answers.encoders);
    return answers;
}

// The positions of a list's entries, sorted by entry and, among equal
// entries, by position: each entry's answers in the order asked.
std::vector<std::uint32_t> byEntry(const List& list) {
    std::vector<std::uint32_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        const int compared = list[x].compare(list[y]);
        return compared != 0 ? compared < 0 : x < y;
    });
    return order;
}

// Calls `visit(entry, replies)` for each distinct entry of `list` in the
// order of the entries, with the policy's answers about it in the order asked.
template <class Visit> void forEachEntry(const List& list, const Replies& replies, Visit visit) {
    const std::vector<std::uint32_t> order = byEntry(list);
    std::vector<bool> run;
    for (std::size_t i = 0; i < order.size();) {
        const std::string& entry = list[order[i]];
        run.clear();
        for (; i < order.size() && list[order[i]] == entry; ++i) {
            run.push_back(replies[order[i]]);
        }
        visit(entry, run);
    }
}

// A name or entry in a sentence: quoted, with bytes outside printable ASCII
// as \xNN.
std::string shown(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[byte >> 4U];
            out += kHex[byte & 0xfU];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// What a profile cannot hold, one sentence each; a long list is cut short.
class Problems {
public:
    void add(std::string sentence) {
        if (list_.size() < kShown) {
            list_.push_back(std::move(sentence));
        }
        ++count_;
    }

    std::vector<std::string> take() {
        if (count_ > list_.size()) {
            list_.push_back("and " + std::to_string(count_ - list_.size()) + " more like these.");
        }
        return std::move(list_);
    }

private:
    static constexpr std::size_t kShown = 8;
    std::vector<std::string> list_;
    std::size_t count_ = 0;
};

// The entries a policy refused, per name, each once and in order: the
// profile's "disabled".
using Refused = std::map<std::string, std::vector<const std::string*>>;

// What one side's policy refused in the first round; an answer that a
// profile holds only once, answered both ways, is a problem. An entry that
// was answered both ways counts as its first answer says.
Refused judge(const char* policy, const SideAnswers& side, Problems& problems) {
    Refused refused;
    for (const auto& [name, replies] : side.replies) {
        forEachEntry(*side.lists.at(name), replies,
                     [&, &name = name](const std::string& entry, const std::vector<bool>& run) {
                         for (const bool reply : run) {
                             if (reply != run.front()) {
                                 problems.add(std::string("the ") + policy +
                                              " answered IsImplDisabled(" + shown(entry) + ", " +
                                              shown(name) + ") both true and false.");
                                 break;
                             }
                         }
                         if (run.front()) {
                             refused[name].push_back(&entry);
                         }
                     });
    }
    return refused;
}

// Whether two rounds' policy got the same answers to the same questions.
bool sameReplies(const SideAnswers& a, const SideAnswers& b) {
    if (a.replies.size() != b.replies.size()) {
        return false;
    }
    for (const auto& [name, replies] : a.replies) {
        const auto other = b.replies.find(name);
        if (other == b.replies.end()) {
            return false;
        }
        const List& listA = *a.lists.at(name);
        const List& listB = *b.lists.at(name);
        if (&listA == &listB || listA == listB) {
            if (replies != other->second) {
                return false;
            }
            continue;
        }
        // Lists that differ: the answers per entry, whatever their order.
        using PerEntry = std::map<std::string, std::vector<bool>>;
        const auto perEntry = [](const List& list, const Replies& answered) {
            PerEntry entries;
            forEachEntry(list, answered,
                         [&](const std::string& entry, const std::vector<bool>& run) {
                             entries[entry] = run;
                         });
            return entries;
        };
        if (perEntry(listA, replies) != perEntry(listB, other->second)) {
            return false;
        }
    }
    return true;
}

// The second round must have got the first round's answers.
void compareRounds(const Answers& first, const Answers& second, Problems& problems) {
    const char* const changed = " answered differently in two rounds of questions.";
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        if (first.names[i] != second.names[i]) {
            problems.add("AcceleratorTypeToImplName(" +
                         std::to_string(static_cast<int>(kAccelerators[i].type)) + ")" + changed);
        }
    }
    if (first.nullFactory != second.nullFactory) {
        problems.add("CoreManager::GetCodecFactory gave a null factory in one round only.");
    }
    if (first.nullEncoderPolicy != second.nullEncoderPolicy ||
        first.nullDecoderPolicy != second.nullDecoderPolicy) {
        problems.add("CoreManager gave a null policy in one round only.");
    }
    if (first.decoderImplNames != second.decoderImplNames) {
        problems.add(std::string("GetDecoderImplNames(0)") + changed);
    }
    if (first.encoderImplNames != second.encoderImplNames) {
        problems.add(std::string("GetEncoderImplNames(0)") + changed);
    }
    const auto compareLists = [&](const char* op, const SideAnswers& a, const SideAnswers& b) {
        for (const auto& [name, list] : a.lists) {
            const auto other = b.lists.find(name);
            if (other != b.lists.end() && other->second != list && *other->second != *list) {
                problems.add(std::string(op) + "(" + shown(name) + ")" + changed);
            }
        }
    };
    compareLists("GetDecodersForImpl", first.decoders, second.decoders);
    compareLists("GetEncodersForImpl", first.encoders, second.encoders);
    const auto comparePolicy = [&](const char* policy, const SideAnswers& a, const SideAnswers& b) {
        if (!sameReplies(a, b)) {
            problems.add(std::string("the ") + policy + "'s IsImplDisabled" + changed);
        }
    };
    comparePolicy("decoder policy", first.decoders, second.decoders);
    comparePolicy("encoder policy", first.encoders, second.encoders);
}

std::string policy(JsonWriter& json, bool null, const Refused& refused) {
    if (null) {
        return "null";
    }
    return "{\n    \"disabled\": " + json.listsByName(refused, "    ") + "\n  }";
}

// The profile of the first round's answers; the description says what it
// could not hold.
std::string profileOf(const Answers& answers, const Refused& decoderRefused,
                      const Refused& encoderRefused, std::vector<std::string>& inexact) {
    JsonWriter json;
    std::string body = ",\n  \"implNames\": {";
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        body += i == 0 ? "" : ", ";
        body +=
            "\"" + std::string(kAccelerators[i].prefix) + "\": " + json.string(answers.names[i]);
    }
    body += "},\n  \"codecFactory\": ";
    if (answers.nullFactory) {
        body += "null";
    } else {
        body += "{\n    \"decoderImplNames\": " + json.list(answers.decoderImplNames) +
                ",\n    \"encoderImplNames\": " + json.list(answers.encoderImplNames) +
                ",\n    \"decoders\": " + json.listsByName(answers.decoders.lists, "    ") +
                ",\n    \"encoders\": " + json.listsByName(answers.encoders.lists, "    ") +
                "\n  }";
    }
    body += ",\n  \"encoderPolicy\": " + policy(json, answers.nullEncoderPolicy, encoderRefused);
    body += ",\n  \"decoderPolicy\": " + policy(json, answers.nullDecoderPolicy, decoderRefused);
    body += "\n}\n";
    if (json.sawTextNotUtf8()) {
        inexact.insert(inexact.begin(), "a name or entry is not UTF-8 text: its invalid bytes are "
                                        "written as U+FFFD.");
    }

    std::string description = "Recorded from the host's media core by zorvel-host-profile " +
                              std::string(ZORVEL_RECORDER_VERSION) + ".";
    if (!inexact.empty()) {
        description += " NOT EXACT, the host answered what a profile cannot hold:";
        for (const std::string& sentence : inexact) {
            description += " " + sentence;
        }
    }
    return "{\n  \"$schema\": \"host-profile.schema.json\",\n  \"description\": " +
           JsonWriter().string(description) + body;
}

} // namespace

HostProfileRecording RecordHostProfile() {
    const Answers first = askRound();
    const Answers second = askRound(&first);
    Problems problems;
    const Refused decoderRefused = judge("decoder policy", first.decoders, problems);
    const Refused encoderRefused = judge("encoder policy", first.encoders, problems);
    compareRounds(first, second, problems);
    HostProfileRecording recording;
    recording.inexact = problems.take();
    recording.profile = profileOf(first, decoderRefused, encoderRefused, recording.inexact);
    return recording;
}

} // namespace Zorvel::Diagnostics
