#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/core/KrMessages.h"
#include "debugger/kit/DkRecords.h"

// The small services between the kernel's logic and the bound libraries: reports to every
// client's log, the program counter, register locations and memory-attribute codes.

void DkReportMessageId(std::uint32_t severity, KrMessageId id);
void DkReportPlain(const std::string& text);
void DkReportInfo(const std::string& text);
void DkReportWarning(const std::string& text);
void DkReportError(const std::string& text);
void DkReportInfoId(KrMessageId id);
void DkReportWarningId(KrMessageId id);
void DkReportErrorId(KrMessageId id);

// The driver's program counter; the status mapped as driver statuses are.
std::uint16_t DkGetPc(DkLocationRecord& pc);
// Announced before, refreshed after a change of the program counter.
std::uint16_t DkSetPc(const DkLocationRecord& pc);
// An empty name is refused without asking the processor descriptor.
std::uint16_t DkFindRegisterLocation(void* remapper, const std::string& name, DkLocationRecord& location);
// The code of a memory-attribute name ("__near", "__code", ...): 0, or -1 for an unknown name.
// The names are taken from the processor descriptor once, at the first question.
int DkMemoryAttributeCode(const std::string& name, std::uint16_t& code);
