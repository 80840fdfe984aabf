#pragma once
#include <cstdint>

// The "$$TYPE" codes that the system's tools write. Readers rank codes they do not know
// themselves; the assembler also writes codes of its own message classes (0, 20, ...).
namespace YtTypeCode {
inline constexpr std::uint32_t Information = 2;       // summary lines
inline constexpr std::uint32_t MessageText = 3;       // text of the message pragma
inline constexpr std::uint32_t Warning = 10;
inline constexpr std::uint32_t Error = 11;
inline constexpr std::uint32_t FatalError = 12;
inline constexpr std::uint32_t CommandLineError = 13;
inline constexpr std::uint32_t Remark = 14;
inline constexpr std::uint32_t CommentSeverity1 = 21;
inline constexpr std::uint32_t InternalError = 30;    // also comments of unknown severity
inline constexpr std::uint32_t OutOfMemory = 33;      // also comments of severity 3
inline constexpr std::uint32_t CommentSeverity2 = 34;
}  // namespace YtTypeCode
