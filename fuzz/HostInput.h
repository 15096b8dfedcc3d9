// A fuzz input decoded into what the simulated host is to answer, the map
// the caller passes in, and an optional failure at one fault position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "simhost/State.h"

namespace fuzzing {

using Params = std::map<std::string, std::string>;

// What the armed fault throws.
enum class FailureKind { Host, BadAlloc, Opaque };

struct HostInput {
    simhost::MediaCore core;
    Params before;
    // 1-based fault position counted from the start of appendParams; 0 for
    // none. A position past the call's last one never fires.
    std::size_t faultAt = 0;
    FailureKind failure = FailureKind::Host;
    std::string message; // of a Host failure
};

// Every byte string decodes to some input; bytes past the end read as 0.
//
// Layout, one byte each unless said otherwise:
//   flags: bit 0 null factory, bit 1 null encoder policy, bit 2 null
//          decoder policy, bits 3-4 failure kind (3: Host, empty message)
//   fault position: two bytes, little-endian
//   string pool: count (mod 8), then per string a length (mod 24) and its
//          bytes; appended to built-in strings that differ from the
//          accelerators' usual names in case, by a prefix or an extension
//   implementation names of accelerators 1, 0, 4, 3: a pool index each
//          (pool size: no name)
//   decoder-side, then encoder-side implementation names: count (mod 8),
//          pool indices
//   decoder lists, then encoder lists: count (mod 5), then per list the
//          implementation name's pool index, an entry count (mod 6) and
//          the entries' pool indices
//   decoder-policy, then encoder-policy refusals: count (mod 8), then
//          (entry, implementation name) pool index pairs
//   map before the call: count (mod 6), then (key, value) pairs, a key
//          index counting the eight property keys before the pool
//   failure message: a pool index
HostInput decode(const std::uint8_t* data, std::size_t size);

} // namespace fuzzing
