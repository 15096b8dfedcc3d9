// The names of the simulated host's operations and objects.
#include "simhost/Operations.h"

#include "simhost/src/OpTable.h"

namespace simhost {

const char* opName(Op op) { return detail::opInfo(op).qualified; }

const char* objectName(Object object) {
    switch (object) {
    case Object::Factory:
        return "Factory";
    case Object::EncoderPolicy:
        return "EncoderPolicy";
    case Object::DecoderPolicy:
        return "DecoderPolicy";
    }
    return "?";
}

} // namespace simhost
