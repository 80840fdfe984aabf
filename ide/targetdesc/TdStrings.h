#pragma once
#include <string>

// The ids of the descriptor's own texts.
enum TdStringId : unsigned {
    kTdGeneralOptions = 21938,
    kTdCompiling = 21940,
    kTdAssembling = 21942,
    kTdLinker = 21943,
    kTdLinking = 21944,
    kTdBuildingLibrary = 21946,
};

// A text of this library, in the user's language when a language file has it.
std::wstring TdString(unsigned id);
