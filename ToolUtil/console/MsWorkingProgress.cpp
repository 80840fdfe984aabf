/*
 * Prints each progress step as one line on standard output and keeps no state between calls.
 */
#include "ToolUtil/console/MsWorkingProgress.h"

#include <iostream>

namespace {
// Inserting a null character pointer into a stream is undefined, so null becomes an empty text.
const char* OrEmpty(const char* text) { return text ? text : ""; }
}  // namespace

void MsWorkingProgressConcrete::Start(const char* name, std::uint32_t length) {
    std::cout << "Starting progress " << OrEmpty(name) << " length " << length << '\n';
}

void MsWorkingProgressConcrete::Progress(const char* name, std::uint32_t length) {
    std::cout << "Progressing " << OrEmpty(name) << " length " << length << '\n';
}

void MsWorkingProgressConcrete::End(const char* status) {
    std::cout << "Ending progress with status " << OrEmpty(status) << '\n';
}
