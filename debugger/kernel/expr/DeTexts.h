#pragma once
#include <string>

// The expression evaluator's own texts, by the ids its language files know them by.
enum DeTextId : unsigned {
    kDeCharPointerUnreadable = 21552,
    kDeMemberFunctionPointerForm = 21553,
    kDePointerWithoutMemory = 21554,
};

std::string DeText(DeTextId id);
