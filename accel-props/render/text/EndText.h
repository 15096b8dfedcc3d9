// How a run ended, in the words that every format and standard error use:
// "ran to the end", `the host threw in appendParams: "device lost"`,
// "internal error in construction: out of memory". Each user quotes the
// message its own way: a table cell, a line of standard error, a page.
#pragma once

#include <string>
#include <string_view>

#include "running/Run.h"

namespace accelprops {

// A message as one use shows it (shown, inQuotes, quotedExcerpt, oneLine).
using ShowText = std::string (*)(std::string_view);

// The host's message shown by `hostMessage`, an internal error's by `internalMessage`.
inline std::string endText(RunEnd end, std::string_view stage, std::string_view message,
                           ShowText hostMessage, ShowText internalMessage) {
    switch (end) {
    case RunEnd::Completed:
        break;
    case RunEnd::HostThrew:
        return "the host threw in " + std::string(stage) + ": " + hostMessage(message);
    case RunEnd::Internal:
        return "internal error in " + std::string(stage) + ": " + internalMessage(message);
    }
    return "ran to the end";
}

inline std::string endText(const Outcome& outcome, ShowText hostMessage, ShowText internalMessage) {
    return endText(outcome.end, outcome.stage, outcome.message, hostMessage, internalMessage);
}

} // namespace accelprops
