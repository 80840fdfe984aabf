/*
 * Gives names to the one-byte values that start records, or stand for operands and operators
 * inside expressions, in the module and executable files that the linker and librarian handle. It
 * holds constants only, with no functions or state, and being inline constexpr they can be
 * included from several source files and used as case labels. The values are part of the file
 * format, so changing one changes which files can be read. Within the module groups each value is
 * used once, but the executable group at the end reuses some of them, so a byte has a meaning only
 * once the kind of file is known.
 */
#pragma once
#include <cstdint>

// The record tags and expression codes of relocatable modules and executables that the linker
// and librarian read and write.
namespace joinex::tag {

// Module framing.
inline constexpr std::uint8_t kBeginLibrary = 0;
// Zero is a real tag here (kBeginLibrary), so a zero byte cannot double as "no tag read".
inline constexpr std::uint8_t kBeginProgram = 1;
inline constexpr std::uint8_t kVersion = 189;
inline constexpr std::uint8_t kAux = 83;
inline constexpr std::uint8_t kAux1 = 84;
inline constexpr std::uint8_t kKeyValue = 201;
inline constexpr std::uint8_t kModuleText = 187;
inline constexpr std::uint8_t kDebug = 82;
inline constexpr std::uint8_t kEndAbsolute = 61;
inline constexpr std::uint8_t kEnd = 63;
inline constexpr std::uint8_t kEndRelocatable = 200;
// This is 255 as an unsigned byte; held in a signed 8-bit char it would become -1 and no longer
// compare equal.
inline constexpr std::uint8_t kFileEnd = 0xFF;

// Declarations.
inline constexpr std::uint8_t kSegment = 75;
inline constexpr std::uint8_t kSegmentAbsolute = 197;
inline constexpr std::uint8_t kScopedName = 205;
inline constexpr std::uint8_t kType = 74;
inline constexpr std::uint8_t kSymbol = 206;
inline constexpr std::uint8_t kSubDefFunction = 176;
inline constexpr std::uint8_t kSubDefExternalFunction = 177;
inline constexpr std::uint8_t kCount = 196;
inline constexpr std::uint8_t kFrameSize = 202;
inline constexpr std::uint8_t kCall = 203;
inline constexpr std::uint8_t kObjectAttributes = 195;
inline constexpr std::uint8_t kMemoryInfo = 198;
inline constexpr std::uint8_t kAttributeName = 211;
inline constexpr std::uint8_t kTargetCounts = 193;
inline constexpr std::uint8_t kSizeType = 79;
inline constexpr std::uint8_t kRuntimeOption = 188;

// Debug records.
inline constexpr std::uint8_t kSourceFile = 185;
inline constexpr std::uint8_t kNewFile = 186;
inline constexpr std::uint8_t kStatement = 71;
inline constexpr std::uint8_t kSourceText = 70;
inline constexpr std::uint8_t kMacro = 78;
inline constexpr std::uint8_t kBlockBegin = 72;
inline constexpr std::uint8_t kBlockEnd = 73;
inline constexpr std::uint8_t kFunctionBlockBegin = 80;
inline constexpr std::uint8_t kBlockName = 208;
inline constexpr std::uint8_t kSourceRange = 207;
inline constexpr std::uint8_t kSourceRange1 = 215;
inline constexpr std::uint8_t kCallFrameInfo = 212;
inline constexpr std::uint8_t kStatementInfo = 213;
inline constexpr std::uint8_t kSourceLineSequence = 214;
inline constexpr std::uint8_t kFrameSize1 = 216;
inline constexpr std::uint8_t kResourceTuple = 217;

// Code and location records.
inline constexpr std::uint8_t kOrgAbsolute = 58;
inline constexpr std::uint8_t kOrgRelocatable = 199;
inline constexpr std::uint8_t kAbs8 = 54;
inline constexpr std::uint8_t kAbs16 = 55;
// The 24-bit form lies outside the run of its neighbours, so a width cannot be computed from the
// tag: kAbs8 + 2 is 56, which is kAbs32. The kPop tags below have the same gap, with 164 between
// 91 and 92.
inline constexpr std::uint8_t kAbs24 = 163;
inline constexpr std::uint8_t kAbs32 = 56;
inline constexpr std::uint8_t kAbsBlock = 116;
inline constexpr std::uint8_t kError = 60;

// Stores of the expression's value.
inline constexpr std::uint8_t kPop8 = 90;
inline constexpr std::uint8_t kPop16 = 91;
inline constexpr std::uint8_t kPop24 = 164;
inline constexpr std::uint8_t kPop32 = 92;

// Expression operands.
inline constexpr std::uint8_t kPushExternal = 93;
inline constexpr std::uint8_t kPushRelocatable = 94;
inline constexpr std::uint8_t kPushSegmentBegin = 95;
inline constexpr std::uint8_t kPushSegmentEnd = 96;
inline constexpr std::uint8_t kPushAbsolute = 97;
inline constexpr std::uint8_t kPushLocation = 98;
inline constexpr std::uint8_t kStackError = 157;

// Expression operators.
inline constexpr std::uint8_t kPlus = 99;
// The operators do not fill one unbroken range. A test for 99 to 171 would also accept kAbsBlock
// (116), kStackError (157), kAbs24 (163) and kPop24 (164).
inline constexpr std::uint8_t kMinus = 100;
inline constexpr std::uint8_t kMultiply = 101;
inline constexpr std::uint8_t kDivide = 102;
inline constexpr std::uint8_t kModulo = 103;
inline constexpr std::uint8_t kAnd = 104;
inline constexpr std::uint8_t kOr = 105;
inline constexpr std::uint8_t kXor = 106;
inline constexpr std::uint8_t kNegate = 107;
inline constexpr std::uint8_t kNot = 108;
inline constexpr std::uint8_t kShiftLeftBy = 109;
inline constexpr std::uint8_t kShiftRightBy = 110;
inline constexpr std::uint8_t kSwap = 111;
inline constexpr std::uint8_t kCopy = 112;
inline constexpr std::uint8_t kCheck = 115;
inline constexpr std::uint8_t kGreater = 130;
// For the four ordering comparisons the unsigned form is the signed one plus 1, as in 134 and 135
// for kLess. Equality needs no such pair, because equal bit patterns are equal under either
// reading.
inline constexpr std::uint8_t kGreaterUnsigned = 131;
inline constexpr std::uint8_t kGreaterEqual = 132;
inline constexpr std::uint8_t kGreaterEqualUnsigned = 133;
inline constexpr std::uint8_t kLess = 134;
inline constexpr std::uint8_t kLessUnsigned = 135;
inline constexpr std::uint8_t kLessEqual = 136;
inline constexpr std::uint8_t kLessEqualUnsigned = 137;
inline constexpr std::uint8_t kEqual = 138;
inline constexpr std::uint8_t kNotEqual = 139;
inline constexpr std::uint8_t kComplement = 140;
inline constexpr std::uint8_t kLogicalTest = 141;
inline constexpr std::uint8_t kLogicalAnd = 142;
inline constexpr std::uint8_t kLogicalOr = 143;
inline constexpr std::uint8_t kLogicalXor = 144;
inline constexpr std::uint8_t kGetByte = 153;
inline constexpr std::uint8_t kLowWord = 154;
inline constexpr std::uint8_t kHighWord = 155;
inline constexpr std::uint8_t kDrop = 156;
inline constexpr std::uint8_t kCheck2 = 158;
inline constexpr std::uint8_t kDate = 169;
// Right comes before left here, the reverse of kShiftLeftBy (109) and kShiftRightBy (110), so no
// fixed offset maps one pair to the other.
inline constexpr std::uint8_t kShiftRight = 170;
inline constexpr std::uint8_t kShiftLeft = 171;

// Records of the executable.
inline constexpr std::uint8_t kExeFileHeader = 0xA5;
inline constexpr std::uint8_t kExeCode = 0x39;
inline constexpr std::uint8_t kExeSetLocation = 0x51;
// 0xC9 is 201, the same value as kKeyValue; a single switch holding both labels would not compile.
inline constexpr std::uint8_t kExeMappedName = 0xC9;
// 0xD5 is 213 and 0xD6 is 214, so these two equal kStatementInfo and kSourceLineSequence of the
// module records.
inline constexpr std::uint8_t kExeStatementInfo = 0xD5;
inline constexpr std::uint8_t kExeSourceLines = 0xD6;

}  // namespace joinex::tag
