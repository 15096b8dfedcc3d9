// Picks the report's renderer.
#include "render/Report.h"

#include <sstream>
#include <string>

#include "render/html/ReportPage.h"
#include "render/json/ReportJson.h"
#include "render/text/ReportText.h"

namespace accelprops {

Detail detailFor(const ReportOptions& options) {
    return options.explain || options.format == Format::Html ? Detail::Entries : Detail::Values;
}

void printReport(std::ostream& out, const ReportOptions& options, const Outcome& outcome,
                 const RunInfo& run) {
    switch (options.format) {
    case Format::Json:
        printReportJson(out, outcome, options.explain, options.trace);
        return;
    case Format::Html: {
        // The page carries the explained text form of the same run for its copy button.
        std::ostringstream text;
        printReportText(text, outcome, true, false);
        printReportPage(out, run, outcome, options.trace, std::move(text).str());
        return;
    }
    case Format::Table:
    case Format::JsonLines:
        break;
    }
    printReportText(out, outcome, options.explain, options.trace);
}

} // namespace accelprops
