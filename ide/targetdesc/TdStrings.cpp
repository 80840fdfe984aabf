/*
 * Fetches the text by its id through the resource lookup.
 */
#include "ide/targetdesc/TdStrings.h"

#include "common/resources/ResString.h"

std::wstring TdString(unsigned id) { return ResWString(id); }
