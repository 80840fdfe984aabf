#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/expr/DeOperator.h"
#include "debugger/kernel/macro/DeStatements.h"

class DeCLexer;
class DeValue;
class DuContext;
namespace dbginfo { class PaType; }

// What one parse works on and gives: the scanner, the result of the start token's language, and
// the first syntax error.
struct DeParseState {
    DeCLexer* scanner = nullptr;
    DeOperatorPtr expression;
    DeCodeOpPtr statement;
    std::unique_ptr<DeTypeOp> type;
    std::uint32_t errorLine = 0;
    std::uint32_t errorColumn = 0;
    std::string message;
    // The source record every node's position names (0 for none).
    std::uint32_t source = 0;
};

// The start texts of the four languages.
inline constexpr const char* kDeExpressionStart = "@EXPR@\n";
inline constexpr const char* kDeTypeStart = "@TYPE@\n";
inline constexpr const char* kDeFileStart = "@FILE@\n";
inline constexpr const char* kDeStatementStart = "@STMT@\n";

// Runs the grammar: 0 success, 1 syntax error, 2 nesting too deep ("memory exhausted"). Parses
// may come from the kernel thread and from host threads: one runs at a time.
int DeParse(DeParseState& state);
// Scans and parses a text with its start text, in a context (where preprocessor macros are
// looked up) and with a source record.
int DeParseText(const std::string& text, const DuContext& location, std::uint32_t source, DeParseState& state);

// An expression: 0 with the tree, or 0xffff with the error message (logged when `report`,
// copied into the buffer when one is given).
std::uint16_t DeParseExpression(const std::string& text, DeOperatorPtr& tree, const DuContext& context, bool report,
                                char* buffer, std::size_t length);
// A type name's type, or null on any failure (no message).
const dbginfo::PaType* DeParseTypeName(const std::string& text, const DuContext& context);
// Evaluates a tree in a scope made for the context: 0; 0xff9c when the value is not available
// (nothing reported); 0xffff for any other error (reported as asked).
std::uint16_t DeEvaluateTree(const DeOperator& tree, DeValue& value, const DuContext& context, bool report,
                             char* buffer, std::size_t length, bool noSideEffects, bool wholeProgram);

// Copies a text into a caller's buffer, cut to its length less one and always terminated.
void DeCopyToBuffer(const std::string& text, char* buffer, std::size_t length);
