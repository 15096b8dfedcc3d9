// Records the host's answers to the filler's questions as a host profile.
#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"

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

// What a policy answered to IsImplDisabled: per implementation name, per
// entry, every answer in the order asked (an entry listed twice is asked twice).
using PolicyAnswers = std::map<std::string, std::map<std::string, std::vector<bool>>>;

// One round of questions and the host's answers.
struct Answers {
    std::array<std::string, kAccelerators.size()> names;
    bool nullFactory = false;
    List decoderImplNames;
    List encoderImplNames;
    // Per distinct implementation name of the four accelerators.
    std::map<std::string, List> decoders;
    std::map<std::string, List> encoders;
    bool nullEncoderPolicy = false;
    bool nullDecoderPolicy = false;
    PolicyAnswers encoderAnswers;
    PolicyAnswers decoderAnswers;
};

// Asks `policy` about every entry filed under every name, as the filler
// asks: each entry with the name it is filed under. A null policy is asked
// nothing.
void askPolicy(Proc::IPolicyEx* policy, const std::map<std::string, List>& entries,
               PolicyAnswers& answers) {
    if (policy == nullptr) {
        return;
    }
    for (const auto& [name, list] : entries) {
        for (const std::string& entry : list) {
            const bool disabled = policy->IsImplDisabled(entry, name);
            answers[name][entry].push_back(disabled);
        }
    }
}

Answers askRound() {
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
                answers.decoders[name] = factory->GetDecodersForImpl(name);
                answers.encoders[name] = factory->GetEncodersForImpl(name);
            }
        }
    }
    // Released in reverse: the decoder policy first, as the filler does.
    const PolicyPtr encoderPolicy = Core::CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = Core::CoreManager::Instance().GetDecoderPolicy();
    answers.nullEncoderPolicy = !encoderPolicy;
    answers.nullDecoderPolicy = !decoderPolicy;
    askPolicy(decoderPolicy.get(), answers.decoders, answers.decoderAnswers);
    askPolicy(encoderPolicy.get(), answers.encoders, answers.encoderAnswers);
    return answers;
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

// An answer that a profile holds only once, answered both ways.
void checkPolicy(const char* policy, const PolicyAnswers& answers, Problems& problems) {
    for (const auto& [name, entries] : answers) {
        for (const auto& [entry, replies] : entries) {
            for (const bool reply : replies) {
                if (reply != replies.front()) {
                    problems.add(std::string("the ") + policy + " answered IsImplDisabled(" +
                                 shown(entry) + ", " + shown(name) + ") both true and false.");
                    break;
                }
            }
        }
    }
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
    const auto compareLists = [&](const char* op, const std::map<std::string, List>& a,
                                  const std::map<std::string, List>& b) {
        for (const auto& [name, list] : a) {
            const auto other = b.find(name);
            if (other != b.end() && other->second != list) {
                problems.add(std::string(op) + "(" + shown(name) + ")" + changed);
            }
        }
    };
    compareLists("GetDecodersForImpl", first.decoders, second.decoders);
    compareLists("GetEncodersForImpl", first.encoders, second.encoders);
    const auto comparePolicy = [&](const char* policy, const PolicyAnswers& a,
                                   const PolicyAnswers& b) {
        if (a != b) {
            problems.add(std::string("the ") + policy + "'s IsImplDisabled" + changed);
        }
    };
    comparePolicy("decoder policy", first.decoderAnswers, second.decoderAnswers);
    comparePolicy("encoder policy", first.encoderAnswers, second.encoderAnswers);
}

// JSON text, written by hand rather than with a JSON library: a profile must
// say which strings were not UTF-8, which a library's writer does not tell,
// and the recorder's package then needs nothing at build time.
class JsonWriter {
public:
    // `text` as a JSON string; an invalid UTF-8 sequence becomes U+FFFD, byte by byte.
    std::string string(const std::string& text) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out = "\"";
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += text[i++];
            } else if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4U];
                out += kHex[byte & 0xfU];
                ++i;
            } else if (byte < 0x80) {
                out += text[i++];
            } else if (const std::size_t length = utf8Length(text, i); length > 0) {
                out.append(text, i, length);
                i += length;
            } else {
                out += "\\ufffd";
                notUtf8_ = true;
                ++i;
            }
        }
        return out + "\"";
    }

    std::string list(const List& items) {
        std::string out = "[";
        for (const std::string& item : items) {
            out += out.size() > 1 ? ", " : "";
            out += string(item);
        }
        return out + "]";
    }

    // An object of lists, one member a line at `indent`; members whose
    // names are written alike (only possible for names that are not UTF-8)
    // are joined.
    std::string listsByName(const std::map<std::string, List>& lists, const std::string& indent) {
        std::map<std::string, List> byText;
        for (const auto& [name, items] : lists) {
            List& joined = byText[string(name)];
            joined.insert(joined.end(), items.begin(), items.end());
        }
        if (byText.empty()) {
            return "{}";
        }
        std::string out = "{";
        for (const auto& [name, items] : byText) {
            out += out.size() > 1 ? ",\n" : "\n";
            out += indent;
            out += "  ";
            out += name;
            out += ": ";
            out += list(items);
        }
        return out + "\n" + indent + "}";
    }

    bool sawTextNotUtf8() const { return notUtf8_; }

private:
    // The length of the valid UTF-8 sequence of two to four bytes at `i`, or 0.
    static std::size_t utf8Length(const std::string& text, std::size_t i) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        const unsigned char lead = at(0);
        std::size_t length = 0;
        unsigned char low = 0x80; // the range of the second byte
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        if (length == 0 || i + length > text.size() || at(1) < low || at(1) > high) {
            return 0;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (at(k) < 0x80 || at(k) > 0xbf) {
                return 0;
            }
        }
        return length;
    }

    bool notUtf8_ = false;
};

// The entries that a policy refused, per name, as the profile's "disabled".
std::map<std::string, List> refused(const PolicyAnswers& answers) {
    std::map<std::string, List> lists;
    for (const auto& [name, entries] : answers) {
        for (const auto& [entry, replies] : entries) {
            if (replies.front()) {
                lists[name].push_back(entry);
            }
        }
    }
    return lists;
}

std::string policy(JsonWriter& json, bool null, const PolicyAnswers& answers) {
    if (null) {
        return "null";
    }
    return "{\n    \"disabled\": " + json.listsByName(refused(answers), "    ") + "\n  }";
}

// The profile of the first round's answers; the description says what it
// could not hold.
std::string profileOf(const Answers& answers, std::vector<std::string>& inexact) {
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
                ",\n    \"decoders\": " + json.listsByName(answers.decoders, "    ") +
                ",\n    \"encoders\": " + json.listsByName(answers.encoders, "    ") + "\n  }";
    }
    body += ",\n  \"encoderPolicy\": " +
            policy(json, answers.nullEncoderPolicy, answers.encoderAnswers);
    body += ",\n  \"decoderPolicy\": " +
            policy(json, answers.nullDecoderPolicy, answers.decoderAnswers);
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
    const Answers second = askRound();
    Problems problems;
    checkPolicy("decoder policy", first.decoderAnswers, problems);
    checkPolicy("encoder policy", first.encoderAnswers, problems);
    compareRounds(first, second, problems);
    HostProfileRecording recording;
    recording.inexact = problems.take();
    recording.profile = profileOf(first, recording.inexact);
    return recording;
}

} // namespace Zorvel::Diagnostics
