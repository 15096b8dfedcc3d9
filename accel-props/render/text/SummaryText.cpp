// Renders the summary's table.
#include "render/text/SummaryText.h"

#include <algorithm>
#include <iomanip>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"

namespace accelprops {
namespace {

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string tallyEndsText(const Tally& tally) {
    std::string text = plural(tally.read, "profile", "profiles");
    if (tally.read != tally.total) {
        text += " of " + std::to_string(tally.total);
    }
    return text + ": " + std::to_string(tally.ended(MachineEnd::Completed)) + " ran to the end, " +
           std::to_string(tally.ended(MachineEnd::HostThrew)) + " the host stopped, " +
           std::to_string(tally.ended(MachineEnd::BadInput)) + " bad input, " +
           std::to_string(tally.ended(MachineEnd::InternalError)) + " internal error" +
           (tally.ended(MachineEnd::InternalError) == 1 ? "" : "s") + ", " +
           std::to_string(tally.ended(MachineEnd::WorkerDied)) + " lost with a worker";
}

void printTallyLists(std::ostream& out, const Tally& tally, std::string_view where) {
    for (const auto& [heading, list, count] :
         {std::tuple{"bad input", &tally.badInput, tally.ended(MachineEnd::BadInput)},
          std::tuple{"lost with a worker", &tally.died, tally.ended(MachineEnd::WorkerDied)},
          std::tuple{"skipped by the directory walk", &tally.skippedListed, tally.skipped}}) {
        if (count == 0) {
            continue;
        }
        out << "\n"
            << heading << where << ": " << count
            << (count > list->size() ? ", the first " + std::to_string(list->size()) : "") << "\n";
        for (const Listed& listed : *list) {
            // A bad profile's message names its file.
            if (list == &tally.badInput) {
                out << "  " << listed.message << "\n";
            } else {
                out << "  " << shown(listed.file) << ": " << listed.message << "\n";
            }
        }
    }
}

void printSummaryText(std::ostream& out, const Tally& tally) {
    out << tallyEndsText(tally) << "\n";
    std::size_t codeWidth = 0;
    for (const Reason reason : kReasons) {
        codeWidth = std::max(codeWidth, reasonCode(reason).size());
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        const auto& values = tally.keys[k];
        if (values.empty()) {
            continue;
        }
        out << "\n" << keysInMapOrder()[k] << ":";
        std::size_t valueWidth = 0;
        std::size_t countWidth = 0;
        const char* separator = " ";
        for (const auto& [held, value] : values) {
            const std::string shownValue = heldValue(held.value, held.written);
            out << separator << shownValue << " " << value.count;
            separator = ", ";
            valueWidth = std::max(valueWidth, shownValue.size());
            countWidth = std::max(countWidth, std::to_string(value.count).size());
        }
        out << "\n";
        for (const auto& [held, value] : values) {
            const std::string shownValue = heldValue(held.value, held.written);
            forEachReason(value, [&](Reason reason, const CodeTally& code) {
                out << "  " << std::left << std::setw(static_cast<int>(valueWidth + 2))
                    << shownValue << std::setw(static_cast<int>(codeWidth + 2))
                    << reasonCode(reason) << std::right << std::setw(static_cast<int>(countWidth))
                    << code.count << "  e.g. ";
                for (std::size_t e = 0; e < code.examples.size(); ++e) {
                    out << (e == 0 ? "" : ", ") << shown(code.examples[e]);
                }
                out << "\n";
            });
        }
    }
    printTallyLists(out, tally, "");
}

} // namespace accelprops
