/*
 * Asks the call-frame reader anew on each look-up, keeping no copy.
 */
#include "debugger/kernel/tavroinfo/NamesLookup.h"

#include "ToolUtil/debuginfo/OgTavroCfi.h"

OgCfiNamesPtr NamesLookup::Lookup(std::uint32_t index) const { return reader_->Names(index); }
