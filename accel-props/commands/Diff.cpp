// The diff: both runs, their model, its format.
#include "commands/Diff.h"

#include "many/Diff.h"
#include "reading/Profile.h"
#include "render/html/DiffPage.h"
#include "render/json/DiffJson.h"
#include "render/text/DiffText.h"
#include "running/Run.h"

namespace accelprops {

int printDiff(std::ostream& out, Format format, const std::string& pathA,
              const std::string& pathB) {
    // One after the other on the one host; each outcome keeps its own journal.
    const Outcome a = runFiller(loadProfile(pathA), Detail::Entries);
    const Outcome b = runFiller(loadProfile(pathB), Detail::Entries);
    const RunDiff diff = diffRuns(pathA, a, pathB, b);
    if (format == Format::Table) {
        printDiffText(out, diff);
    } else if (format == Format::Html) {
        printDiffPage(out, diff);
    } else {
        printDiffJson(out, diff);
    }
    return diff.equal && diff.sameEnd ? kDiffEqual : kDiffDiffer;
}

} // namespace accelprops
