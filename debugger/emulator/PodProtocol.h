#pragma once
#include <cstddef>
#include <cstdint>

// The serial protocol of the emulator pods (VADE II+ and REVIvez), shared by the driver's link
// and the pod simulator so that both sides name every byte the same way.
//
// Host to pod: ':' asks for attention, the pod answers ';'. Then a request frame: a 16-bit
// big-endian length (the payload's byte count less 3), the payload P0 P1 (a 16-bit field) P2
// (the command group) P3... and a check byte that makes all bytes of the frame add up to 0
// modulo 256. The pod acknowledges with "||" (not for send-only commands) and, for commands
// with a reply, sends ':' L H0 H1 H2, L data bytes and a check byte over L, the header and the
// data. On its own the pod sends texts: '~', two decimal digits (the message code), the text.
namespace pod {

inline constexpr std::uint8_t kAttention = ':';
inline constexpr std::uint8_t kReady = ';';
inline constexpr std::uint8_t kAck = '|';
inline constexpr std::uint8_t kReplyStart = ':';
inline constexpr std::uint8_t kTextStart = '~';
// A byte 0x00 to a running pod asks it to stop.
inline constexpr std::uint8_t kBreak = 0x00;

inline constexpr std::size_t kFrameMin = 3;    // length bytes and payload
inline constexpr std::size_t kFrameMax = 255;
inline constexpr std::size_t kReplyHeader = 3;

// Command groups (P2) and sub-commands (P3).
enum Group : std::uint8_t {
    kGroupTrace = 0x03,
    kGroupMemory = 0x04,
    kGroupRun = 0x05,
    kGroupControl = 0x06,
    kGroupBreakpoint = 0x07,
    kGroupTimer = 0x08,
    kGroupProm = 0x0A,
    kGroupReadBlock = 0x0C,
    kGroupReadCode = 0x14,
    kGroupSpecialRegisters = 0x18,
    kGroupWriteBlock = 0x20,
    kGroupWriteFlash = 0x2C,
    kGroupIdentify = 0x40,
};
enum MemoryCommand : std::uint8_t {
    kMemFill = 0x00,
    kMemInit = 0x05,  // with P0 P1 = 0x0100 and P4 = 5, then 1: the pod's initialisation
    kMemSetPc = 0x06,
    kMemReadPod = 0x07,
    kMemWriteEeprom = 0x08,
};
enum RunCommand : std::uint8_t {
    kRunGo = 0x02,
    kRunStep = 0x03,
    kRunTraceGo = 0x04,
    kRunTimerGo = 0x05,
    kRunReset = 0x06,
    kRunLiveWatch = 0x08,
    kRunReadTarget = 0x11,
    kRunWriteTarget = 0x14,
};
enum ControlCommand : std::uint8_t { kControlWrite = 0x00, kControlRead = 0x01 };
inline constexpr std::uint8_t kTimerStatus = 0x10;
inline constexpr std::uint8_t kReadCodeSub = 0x10;

// Pod memory spaces of the fill and block commands.
enum Space : std::uint8_t {
    kSpaceCode = 4,
    kSpaceSetup = 5,
    kSpaceCoverage = 7,
    kSpaceBreakMap = 9,
    kSpaceEepromFill = 11,
    kSpaceProbe = 12,
    kSpaceTraceStatus = 15,
    kSpaceExternal = 16,
};
// Target spaces of the target byte commands.
enum TargetSpace : std::uint8_t {
    kReadBank1 = 1,      // register set 1, bank 1
    kReadRegisters = 2,  // set 1 (0xC0 to 0xCF the working registers), page bytes below 0xC0
    kReadPageHigh = 3,   // page bytes from 0xC0
    kWriteBank1 = 4,
    kWriteRegisters = 5,
    kWritePageHigh = 6,
    kWriteWorking = 7,   // 0xC0 + n: working register n
};

// Hardware breakpoint entries (group 7): the kind and what to do with it.
enum BreakKind : std::uint8_t { kBreakCode = 0x02, kBreakTriggerStart = 0x04, kBreakTriggerStop = 0x08 };
enum BreakAction : std::uint8_t { kBreakSet = 0x01, kBreakClear = 0x02 };

// The pod's message code for a reset it went through: the current command was lost.
inline constexpr int kMessageReset = 12;

// The check byte of a frame: the two's complement of the sum of the bytes before it.
inline std::uint8_t CheckByte(const std::uint8_t* data, std::size_t count) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    return static_cast<std::uint8_t>(-sum);
}

}  // namespace pod
