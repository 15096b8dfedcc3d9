// The journal's call records: operation names and the text of each call.
#include "simhost/Journal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace simhost {
namespace {

struct OpInfo {
    const char* qualified;
    const char* member; // name shown after "Target." in text(), or null
};

// A switch without default: a new Op without a name here fails the build
// (-Wswitch as an error); a value past kOpCount has no name.
constexpr OpInfo info(Op op) {
    switch (op) {
    case Op::CoreManagerInstance:
        return {"CoreManager::Instance", nullptr};
    case Op::GetCodecFactory:
        return {"CoreManager::GetCodecFactory", nullptr};
    case Op::GetEncoderPolicy:
        return {"CoreManager::GetEncoderPolicy", nullptr};
    case Op::GetDecoderPolicy:
        return {"CoreManager::GetDecoderPolicy", nullptr};
    case Op::AcceleratorTypeToImplName:
        return {"AcceleratorTypeToImplName", nullptr};
    case Op::GetDecoderImplNames:
        return {"ICodecFactory::GetDecoderImplNames", "GetDecoderImplNames"};
    case Op::GetEncoderImplNames:
        return {"ICodecFactory::GetEncoderImplNames", "GetEncoderImplNames"};
    case Op::GetDecodersForImpl:
        return {"ICodecFactory::GetDecodersForImpl", "GetDecodersForImpl"};
    case Op::GetEncodersForImpl:
        return {"ICodecFactory::GetEncodersForImpl", "GetEncodersForImpl"};
    case Op::IsImplDisabled:
        return {"IPolicyEx::IsImplDisabled", "IsImplDisabled"};
    case Op::AddRef:
        return {"intrusive_ptr_add_ref", nullptr};
    case Op::Release:
        return {"intrusive_ptr_release", nullptr};
    case Op::DataFillerConstruct:
        return {"IDataFiller::IDataFiller", nullptr};
    case Op::DataFillerCopy:
        return {"IDataFiller::IDataFiller(const IDataFiller&)", nullptr};
    case Op::DataFillerAssign:
        return {"IDataFiller::operator=", nullptr};
    case Op::DataFillerDestroy:
        return {"IDataFiller::~IDataFiller", nullptr};
    case Op::NvidiaInstance:
        return {"NvidiaManager::Instance", nullptr};
    case Op::NvidiaIsInitialized:
        return {"NvidiaManager::isInitialized", nullptr};
    case Op::NvidiaAccelerationAvailable:
        return {"NvidiaManager::AccelerationAvailable", nullptr};
    case Op::NvidiaAccelerationDisabledByDriver:
        return {"NvidiaManager::AccelerationDisabledByDriver", nullptr};
    case Op::NvidiaEncoderAvailable:
        return {"NvidiaManager::EncoderAvailable", nullptr};
    case Op::NvidiaSupportCanBeImproved:
        return {"NvidiaManager::SupportCanBeImproved", nullptr};
    case Op::NvidiaNeedToUpdate:
        return {"NvidiaManager::NeedToUpdate", nullptr};
    case Op::AmfInstance:
        return {"AMFManager::Instance", nullptr};
    case Op::AmfInitialized:
        return {"AMFManager::Initialized", nullptr};
    case Op::AmfNeedsToUpdate:
        return {"AMFManager::NeedsToUpdate", nullptr};
    }
    return {nullptr, nullptr};
}

// kOpCount counts exactly the named operations: every value below it has a
// name, the first value past the last Op has none.
constexpr bool everyOpNamed() {
    for (std::size_t i = 0; i < kOpCount; ++i) {
        if (info(static_cast<Op>(i)).qualified == nullptr) {
            return false;
        }
    }
    return info(static_cast<Op>(kOpCount)).qualified == nullptr;
}
static_assert(everyOpNamed(), "kOpCount and the Op names disagree");

} // namespace

const char* opName(Op op) { return info(op).qualified; }

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Runs of plain bytes are appended whole: a trace quotes names of
    // 150 KB thousands of times (the 10 s bound of accel-props).
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && byte >= 0x20 && byte < 0x7f) {
            continue;
        }
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
    return out;
}

std::string Result::text() const {
    switch (kind) {
    case Kind::None:
        return "";
    case Kind::Threw:
        return "threw";
    case Kind::Bool:
        return value ? "true" : "false";
    case Kind::Handle:
        return value && !names.empty() ? names.front() : "null";
    case Kind::Name:
        return quoted(names.empty() ? std::string_view() : std::string_view(names.front()));
    case Kind::Entries:
        return std::to_string(count) + (count == 1 ? " entry" : " entries");
    case Kind::NameList: {
        std::string out = "[";
        for (std::size_t i = 0; i < names.size(); ++i) {
            out += i == 0 ? "" : ", ";
            out += quoted(names[i]);
        }
        out += ']';
        return out;
    }
    }
    return "";
}

std::string Call::answerText() const {
    std::string out = text();
    if (result.kind != Result::Kind::None) {
        out += " -> ";
        out += result.text();
    }
    return out;
}

std::string Call::text() const {
    const OpInfo opInfo = info(op);
    std::string out;
    if (op == Op::AddRef || op == Op::Release) {
        out = op == Op::AddRef ? "add_ref(" : "release(";
        out += target;
        out += ')';
        return out;
    }
    if (opInfo.member != nullptr) {
        out = target;
        out += '.';
        out += opInfo.member;
    } else {
        out = opInfo.qualified;
    }
    const bool hasSignature = out.find('(') != std::string::npos;
    if (!hasSignature) {
        out += '(';
        for (std::size_t i = 0; i < args.size(); ++i) {
            out += i == 0 ? "" : ", ";
            out += args[i];
        }
        out += ')';
    }
    return out;
}

const char* Journal::targetName(Target target) {
    switch (target) {
    case Target::None:
        return "";
    case Target::Factory:
        return "Factory";
    case Target::EncoderPolicy:
        return "EncoderPolicy";
    case Target::DecoderPolicy:
        return "DecoderPolicy";
    }
    return "";
}

Journal::StringId Journal::intern(std::string_view text) {
    for (const StringId id : recent_) {
        if (id < strings_.size() && strings_[id].size() == text.size() &&
            std::memcmp(strings_[id].data(), text.data(), text.size()) == 0) {
            return id;
        }
    }
    StringId id = 0;
    if (const auto found = ids_.find(text); found != ids_.end()) {
        id = found->second;
    } else {
        id = static_cast<StringId>(strings_.size());
        strings_.emplace_back(text);
        ids_.emplace(strings_.back(), id);
    }
    recent_[recentNext_] = id;
    recentNext_ = (recentNext_ + 1) % recent_.size();
    return id;
}

void Journal::add(Op op, Target target, const Args& args, const Answer& answer) {
    Record r;
    r.op = op;
    r.target = target;
    r.kind = answer.kind;
    r.value = answer.value;
    r.argCount = args.count;
    r.textArgs = args.text;
    for (std::size_t k = 0; k < args.count && k < r.args.size(); ++k) {
        r.args[k] =
            args.text ? intern(args.strings[k]) : static_cast<std::uint32_t>(args.numbers[k]);
    }
    switch (answer.kind) {
    case Result::Kind::Entries:
    case Result::Kind::Handle:
        r.answer = answer.count;
        break;
    case Result::Kind::Name:
        r.answer = intern(answer.name);
        break;
    case Result::Kind::NameList:
        r.answer = lists_.size();
        if (answer.list != nullptr) {
            for (const std::string& name : *answer.list) {
                lists_.push_back(intern(name));
            }
            r.listSize = static_cast<std::uint32_t>(answer.list->size());
        }
        break;
    case Result::Kind::None:
    case Result::Kind::Threw:
    case Result::Kind::Bool:
        break;
    }
    records_.push_back(r);
}

void Journal::markLastThrown() {
    if (!records_.empty()) {
        records_.back().kind = Result::Kind::Threw;
    }
}

void Journal::clear() { *this = Journal(); }

Call Journal::call(const Record& r) const {
    Call c{r.op, targetName(r.target), {}, {}};
    for (std::size_t k = 0; k < r.argCount; ++k) {
        c.args.push_back(r.textArgs ? quoted(textArg(r, k)) : std::to_string(numberArg(r, k)));
    }
    switch (r.kind) {
    case Result::Kind::None:
        break;
    case Result::Kind::Threw:
        c.result = Result::threw();
        break;
    case Result::Kind::Bool:
        c.result = Result::boolean(r.value);
        break;
    case Result::Kind::Handle:
        c.result = Result::handle(r.value ? targetName(static_cast<Target>(r.answer)) : nullptr);
        break;
    case Result::Kind::Name:
        c.result = Result::name(std::string(name(r)));
        break;
    case Result::Kind::Entries:
        c.result = Result::entries(static_cast<std::size_t>(r.answer));
        break;
    case Result::Kind::NameList: {
        std::vector<std::string> names;
        names.reserve(r.listSize);
        for (std::size_t k = 0; k < r.listSize; ++k) {
            names.emplace_back(listItem(r, k));
        }
        c.result = Result::list(std::move(names));
        break;
    }
    }
    return c;
}

std::string Journal::text(const Record& r) const { return call(r).text(); }
std::string Journal::answerText(const Record& r) const { return call(r).answerText(); }

} // namespace simhost
