#pragma once
#include <cstdint>

// The adaptor's own front-end diagnostics: numbers from 1055 on, printed "Pe<n>" like the
// front end's. Their texts are the ones the console shows; the front end's own texts come from
// its table.
namespace PaMessage {
// The two ends of the number range carry no text of their own.
inline constexpr std::uint16_t kFirst = 1055;
inline constexpr std::uint16_t kLast = 1127;
inline constexpr std::uint16_t TypeAttributeNotAllowed = 1056;
inline constexpr std::uint16_t IllegalDeclaration = 1058;
inline constexpr std::uint16_t IllegalLiteral = 1059;
inline constexpr std::uint16_t OldPragma = 1060;
inline constexpr std::uint16_t PragmaSyntax = 1061;
inline constexpr std::uint16_t CannotPointTo = 1063;
inline constexpr std::uint16_t MemoryDuplicated = 1065;
inline constexpr std::uint16_t TypeAttributeRepeated = 1067;
inline constexpr std::uint16_t ObjectAttributeRepeated = 1068;
inline constexpr std::uint16_t MemoryPragmaSyntax = 1070;
inline constexpr std::uint16_t DatasegPragmaSyntax = 1071;
inline constexpr std::uint16_t ConstsegPragmaSyntax = 1072;
inline constexpr std::uint16_t FunctionPragmaSyntax = 1073;
inline constexpr std::uint16_t MoreThanOneTypeAttribute = 1074;
inline constexpr std::uint16_t MoreThanOneObjectAttribute = 1075;
inline constexpr std::uint16_t MoreThanOneLocation = 1076;
inline constexpr std::uint16_t MoreThanOneVector = 1077;
inline constexpr std::uint16_t DuplicateQualifier = 1078;
inline constexpr std::uint16_t DuplicateLocation = 1079;
inline constexpr std::uint16_t VectorTwice = 1080;
inline constexpr std::uint16_t ExpectedDataObjectAttributes = 1081;
inline constexpr std::uint16_t ExpectedFunctionObjectAttributes = 1082;
inline constexpr std::uint16_t TypeAttributeNotAllowedOnFunctions = 1095;
inline constexpr std::uint16_t TypeAttributeNotAllowedOnObjects = 1096;
inline constexpr std::uint16_t BadDiagnosticTag = 1083;
inline constexpr std::uint16_t FixedDiagnosticTag = 1084;
// The text takes two strings, the keyword's spelling and a hint; so do 1089 and 1097.
inline constexpr std::uint16_t ExtendedKeyword = 1085;
inline constexpr std::uint16_t NoInitInitialized = 1088;
inline constexpr std::uint16_t ExtendedKeywordOther = 1089;
inline constexpr std::uint16_t ExpectedStringLiteralMessage = 1094;
inline constexpr std::uint16_t KeywordNotAvailable = 1097;
inline constexpr std::uint16_t ExpectedStringLiteral = 1038;
inline constexpr std::uint16_t SegmentNotDeclared = 1107;
inline constexpr std::uint16_t SegmentDeclared = 1108;
inline constexpr std::uint16_t MoreThanOnePragma = 1114;
inline constexpr std::uint16_t InvalidAlignment = 1115;
// Only for a nonzero value behind a minus sign; zero and values that are no power of two draw
// 1115.
inline constexpr std::uint16_t NegativeAlignment = 1116;
inline constexpr std::uint16_t PragmaNotHere = 1119;

// The text of an adaptor message, or null.
const char* Text(std::uint16_t number);
}  // namespace PaMessage
