/*
 * Connects the generated grammar with the scanner and with evaluation. DeParseText is the common
 * path: it puts a scanner into the parse state and runs the grammar under one lock, while yylex
 * feeds it tokens and yyerror records the error position in that same state. The start text at the
 * head of the input selects the language and so which result field callers check. Evaluation is a
 * separate step on a finished tree, where expression exceptions become status words.
 */
#include "debugger/kernel/macro/DeParser.h"

#include <cstring>
#include <mutex>

#include "DeGrammar.hpp"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/macro/DeCLexer.h"

int yyparse(DeParseState& state);

namespace {

// The scanner's kernel-wide state (pending macro replacements, the memory attributes) and the
// source records are shared by every parse.
std::mutex parseLock;

constexpr std::uint16_t kFailed = 0xffff;
// As a signed 16-bit number this is -100, distinct from the -1 of kFailed, so callers can tell a
// missing value from an error.
constexpr std::uint16_t kNotAvailable = 0xff9c;

void Report(const std::string& text, bool report, char* buffer, std::size_t length) {
    if (report && DeHooks().log) DeHooks().log(3, text);
    DeCopyToBuffer(text, buffer, length);
}

}  // namespace

int yylex(YYSTYPE* value, YYLTYPE* location, DeParseState& state) {
    const DeToken token = state.scanner->Next();
    location->first_line = static_cast<int>(token.firstLine);
    location->first_column = static_cast<int>(token.firstColumn);
    location->last_line = static_cast<int>(token.lastLine);
    location->last_column = static_cast<int>(token.lastColumn);
    switch (token.code) {
        case IDENTIFIER: case TYPE_NAME: case STRING_LITERAL: case ASMLABEL: case ASMSYMBOL: case FLOATCONSTANT:
        case INTCONSTANT: case BINCONSTANT: case OCTCONSTANT: case HEXCONSTANT:
            // The string is allocated here and no pointer to it is kept, so the grammar that
            // receives the value has to free it.
            value->text = new std::string(token.text);
            break;
        case CHARCONSTANT: case MEMATTR: value->code = token.number; break;
        // Other tokens leave the value unset; the grammar must not read one for them.
        default: break;
    }
    return token.code;
}

void yyerror(YYLTYPE* location, DeParseState& state, const char* message) {
    state.errorLine = static_cast<std::uint32_t>(location->first_line);
    state.errorColumn = static_cast<std::uint32_t>(location->first_column);
    state.message = message;
}

// With length 4, "error" becomes "err" and the terminator. The zero check also keeps `length - 1`
// from wrapping around.
void DeCopyToBuffer(const std::string& text, char* buffer, std::size_t length) {
    if (!buffer || length == 0) return;
    const std::size_t count = std::min(text.size(), length - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

// The lock is not recursive: nothing that runs during a parse may start another one on the same
// thread.
int DeParse(DeParseState& state) {
    const std::lock_guard<std::mutex> lock(parseLock);
    return yyparse(state);
}

int DeParseText(const std::string& text, const DuContext& location, std::uint32_t source, DeParseState& state) {
    DeCLexer scanner(text, location);
    state.scanner = &scanner;
    state.source = source;
    const int result = DeParse(state);
    // The scanner is local to this call, so the pointer must not outlive it.
    state.scanner = nullptr;
    return result;
}

std::uint16_t DeParseExpression(const std::string& text, DeOperatorPtr& tree, const DuContext& context, bool report,
                                char* buffer, std::size_t length) {
    DeParseState state;
    if (DeParseText(kDeExpressionStart + text, context, 0, state) == 0 && state.expression) {
        tree = std::move(state.expression);
        // Success empties the buffer, so a message from an earlier call cannot be taken for a new
        // one.
        DeCopyToBuffer(std::string(), buffer, length);
        return 0;
    }
    // The start text has its own line, so columns count in the caller's text: for "a + )" the
    // column is 5. `tree` is left as it was.
    Report(DeFormatText(kDeParseError, {state.message, std::to_string(state.errorColumn)}), report, buffer, length);
    return kFailed;
}

const dbginfo::PaType* DeParseTypeName(const std::string& text, const DuContext& context) {
    DeParseState state;
    if (DeParseText(kDeTypeStart + text, context, 0, state) != 0 || !state.type) return nullptr;
    try {
        DeEvalScope scope = DeEvalScope::ForContext(context);
        // The type node and the scope end with this call, so the pointer relies on ResolveType
        // referring to a type that neither of them owns.
        return &state.type->ResolveType(scope);
    } catch (const DeExprException&) {
        return nullptr;
    }
}

// Both flags must be set on the scope before Evaluate, which reads its limits from there. Only
// DeExprException is turned into a status; other exceptions pass through to the caller.
std::uint16_t DeEvaluateTree(const DeOperator& tree, DeValue& value, const DuContext& context, bool report,
                             char* buffer, std::size_t length, bool noSideEffects, bool wholeProgram) {
    DeEvalScope scope = DeEvalScope::ForContext(context);
    scope.SetNoSideEffects(noSideEffects);
    scope.SetWholeProgram(wholeProgram);
    try {
        tree.Evaluate(value, scope);
        return 0;
    } catch (const DeExprException& error) {
        // Code 12 means the value is not available: nothing is logged, even with `report`, and the
        // buffer is emptied.
        if (error.Code() == 12) {
            DeCopyToBuffer(std::string(), buffer, length);
            return kNotAvailable;
        }
        Report(DeErrorReport(error), report, buffer, length);
        return kFailed;
    }
}
