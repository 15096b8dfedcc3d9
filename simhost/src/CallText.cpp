// A call's text: the call, its answer, and the quoting of the names in them.
#include "simhost/Call.h"

#include <string>

#include "Text/QuotedText.h"
#include "simhost/src/OpTable.h"

namespace simhost {

std::string quoted(std::string_view text) { return Zorvel::Text::quoted(text); }

std::string Call::answer() const {
    switch (kind) {
    case AnswerKind::None:
        return "";
    case AnswerKind::Threw:
        return "threw";
    case AnswerKind::Bool:
        return value ? "true" : "false";
    case AnswerKind::Handle:
        return value && !names.empty() ? names.front() : "null";
    case AnswerKind::Name:
        return quoted(names.empty() ? std::string_view() : std::string_view(names.front()));
    case AnswerKind::Entries:
        return std::to_string(count) + (count == 1 ? " entry" : " entries");
    case AnswerKind::NameList: {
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
    if (kind != AnswerKind::None) {
        out += " -> ";
        out += answer();
    }
    return out;
}

std::string Call::text() const {
    const detail::OpInfo opInfo = detail::opInfo(op);
    const char* target = object ? objectName(*object) : "";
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

} // namespace simhost
