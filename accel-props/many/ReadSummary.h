// A summary's JSON (`summary --format json`) read back into its tally, for a
// merge: its shape checked member by member and its counts against each
// other, so that a file that is no summary, or one edited out of agreement
// with itself, is refused rather than merged into wrong counts.
#pragma once

#include <string>

#include "many/Tally.h"

namespace accelprops {

// Reads the summary in the file at `path`. Throws BadInput, naming the file
// and the JSON path of the defect: a file that cannot be read, JSON that
// parseJson refuses, JSON that is no summary, counts that disagree, and a
// file name that holds U+FFFD, which the JSON writes in place of bytes that
// are not UTF-8 and so cannot give back.
Tally readSummary(const std::string& path);

} // namespace accelprops
