// Names and text of the host operations and of the calls the journal holds.
#include "simhost/Journal.h"

#include <array>
#include <cstdio>
#include <string>

namespace simhost {
namespace {

struct OpInfo {
    const char* qualified;
    const char* member; // name shown after "Target." in text(), or null
};

constexpr std::array<OpInfo, kOpCount> kOps{{
    {"CoreManager::Instance", nullptr},
    {"CoreManager::GetCodecFactory", nullptr},
    {"CoreManager::GetEncoderPolicy", nullptr},
    {"CoreManager::GetDecoderPolicy", nullptr},
    {"AcceleratorTypeToImplName", nullptr},
    {"ICodecFactory::GetDecoderImplNames", "GetDecoderImplNames"},
    {"ICodecFactory::GetEncoderImplNames", "GetEncoderImplNames"},
    {"ICodecFactory::GetDecodersForImpl", "GetDecodersForImpl"},
    {"ICodecFactory::GetEncodersForImpl", "GetEncodersForImpl"},
    {"IPolicyEx::IsImplDisabled", "IsImplDisabled"},
    {"intrusive_ptr_add_ref", nullptr},
    {"intrusive_ptr_release", nullptr},
    {"IDataFiller::IDataFiller", nullptr},
    {"IDataFiller::IDataFiller(const IDataFiller&)", nullptr},
    {"IDataFiller::operator=", nullptr},
    {"IDataFiller::~IDataFiller", nullptr},
    {"NvidiaManager::Instance", nullptr},
    {"NvidiaManager::isInitialized", nullptr},
    {"NvidiaManager::AccelerationAvailable", nullptr},
    {"NvidiaManager::AccelerationDisabledByDriver", nullptr},
    {"NvidiaManager::EncoderAvailable", nullptr},
    {"NvidiaManager::SupportCanBeImproved", nullptr},
    {"NvidiaManager::NeedToUpdate", nullptr},
    {"AMFManager::Instance", nullptr},
    {"AMFManager::Initialized", nullptr},
    {"AMFManager::NeedsToUpdate", nullptr},
}};

std::string_view shortName(std::string_view qualified) {
    const auto paren = qualified.find('(');
    const auto head = qualified.substr(0, paren);
    const auto colons = head.rfind("::");
    return colons == std::string_view::npos ? head : head.substr(colons + 2);
}

} // namespace

const char* opName(Op op) { return kOps[static_cast<std::size_t>(op)].qualified; }

std::optional<Op> opFromName(std::string_view name) {
    for (std::size_t i = 0; i < kOpCount; ++i) {
        const std::string_view qualified = kOps[i].qualified;
        if (name == qualified) {
            return static_cast<Op>(i);
        }
    }
    // Unqualified names only where they are unambiguous.
    std::optional<Op> found;
    for (std::size_t i = 0; i < kOpCount; ++i) {
        if (shortName(kOps[i].qualified) == name) {
            if (found) {
                return std::nullopt;
            }
            found = static_cast<Op>(i);
        }
    }
    return found;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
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
    case Kind::Names: {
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
    const OpInfo& info = kOps[static_cast<std::size_t>(op)];
    std::string out;
    if (op == Op::AddRef || op == Op::Release) {
        out = op == Op::AddRef ? "add_ref(" : "release(";
        out += target;
        out += ')';
        return out;
    }
    if (info.member != nullptr) {
        out = target;
        out += '.';
        out += info.member;
    } else {
        out = info.qualified;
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
