// Numbering the lists of machines.
#include "many/MachineLists.h"

namespace accelprops {

std::size_t MachineLists::join(std::size_t key, const Held& held, Reason reason, bool& isNew) {
    std::size_t& number = byValue_[key][held][static_cast<std::size_t>(reason)];
    isNew = number == 0;
    if (isNew) {
        number = next_++;
    }
    return number;
}

std::size_t MachineLists::find(std::size_t key, const Held& held, Reason reason) const {
    const auto found = byValue_[key].find(held);
    return found == byValue_[key].end() ? 0 : found->second[static_cast<std::size_t>(reason)];
}

} // namespace accelprops
