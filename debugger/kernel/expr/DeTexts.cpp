#include "debugger/kernel/expr/DeTexts.h"

std::string DeText(DeTextId id) {
    switch (id) {
        case kDeCharPointerUnreadable: return "<memory not readable>";
        case kDeMemberFunctionPointerForm: return "<unknown member function pointer>";
        case kDePointerWithoutMemory: return "The pointer type has no memory attribute";
    }
    return std::string();
}
