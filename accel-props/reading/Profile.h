// A host profile: the state of the simulated host for one run of the filler,
// read from JSON. The format is described in docs/host-profiles.md.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "simhost/Operations.h"
#include "simhost/State.h"

namespace accelprops {

// An exception the host throws during the run: at the first call of `op`,
// or else at the `call`-th fault position (counted from 1).
struct Failure {
    std::optional<simhost::Op> op;
    std::size_t call = 0;
    std::string message;
};

struct Profile {
    simhost::MediaCore mediaCore;
    std::optional<Failure> failure;
    // Entries the property map holds before the filler runs.
    std::map<std::string, std::string> params;
    std::string description; // a note for the reader
};

// Reads a profile from JSON text; `origin` names the text in messages.
// Throws BadInput for anything the profile cannot mean.
Profile parseProfile(std::string_view text, std::string_view origin);

// The two readings that parseProfile takes, for the tests that compare
// them: the plain one, straight from the parse, for a profile of the common
// shape (none for any other text, which it leaves to the full one); and the
// full one, through the document and the schema check, which names every
// defect.
std::optional<Profile> parsePlainProfile(std::string_view text);
Profile parseFullProfile(std::string_view text, std::string_view origin);

// Whether `a` and `b` hold the same profile, every field of it.
bool sameProfile(const Profile& a, const Profile& b);

// What messages call standard input, which the path "-" names.
inline constexpr std::string_view kStandardInputName = "<standard input>";

// Reads the file at `path` ("-": standard input; a FIFO works) and parses
// it. Throws BadInput for an empty path, a file that cannot be read (with
// the system's reason), and for every error of parseProfile.
Profile loadProfile(const std::string& path);

// Where a failure is armed, e.g. "the first call of IPolicyEx::IsImplDisabled".
std::string armedAt(const Failure& failure);

} // namespace accelprops
