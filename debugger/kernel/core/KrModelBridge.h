#pragma once
#include <cstdint>
#include <istream>
#include <string>

// The link between the kernel's spine and its debug-information model. The model reads the
// driver's and the processor's own tables through views of its own types (laid out slot by slot
// as the libraries export them), so the tables cross here as plain addresses: the model's types
// and the libraries' table types never meet in one source file. The kernel's services cross as
// plain functions.
struct KrModelAccess {
    // The exported tables of the bound driver and processor descriptor.
    const void* driverTable;
    const void* processorTable;
    // Kernel services.
    void (*log)(int severity, const char* text);
    void (*broadcast)(int code);
    bool (*targetStopped)();
    void (*beforeTargetWrite)();
    void (*memoryChanged)(bool flag);
    // The registered client's choice among the symbols a name denotes: an index into
    // `candidates`, negative for none.
    std::int32_t (*resolveSymbol)(const char* name, const void* const* candidates, std::uint32_t count);
};

// Session start: the model gets its tables, the reader table and an empty model.
void KrBindModel(const KrModelAccess& access);
// Session end: the models go, the tables are unbound.
void KrUnbindModel();
// True between the two: the model, its contexts and its tables exist.
bool KrModelBound();
// Reads an application file through the reader its first byte selects: 0, or the reader's status.
std::int16_t KrLoadDebugInfo(const std::string& path, std::istream& stream, std::uint8_t readerFlag);
