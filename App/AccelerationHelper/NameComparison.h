// The comparison of an implementation name with the names a factory lists,
// apart from the queries so that the module's tests can hold it to names
// whose storage holds other bytes beyond their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Zorvel::App::AccelerationHelper {

// The bytes at `bytes` as one word, read without regard to alignment.
template <class Word> Word loadWord(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Same as `listed == name`, as two words up to 8 bytes: the 2 % bound needs it (performance.md).
// The words overlap rather than reach past a name's end, where the storage
// may hold anything.
inline bool sameName(const std::string& listed, const std::string& name) {
    const std::size_t size = name.size();
    if (listed.size() != size) {
        return false;
    }
    const char* a = listed.data();
    const char* b = name.data();
    if (size >= 4 && size <= 8) {
        return loadWord<std::uint32_t>(a) == loadWord<std::uint32_t>(b) &&
               loadWord<std::uint32_t>(a + size - 4) == loadWord<std::uint32_t>(b + size - 4);
    }
    if (size >= 2 && size < 4) {
        return loadWord<std::uint16_t>(a) == loadWord<std::uint16_t>(b) &&
               loadWord<std::uint16_t>(a + size - 2) == loadWord<std::uint16_t>(b + size - 2);
    }
    if (size < 2) {
        return size == 0 || *a == *b;
    }
    return listed == name;
}

} // namespace Zorvel::App::AccelerationHelper
