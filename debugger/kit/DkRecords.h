#pragma once
#include <cstdint>

// Records that cross the function tables between the kernel, its libraries and their clients.
// The original laid them out for 32-bit pointers; here they are plain structures with pointer
// members, shared by every side through this header.

// Status words of the tables: the low 16 bits of a slot's result.
inline constexpr std::uint16_t kDkOk = 0;
inline constexpr std::uint16_t kDkFailed = 0xffff;
inline constexpr std::uint16_t kDkCannotLoad = 0xfff6;
inline constexpr std::uint16_t kDkNoEntry = 0xfff5;
inline constexpr std::uint16_t kDkVersionRefused = 0xfff3;
inline constexpr std::uint16_t kDkNotHandled = 0xff9c;
inline constexpr std::uint16_t kDkTargetRunning = 10;

inline constexpr std::uint16_t DkStatus(std::uint32_t result) { return static_cast<std::uint16_t>(result); }

// A target location as it travels through the tables.
struct DkLocationRecord {
    std::uint32_t zone = 0;
    std::uint32_t filler = 0;
    std::uint64_t address = 0;
};

// A breakpoint as clients hand it to the kernel (slot 175) and the kernel to the driver (slot 7).
struct DkValueHandle;

// The automatic expressions of a context (kernel slot 156): the names its current statement
// uses and their values, owned by the record, which goes back with the kernel's FreeMemory.
struct DkAutoExpressionList {
    std::uint32_t count = 0;
    char** texts = nullptr;
    DkValueHandle** values = nullptr;
};

struct DkBreakRecord {
    DkLocationRecord location;
    std::uint32_t kind = 0;        // kDkBreakCode, kDkBreakRead or kDkBreakWrite
    const char* text = nullptr;    // who owns it: a breakpoint's name or its library's name
    std::uint32_t flag = 0;        // handed to the driver unchanged; 1 marks the kernel's own breaks
};
enum DkBreakKind : std::uint32_t { kDkBreakCode = 0, kDkBreakRead = 1, kDkBreakWrite = 2 };

// A source position as the execution and statement slots take it.
struct DkSourcePositionRecord {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    const char* file = nullptr;
};

// What the kernel tells of a statement (slot 183): its kind (1 to 12, else 0), a flag, its
// location and its first source range; the file names are the caller's, freed with slot 19.
struct DkStatementDescription {
    std::uint32_t kind = 0;
    std::uint8_t flag = 0;
    DkLocationRecord location;
    std::uint32_t startLine = 0;
    std::uint32_t startColumn = 0;
    char* startFile = nullptr;
    std::uint32_t endLine = 0;
    std::uint32_t endColumn = 0;
    char* endFile = nullptr;
};

// A name with a word (slot 181).
struct DkNamedWord {
    const char* name = nullptr;
    std::uint32_t word = 0;
};

// A memory-image format (slot 280): what it is called in lists and its name.
struct DkMemoryImageFormat {
    const char* description = nullptr;
    const char* name = nullptr;
};

// Told the progress of a long transfer; a non-zero answer cancels it.
using DkProgressCallback = std::uint8_t (*)(std::uint32_t done);

// How a client names itself (client slot 2).
struct DkClientIdentity {
    const char* name = "";
    const char* version = "";
};

// A memory zone as the processor descriptor describes it.
struct DkZoneInfo {
    std::uint32_t id = 0;
    const char* name = "";
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::int32_t firstFlag = 0;
    std::int32_t selectable = 0;
    std::int32_t thirdFlag = 0;
    std::uint16_t unitWidth = 8;
};

// A register as the processor descriptor describes it.
struct DkRegisterInfo {
    const char* name = "";
    const char* displayText = "";
    DkLocationRecord location;        // in the named-register zone, at the register's index
    DkLocationRecord memoryLocation;  // where its value lives
    std::uint16_t bitCount = 0;
    std::uint16_t sizeInBits = 0;
    std::uint16_t displayBase = 16;
    std::uint8_t readOnly = 0;
    std::uint8_t writeOnly = 0;
    std::int32_t typeCode = 0;
    std::uint16_t reserved = 0xffff;
    std::uint8_t hasBitMask = 0;
    std::uint64_t bitMask = 0;
};

// Notification codes the kernel and the kit broadcast.
enum DkNotification : std::uint32_t {
    kDkNotifyStopped = 0,
    kDkNotifyStarted = 1,
    kDkNotifyReset = 2,
    kDkNotifyRefresh = 3,
    kDkNotifyCurrentContext = 4,
    kDkNotifyStopContext = 5,
    kDkNotifyLoadStarting = 6,
    kDkNotifyLoaded = 7,
    kDkNotifyLoadedFlagged = 8,
    kDkNotifyBreakpoints = 9,
    kDkNotifySessionStarted = 10,
    kDkNotifySessionEnding = 11,
    kDkNotifyKitExit = 12,
    kDkNotifyDriverFailure = 13,
    kDkNotifyTargetUpdate = 14,
    kDkNotifyFlush = 15,
    kDkNotifyBeforeExecution = 16,
    kDkNotifyRequestStopped = 17,
    kDkNotifyUnused18 = 18,
    kDkNotifyDriverFailure4 = 19,
    kDkNotifySessionAboutToEnd = 20,
};
inline constexpr std::uint32_t kDkLastNotification = 20;
