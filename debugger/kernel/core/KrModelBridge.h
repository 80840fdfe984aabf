#pragma once
#include <cstdint>
#include <istream>
#include <string>

// The link between the kernel's spine and its debug-information model. The model names the
// driver and processor tables after its own needs; this bridge gives it tables whose slots call
// back into the kernel, which forwards to the libraries it bound. Only plain records cross here,
// so that the model's types and the libraries' table types never meet in one source file.
// A memory zone of the processor, as the model keeps it.
struct KrZone {
    std::uint32_t id = 0;
    const char* name = nullptr;
    std::uint64_t firstAddress = 0;
    std::uint64_t lastAddress = 0;
    bool isMemory = false;
    bool bigEndian = false;
    std::uint16_t unitBits = 0;
};

struct KrModelAccess {
    // Driver services.
    std::int16_t (*readMemory)(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes,
                               std::uint8_t* status);
    std::int16_t (*writeMemory)(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                const std::uint8_t* bytes, std::uint8_t* status);
    std::int16_t (*beginDownload)(const char* fileName);
    std::int16_t (*endDownload)(bool hasEntry, std::uint32_t zone, std::uint64_t address);
    std::int16_t (*getPc)(std::uint32_t& zone, std::uint64_t& address);
    std::int16_t (*setPc)(std::uint32_t zone, std::uint64_t address);
    // Processor services.
    bool (*memoryKindToLocation)(std::uint32_t kind, std::uint64_t address, std::uint32_t& zone, std::uint64_t& out);
    bool (*isValidLocation)(std::uint32_t zone, std::uint64_t address);
    void (*formatLocation)(std::uint32_t zone, std::uint64_t address, char* text, std::uint32_t size);
    // The processor's zones: their count, and one zone by index (false when it answers none).
    int (*zoneCount)();
    bool (*zoneInfo)(std::uint32_t index, KrZone& zone);
    // Kernel services.
    void (*log)(int severity, const char* text);
    void (*broadcast)(int code);
    bool (*targetStopped)();
    void (*beforeTargetWrite)();
    void (*memoryChanged)(bool flag);
};

// Session start: the model gets its tables, the reader table and an empty model.
void KrBindModel(const KrModelAccess& access);
// Session end: the models go, the tables are unbound.
void KrUnbindModel();
// True between the two: the model, its contexts and its tables exist.
bool KrModelBound();
// Reads an application file through the reader its first byte selects: 0, or the reader's status.
std::int16_t KrLoadDebugInfo(const std::string& path, std::istream& stream, std::uint8_t readerFlag);
