#include "core/compiler_core/src/ir/PaPragmas.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaMessageTable.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"

#include <cstdlib>
#include <map>

namespace {

using fe::PragmaCategory;
using fe::PragmaKind;
using fe::Token;
using fe::TokenKind;

// Numbers of the front end's own messages, outside the adaptor's table; its texts for them come
// from the front end.
constexpr std::uint32_t kExpectedEquals = 702;
constexpr std::uint32_t kExpectedBracket = 17;
constexpr std::uint32_t kExpectedParen = 18;
constexpr std::uint32_t kNotIntegerConstant = 661;
constexpr std::uint32_t kExpectedIdentifier = 43;
constexpr std::size_t kLongestSegmentName = 256;
constexpr std::uint32_t kSegmentNameTooLong = 397;

struct Kind {
    PragmaKind kind;
    const char* name;
    PragmaCategory category;
};

// The system's pragma kinds and how each is handled; the target's object pragmas follow them.
constexpr Kind kKinds[] = {
    {PragmaKind::PrintfArgs, "__printf_args", PragmaCategory::FrontEnd},
    {PragmaKind::ScanfArgs, "__scanf_args", PragmaCategory::FrontEnd},
    {PragmaKind::Argsused, "ARGSUSED", PragmaCategory::FrontEnd},
    {PragmaKind::Varargs, "VARARGS", PragmaCategory::FrontEnd},
    {PragmaKind::Notreached, "NOTREACHED", PragmaCategory::FrontEnd},
    {PragmaKind::Instantiate, "instantiate", PragmaCategory::FrontEnd},
    {PragmaKind::DoNotInstantiate, "do_not_instantiate", PragmaCategory::FrontEnd},
    {PragmaKind::CanInstantiate, "can_instantiate", PragmaCategory::FrontEnd},
    {PragmaKind::Pack, "pack", PragmaCategory::FrontEnd},
    {PragmaKind::Once, "once", PragmaCategory::FrontEndPreprocessor},
    {PragmaKind::Hdrstop, "hdrstop", PragmaCategory::FrontEndPreprocessor},
    {PragmaKind::NoPch, "no_pch", PragmaCategory::FrontEndPreprocessor},
    {PragmaKind::DefineTypeInfo, "define_type_info", PragmaCategory::FrontEnd},
    {PragmaKind::Stdc, "STDC", PragmaCategory::FrontEnd},
    {PragmaKind::Function, "function", PragmaCategory::Handled},
    {PragmaKind::TypeAttribute, "type_attribute", PragmaCategory::NextDeclaration},
    {PragmaKind::ObjectAttribute, "object_attribute", PragmaCategory::NextDeclaration},
    {PragmaKind::Memory, "memory", PragmaCategory::Handled},
    {PragmaKind::Language, "language", PragmaCategory::Preprocessing},
    {PragmaKind::Warnings, "warnings", PragmaCategory::Handled},
    {PragmaKind::DiagSuppress, "diag_suppress", PragmaCategory::Preprocessing},
    {PragmaKind::DiagRemark, "diag_remark", PragmaCategory::Preprocessing},
    {PragmaKind::DiagWarning, "diag_warning", PragmaCategory::Preprocessing},
    {PragmaKind::DiagError, "diag_error", PragmaCategory::Preprocessing},
    {PragmaKind::DiagDefault, "diag_default", PragmaCategory::Preprocessing},
    {PragmaKind::Bitfields, "bitfields", PragmaCategory::Handled},
    {PragmaKind::Codeseg, "codeseg", PragmaCategory::Handled},
    {PragmaKind::Baseaddr, "baseaddr", PragmaCategory::Handled},
    {PragmaKind::Alignment, "alignment", PragmaCategory::Handled},
    {PragmaKind::Optimize, "optimize", PragmaCategory::NextFunction},
    {PragmaKind::Location, "location", PragmaCategory::NextDeclaration},
    {PragmaKind::Dataseg, "dataseg", PragmaCategory::Handled},
    {PragmaKind::Constseg, "constseg", PragmaCategory::Handled},
    {PragmaKind::Segment, "segment", PragmaCategory::Handled},
    {PragmaKind::Vector, "vector", PragmaCategory::NextDeclaration},
    {PragmaKind::Required, "required", PragmaCategory::NextDeclaration},
    // The message is shown when the directive is read; it is not kept with the unit.
    {PragmaKind::Message, "message", PragmaCategory::Preprocessing},
    {PragmaKind::Inline, "inline", PragmaCategory::NextFunction},
    {PragmaKind::DataAlignment, "data_alignment", PragmaCategory::NextDeclaration},
    {PragmaKind::SystemInclude, "system_include", PragmaCategory::FrontEndPreprocessor},
    {PragmaKind::ImportantTypedef, "important_typedef", PragmaCategory::NextDeclaration},
    {PragmaKind::Rtmodel, "rtmodel", PragmaCategory::Handled},
    {PragmaKind::ProbixSupport, "probix_support", PragmaCategory::Handled},
    {PragmaKind::ModuleName, "module_name", PragmaCategory::Handled},
    {PragmaKind::PublicEqu, "public_equ", PragmaCategory::Handled},
    {PragmaKind::IncludeAlias, "include_alias", PragmaCategory::FrontEndPreprocessor},
};

std::uint8_t nextObjectPragma = static_cast<std::uint8_t>(PragmaKind::Target9) + 1;
// The names of the target's object pragmas by kind number, in the order they were registered.
std::map<std::uint8_t, std::string>& ObjectPragmaNames() {
    // Built on the first call, so a registration does not depend on the order in which static
    // objects are set up.
    static std::map<std::uint8_t, std::string> names;
    return names;
}

// Most callers pass the directive's own position when the offending token is the end of the line,
// and the token's position otherwise.
void Report(std::uint32_t number, const fe::Position& where, const char* string1 = nullptr,
            fe::Severity severity = fe::Severity::Error) {
    PaReportFrontEndDiagnostic(number, severity, where, string1);
}

// The kind is compared too, so a string or identifier token can never pass for a punctuator.
bool IsPunctuator(const Token& token, std::string_view text) {
    return token.kind == TokenKind::Punctuator && token.spelling == text;
}

// "=" after the pragma's name; Pe702 when it is missing.
bool ExpectEquals(fe::PragmaTokenReader& reader, const fe::Position& where) {
    // The token is consumed even when it is not "=", so callers must give up on false and not try
    // to read the operand.
    const Token token = reader.Next();
    if (IsPunctuator(token, "="))
        return true;
    Report(kExpectedEquals, token.kind == TokenKind::EndOfLine ? where : token.position);
    return false;
}

// An integer constant as C writes it (decimal, octal, hexadecimal, with suffixes).
bool IntegerValue(const Token& token, std::int64_t& value) {
    // The value is written only on success. A sign is a token of its own, so callers that accept
    // "-" handle it before they come here.
    if (token.kind != TokenKind::Number)
        return false;
    std::string text(token.spelling);
    // Strips suffix letters in any order and number, as in 16UL, which leaves 16. None of them is
    // a hexadecimal digit, so 0x1F keeps all its digits.
    while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.pop_back();
    if (text.empty())
        return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: 0x10 gives 16, 010 gives 8 and 10 gives 10.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // Anything left over means the token was no integer: 1.5 stops at the point and is refused.
    if (end == nullptr || *end != '\0')
        return false;
    // A value above the signed range turns negative here, so 0xFFFFFFFFFFFFFFFF becomes -1.
    // Callers that need a positive number have to test for it.
    value = static_cast<std::int64_t>(parsed);
    return true;
}

// The text of a narrow string literal without its quotes; false for anything else.
bool StringValue(const Token& token, std::string& value) {
    if (token.kind != TokenKind::String || token.spelling.size() < 2)
        return false;
    // Only the quotes are dropped. Escape sequences stay as they were spelled, and "" succeeds
    // with an empty value, which callers that need a text refuse themselves.
    value.assign(token.spelling.substr(1, token.spelling.size() - 2));
    return true;
}

// Null covers three cases alike: no identifier, no keyword, or a keyword of another class. That
// lets callers try one class after the other on the same token.
const fe::AttributeKeyword* KeywordOf(const Token& token, fe::AttributeClass tokenClass) {
    if (token.kind != TokenKind::Identifier)
        return nullptr;
    const fe::AttributeKeyword* keyword = fe::FindKeyword(token.spelling);
    return keyword != nullptr && keyword->tokenClass == tokenClass ? keyword : nullptr;
}

// A keyword inside a pragma that the current settings do not allow draws its own message.
// The memory number of a memory keyword (data or code memory).
std::uint8_t MemoryOf(const fe::AttributeKeyword& keyword) {
    // The data number wins when the keyword has both; a negative number means the keyword has none
    // of that sort. With data number -1 and function number 2 the result is 2.
    return static_cast<std::uint8_t>(keyword.dataNumber >= 0 ? keyword.dataNumber : keyword.functionNumber);
}

// Reports the refusal itself, so callers only have to stop. The setting is read at the time of the
// call, not when the keyword was defined.
bool KeywordAvailable(const fe::AttributeKeyword& keyword, const Token& token) {
    if (!keyword.notInBaseLanguage || fe::Config().extendedLanguage)
        return true;
    const std::string name(token.spelling);
    // Message number and hint come from the keyword, so different keywords can draw different
    // messages here.
    PaReportFrontEndDiagnostic(keyword.disabledMessage, fe::Severity::Error, token.position, name.c_str(),
                               keyword.hint.c_str());
    return false;
}

// Reads "= tag, tag, ..." and applies each tag as soon as it is read. Tags before a syntax error
// therefore keep their new severity, while the rest of the line is dropped.
void Diagnostics(PragmaKind kind, fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    MsConsole& console = MsConsole::Instance();
    // All tags of one directive take effect from the directive's position, not from where each tag
    // stands.
    const DiSourcePosition from = PaPosition(where);
    for (;;) {
        const Token tag = reader.Next();
        // Also catches a trailing comma: after "Pe177," the next token is the end of the line, and
        // the error is placed at the directive.
        if (tag.kind != TokenKind::Identifier) {
            Report(PaMessage::PragmaSyntax, tag.kind == TokenKind::EndOfLine ? where : tag.position);
            return;
        }
        MsMessageId id;
        if (!console.ParseMessageId(tag.spelling, id)) {
            // An unknown tag is only a warning and is skipped; the loop goes on with the tag
            // behind the next comma.
            Report(PaMessage::BadDiagnosticTag, tag.position, nullptr, fe::Severity::Warning);
        } else {
            bool changed = false;
            switch (kind) {
            case PragmaKind::DiagSuppress:
                changed = console.SetSeverityFrom(id, MsConsole::Level::Suppressed, from);
                break;
            case PragmaKind::DiagRemark:
                changed = console.SetSeverityFrom(id, MsConsole::Level::Remark, from);
                break;
            case PragmaKind::DiagWarning:
                changed = console.SetSeverityFrom(id, MsConsole::Level::Warning, from);
                break;
            case PragmaKind::DiagError:
                changed = console.SetSeverityFrom(id, MsConsole::Level::Error, from);
                break;
            case PragmaKind::DiagDefault:
                // Default ends the range that an earlier directive opened rather than setting a
                // level.
                changed = console.EndSeverityRange(id, from);
                break;
            default:
                console.InternalError("PaPragma", "Unknown pragma diag kind");
                return;
            }
            // The console answers false when it leaves the severity as it was, which is worth a
            // warning but does not stop the list.
            if (!changed)
                Report(PaMessage::FixedDiagnosticTag, tag.position, nullptr, fe::Severity::Warning);
        }
        const Token next = reader.Next();
        if (next.kind == TokenKind::EndOfLine)
            return;
        if (!IsPunctuator(next, ",")) {
            Report(PaMessage::PragmaSyntax, next.position);
            return;
        }
    }
}

void Language(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    const Token word = reader.Next();
    // Looks ahead without consuming, so that a known word followed by anything else falls through
    // to the syntax error at the end.
    const bool alone = reader.Peek().kind == TokenKind::EndOfLine;
    if (word.kind == TokenKind::Identifier && alone) {
        if (word.spelling == "extended") {
            // Extended language and strict ANSI are switched as a pair here; the migration switch
            // keeps its setting.
            PaEDG::ExtendedLanguage(PaEDG::Switch::On);
            PaEDG::StrictAnsi(PaEDG::Switch::Off);
            return;
        }
        if (word.spelling == "default") {
            PaEDG::ExtendedLanguage(PaEDG::Switch::CommandLine);
            PaEDG::StrictAnsi(PaEDG::Switch::CommandLine);
            PaEDG::MigrationExtensions(PaEDG::Switch::CommandLine);
            return;
        }
        if (word.spelling == "migration_preprocessor_extensions") {
            PaEDG::MigrationExtensions(PaEDG::Switch::On);
            return;
        }
        if (word.spelling == "only_C_mode") {
            // The switch resets the language of what the parser has open; inside a function
            // or block that is the user's mistake, not the compiler's.
            if (!fe::OnlyFileScopeOpen()) {
                Report(PaMessage::PragmaNotHere, where, "language");
                return;
            }
            PaEDG::SwitchToC();
            return;
        }
    }
    // Reached by unknown words and by known words with more tokens behind them; both are reported
    // at the word.
    Report(PaMessage::PragmaSyntax, word.kind == TokenKind::EndOfLine ? where : word.position);
}

void Message(fe::PragmaTokenReader& reader, const fe::Position& where) {
    const Token open = reader.Next();
    std::string text;
    // Without "(" the first token stands in for the literal, so the error below points at the
    // token that is really wrong. The form accepted is ("text") with a text that is not empty.
    const Token literal = IsPunctuator(open, "(") ? reader.Next() : open;
    if (!IsPunctuator(open, "(") || !StringValue(literal, text) || text.empty()) {
        Report(PaMessage::ExpectedStringLiteralMessage, literal.kind == TokenKind::EndOfLine ? where : literal.position);
        return;
    }
    const Token close = reader.Next();
    if (!IsPunctuator(close, ")")) {
        Report(kExpectedParen, close.kind == TokenKind::EndOfLine ? where : close.position);
        return;
    }
    PaMessagePragmaText(text.c_str());
}

// A segment name: an identifier or a string literal of at most 256 characters. A longer one
// is an error of its own (the back end's segment records hold no more).
bool SegmentName(const Token& token, std::string& name) {
    if (token.kind == TokenKind::Identifier)
        name.assign(token.spelling);
    else if (!StringValue(token, name))
        return false;
    // An empty string literal parses but names nothing, so it is refused like a wrong token. The
    // length is left to SegmentNameFits, because it has a message of its own.
    return !name.empty();
}

bool SegmentNameFits(const Token& token, const std::string& name) {
    // A name of 256 characters still passes; 257 draws Pe397. The count is of characters as
    // spelled, since escapes are not decoded.
    if (name.size() <= kLongestSegmentName)
        return true;
    Report(kSegmentNameTooLong, token.position);
    return false;
}

// Whether the target takes a segment pragma's segment for what the pragma will place there:
// constants or variables, in the pragma's memory or the one such objects get by default. A
// segment that holds something else is the back end's error at each such pragma, and the
// pragma is not taken.
bool SegmentPragmaAccepted(const std::string& name, bool constant, std::uint8_t memory, const fe::Position& where) {
    quillc::PaTargetControl* target = PaEDG::TargetControl();
    if (target == nullptr) return true;
    quillc::PaDeclarationFacts facts;
    facts.isConst = constant;
    facts.noInit = !constant;
    facts.staticStorage = true;
    facts.segment = name;
    // 255 stands for no memory given. The default is asked for last, since the target works it out
    // from the facts filled in above.
    facts.memory = memory != 255 ? memory : target->DefaultMemory(facts, false);
    if (target->CheckSegmentPragma(facts)) return true;
    // Number and text of the refusal are read back from the facts, and the message is shown under
    // the back end's "Be" prefix.
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Be", facts.refusal), PaRange(&where, &where),
                                 facts.refusalText.c_str(), nullptr);
    return false;
}

void Memory(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!PaEDG::MemoryPragmaAllowed()) {
        Report(PaMessage::OldPragma, where, nullptr, fe::Severity::Warning);
        return;
    }
    if (!ExpectEquals(reader, where))
        return;
    PaPragmaState& state = PaPragmas();
    state.memory = 255;
    state.segment.clear();
    const Token word = reader.Next();
    const auto syntaxError = [&](const Token& at) {
        Report(PaMessage::MemoryPragmaSyntax, at.kind == TokenKind::EndOfLine ? where : at.position);
    };
    if (word.kind == TokenKind::Identifier && word.spelling == "default" &&
        reader.Peek().kind == TokenKind::EndOfLine)
        return;
    if (const fe::AttributeKeyword* memory = KeywordOf(word, fe::AttributeClass::MemoryAttribute)) {
        if (reader.Peek().kind != TokenKind::EndOfLine)
            return syntaxError(reader.Next());
        // A keyword the settings forbid has been reported by then, and the memory stays at 255.
        if (KeywordAvailable(*memory, word))
            state.memory = MemoryOf(*memory);
        return;
    }
    if (word.kind != TokenKind::Identifier || (word.spelling != "constseg" && word.spelling != "dataseg"))
        return syntaxError(word);
    std::string name;
    if (!IsPunctuator(reader.Next(), "("))
        return syntaxError(word);
    const Token nameToken = reader.Next();
    if (!SegmentName(nameToken, name) || !IsPunctuator(reader.Next(), ")"))
        return syntaxError(nameToken);
    if (!SegmentNameFits(nameToken, name))
        return;
    std::uint8_t memoryNumber = 255;
    // Only a peek, so that a missing ":" leaves the token for the end-of-line test below.
    if (IsPunctuator(reader.Peek(), ":")) {
        reader.Next();
        const Token memoryToken = reader.Next();
        const fe::AttributeKeyword* memory = KeywordOf(memoryToken, fe::AttributeClass::MemoryAttribute);
        if (memory == nullptr)
            return syntaxError(memoryToken);
        if (!KeywordAvailable(*memory, memoryToken))
            return;
        memoryNumber = MemoryOf(*memory);
    }
    if (reader.Peek().kind != TokenKind::EndOfLine)
        return syntaxError(reader.Next());
    // Asked before anything is stored: a refused segment leaves the cleared state. The segment
    // goes in together with its memory, so "constseg(TABLES)" stores TABLES, constant, memory 255.
    if (!SegmentPragmaAccepted(name, word.spelling == "constseg", memoryNumber, nameToken.position)) return;
    state.segment = name;
    state.segmentConstant = word.spelling == "constseg";
    state.memory = memoryNumber;
}

// Handles dataseg and constseg, which differ only in the message and in the fields they set. The
// operand is "default" or an optional memory keyword followed by a segment name.
void SegmentPragma(bool constant, fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    PaPragmaState& state = PaPragmas();
    const std::uint32_t syntax = constant ? PaMessage::ConstsegPragmaSyntax : PaMessage::DatasegPragmaSyntax;
    Token token = reader.Next();
    std::string& segment = constant ? state.constSegment : state.dataSegment;
    std::uint8_t& memoryOut = constant ? state.constSegmentMemory : state.dataSegmentMemory;
    // Only the bare word resets. The string literal "default" is a token of another kind and names
    // a segment of that name.
    if (token.kind == TokenKind::Identifier && token.spelling == "default" &&
        reader.Peek().kind == TokenKind::EndOfLine) {
        segment.clear();
        memoryOut = 255;
        return;
    }
    std::uint8_t memoryNumber = 255;
    if (const fe::AttributeKeyword* memory = KeywordOf(token, fe::AttributeClass::MemoryAttribute)) {
        if (!KeywordAvailable(*memory, token))
            return;
        memoryNumber = MemoryOf(*memory);
        // Moves on to the name; without a memory keyword the first token is the name already.
        token = reader.Next();
    }
    std::string name;
    if (!SegmentName(token, name) || reader.Peek().kind != TokenKind::EndOfLine) {
        Report(syntax, token.kind == TokenKind::EndOfLine ? where : token.position);
        return;
    }
    if (!SegmentNameFits(token, name) || !SegmentPragmaAccepted(name, constant, memoryNumber, token.position)) return;
    segment = name;
    memoryOut = memoryNumber;
}

// Declares a segment as "NAME", then an optional memory keyword, then an optional alignment. The
// name must be a string literal; an identifier is refused.
void Segment(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    const Token nameToken = reader.Next();
    std::string name;
    if (!StringValue(nameToken, name)) {
        Report(PaMessage::ExpectedStringLiteral, nameToken.kind == TokenKind::EndOfLine ? where : nameToken.position);
        return;
    }
    // Collected in a local and added at the very end, so an error in any part declares nothing.
    PaPragmaState::Segment segment;
    segment.name = name;
    Token token = reader.Next();
    if (const fe::AttributeKeyword* memory = KeywordOf(token, fe::AttributeClass::MemoryAttribute)) {
        if (!KeywordAvailable(*memory, token))
            return;
        segment.memory = MemoryOf(*memory);
        token = reader.Next();
    }
    if (token.kind != TokenKind::EndOfLine) {
        std::int64_t alignment = 0;
        bool negative = false;
        // The sign is accepted here only so that a negative alignment can get its own message
        // rather than "not an integer".
        if (IsPunctuator(token, "-")) {
            negative = true;
            token = reader.Next();
        }
        if (!IntegerValue(token, alignment) || reader.Peek().kind != TokenKind::EndOfLine) {
            Report(kNotIntegerConstant, token.kind == TokenKind::EndOfLine ? where : token.position);
            return;
        }
        // -4 is reported as negative, while -0 goes on and is refused as invalid like a plain 0.
        if (negative && alignment != 0) {
            Report(PaMessage::NegativeAlignment, token.position);
            return;
        }
        // A power of two shares no bit with the number below it: 8 & 7 is 0 and passes, 12 & 11 is
        // 8 and fails. Zero needs its own test because 0 & -1 is 0 too.
        if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
            Report(PaMessage::InvalidAlignment, token.position);
            return;
        }
        segment.alignment = static_cast<std::uint64_t>(alignment);
    }
    // Names alone are compared, so declaring a segment twice is an error even with the same memory
    // and alignment.
    for (const PaPragmaState::Segment& declared : PaPragmas().segments) {
        if (declared.name == name) {
            Report(PaMessage::SegmentDeclared, nameToken.position);
            return;
        }
    }
    PaPragmas().segments.push_back(segment);
}

// Reads a list of memory, type and object attributes, intrinsic(n) and [vector] in any order. The
// items are gathered in locals and merged into the shared state only after the whole line has
// parsed, so an error changes nothing.
void Function(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!fe::Config().extendedLanguage) {
        Report(PaMessage::OldPragma, where, nullptr, fe::Severity::Warning);
        return;
    }
    if (!ExpectEquals(reader, where))
        return;
    PaPragmaState& state = PaPragmas();
    std::uint8_t memory = 255;
    std::uint64_t typeAttributes = 0;
    std::uint32_t objectAttributes[4] = {};
    bool vectorGiven = false;
    std::uint64_t vector = 0;
    for (Token token = reader.Next(); token.kind != TokenKind::EndOfLine; token = reader.Next()) {
        if (token.kind == TokenKind::Identifier && token.spelling == "default") {
            state.functionMemory = 255;
            state.functionTypeAttributes = 0;
            std::fill(std::begin(state.functionObjectAttributes), std::end(state.functionObjectAttributes), 0);
            state.functionVectorGiven = false;
            state.functionVector = 0;
            return;
        }
        if (const fe::AttributeKeyword* keyword = KeywordOf(token, fe::AttributeClass::MemoryAttribute)) {
            if (!KeywordAvailable(*keyword, token))
                return;
            // 255 means no memory seen yet, so a second memory keyword is an error even if it
            // repeats the first.
            if (memory != 255) {
                Report(PaMessage::MemoryDuplicated, token.position);
                return;
            }
            memory = MemoryOf(*keyword);
        } else if (const fe::AttributeKeyword* type = KeywordOf(token, fe::AttributeClass::TypeAttribute)) {
            const std::string name(token.spelling);
            // A negative function number marks an attribute that does not apply to functions.
            if (type->functionNumber < 0) {
                Report(PaMessage::TypeAttributeNotAllowed, token.position, name.c_str());
                return;
            }
            // Type attributes live in the upper half of the 64-bit word: function number 3 sets
            // bit 35. The mask keeps the shift within 32 to 63.
            const std::uint64_t bit = std::uint64_t{1} << (32 + (type->functionNumber & 31));
            if (typeAttributes & bit) {
                Report(PaMessage::TypeAttributeRepeated, token.position);
                return;
            }
            // Bit 0x10 of the lower half is set along with the first type attribute and every
            // later one.
            typeAttributes |= bit | 0x10;
        } else if (const fe::AttributeKeyword* object = KeywordOf(token, fe::AttributeClass::ObjectAttribute)) {
            if (object->functionNumber < 0) {
                Report(PaMessage::FunctionPragmaSyntax, token.position);
                return;
            }
            const std::uint32_t bit = std::uint32_t{1} << (object->functionNumber % 32);
            // Four words of 32 bits: function number 37 is bit 5 of word 1. The last remainder
            // keeps the index inside the array.
            std::uint32_t& word = objectAttributes[(object->functionNumber / 32) % 4];
            if (word & bit) {
                Report(PaMessage::ObjectAttributeRepeated, token.position);
                return;
            }
            word |= bit;
        } else if (token.kind == TokenKind::Identifier && token.spelling == "intrinsic") {
            std::int64_t number = 0;
            if (!IsPunctuator(reader.Next(), "(")) {
                Report(PaMessage::FunctionPragmaSyntax, token.position);
                return;
            }
            const Token value = reader.Next();
            if (!IntegerValue(value, number)) {
                Report(kNotIntegerConstant, value.kind == TokenKind::EndOfLine ? where : value.position);
                return;
            }
            const Token close = reader.Next();
            if (!IsPunctuator(close, ")")) {
                Report(kExpectedParen, close.kind == TokenKind::EndOfLine ? where : close.position);
                return;
            }
            // The same bit that an object attribute with function number 0 would set, in the first
            // word.
            objectAttributes[0] |= 1;  // the intrinsic attribute
        } else if (IsPunctuator(token, "[")) {
            std::int64_t number = 0;
            const Token value = reader.Next();
            if (!IntegerValue(value, number)) {
                Report(kNotIntegerConstant, value.kind == TokenKind::EndOfLine ? where : value.position);
                return;
            }
            const Token close = reader.Next();
            if (!IsPunctuator(close, "]")) {
                Report(kExpectedBracket, close.kind == TokenKind::EndOfLine ? where : close.position);
                return;
            }
            // The flag is needed beside the number because vector 0 is a valid choice.
            vectorGiven = true;
            vector = static_cast<std::uint64_t>(number);
        } else {
            Report(PaMessage::FunctionPragmaSyntax, token.position);
            return;
        }
    }
    if (memory != 255)
        state.functionMemory = memory;
    state.functionTypeAttributes |= typeAttributes;
    for (int i = 0; i < 4; ++i)
        state.functionObjectAttributes[i] |= objectAttributes[i];
    if (vectorGiven) {
        state.functionVectorGiven = true;
        state.functionVector = vector;
    }
}

void Bitfields(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    const Token word = reader.Next();
    if (word.kind == TokenKind::Identifier && (word.spelling == "default" || word.spelling == "reversed") &&
        reader.Peek().kind == TokenKind::EndOfLine) {
        PaPragmas().reversedBitfields = word.spelling == "reversed";
        return;
    }
    Report(PaMessage::PragmaSyntax, word.kind == TokenKind::EndOfLine ? where : word.position);
}

void Rtmodel(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    std::string key, value;
    const Token keyToken = reader.Next();
    if (!StringValue(keyToken, key)) {
        Report(PaMessage::ExpectedStringLiteral, keyToken.kind == TokenKind::EndOfLine ? where : keyToken.position);
        return;
    }
    const Token comma = reader.Next();
    // A token that is no comma takes the place of the value, so the message points at it.
    const Token valueToken = IsPunctuator(comma, ",") ? reader.Next() : comma;
    if (!IsPunctuator(comma, ",") || !StringValue(valueToken, value)) {
        Report(PaMessage::ExpectedStringLiteral,
               valueToken.kind == TokenKind::EndOfLine ? where : valueToken.position);
        return;
    }
    // Pairs are appended in source order; a key given twice is kept twice.
    PaPragmas().runtimeModel.emplace_back(key, value);
}

void ProbixSupport(fe::PragmaTokenReader& reader, const fe::Position& where) {
    PaPragmaState& state = PaPragmas();
    if (state.debuggerSupportGiven) {
        Report(PaMessage::MoreThanOnePragma, where);
        return;
    }
    bool io = false;
    if (reader.Peek().kind != TokenKind::EndOfLine) {
        if (!ExpectEquals(reader, where))
            return;
        const Token word = reader.Next();
        if (word.kind != TokenKind::Identifier || (word.spelling != "basic" && word.spelling != "io") ||
            reader.Peek().kind != TokenKind::EndOfLine) {
            Report(PaMessage::PragmaSyntax, word.kind == TokenKind::EndOfLine ? where : word.position);
            return;
        }
        io = word.spelling == "io";
    }
    state.debuggerSupportGiven = state.debuggerSupport = true;
    state.debuggerIo = io;
}

void ModuleName(fe::PragmaTokenReader& reader, const fe::Position& where) {
    PaPragmaState& state = PaPragmas();
    if (state.moduleNameGiven) {
        Report(PaMessage::MoreThanOnePragma, where);
        return;
    }
    if (!ExpectEquals(reader, where))
        return;
    const Token word = reader.Next();
    std::string name;
    if (word.kind == TokenKind::Identifier && word.spelling == "default") {
        // The mode is 0 for default, 1 for library_build and 2 for a name given as a string;
        // moduleName is written for mode 2 only.
        state.moduleNameMode = 0;
    } else if (word.kind == TokenKind::Identifier && word.spelling == "library_build") {
        state.moduleNameMode = 1;
    } else if (StringValue(word, name)) {
        state.moduleNameMode = 2;
        state.moduleName = name;
    } else {
        Report(PaMessage::ExpectedStringLiteral, word.kind == TokenKind::EndOfLine ? where : word.position);
        return;
    }
    state.moduleNameGiven = true;
}

void PublicEqu(fe::PragmaTokenReader& reader, const fe::Position& where) {
    if (!ExpectEquals(reader, where))
        return;
    std::string name;
    const Token nameToken = reader.Next();
    if (!StringValue(nameToken, name)) {
        Report(PaMessage::ExpectedStringLiteral, nameToken.kind == TokenKind::EndOfLine ? where : nameToken.position);
        return;
    }
    const Token comma = reader.Next();
    Token valueToken = IsPunctuator(comma, ",") ? reader.Next() : comma;
    bool negative = false;
    // The sign is a token of its own and has to be taken off before the number is read.
    if (IsPunctuator(valueToken, "-")) {
        negative = true;
        valueToken = reader.Next();
    }
    std::int64_t value = 0;
    // A missing comma is reported with the same message as a bad number, at the token found in its
    // place.
    if (!IsPunctuator(comma, ",") || !IntegerValue(valueToken, value)) {
        Report(kNotIntegerConstant, valueToken.kind == TokenKind::EndOfLine ? where : valueToken.position);
        return;
    }
    // The sign is applied here: "LIMIT", -5 is read as 5 and stored as -5. A repeated name is
    // appended again.
    PaPragmas().publicEquates.emplace_back(name, negative ? -value : value);
}

// "= item item ..." of keywords of one class (memories count as type attributes).
bool KeywordList(fe::PragmaTokenReader& reader, const fe::Position& where, bool objectAttributes,
                 PaPendingPragma& pending) {
    if (!ExpectEquals(reader, where))
        return false;
    for (Token token = reader.Next(); token.kind != TokenKind::EndOfLine; token = reader.Next()) {
        const fe::AttributeKeyword* keyword =
            objectAttributes ? KeywordOf(token, fe::AttributeClass::ObjectAttribute)
                             : KeywordOf(token, fe::AttributeClass::MemoryAttribute);
        if (keyword == nullptr && !objectAttributes)
            keyword = KeywordOf(token, fe::AttributeClass::TypeAttribute);
        if (keyword == nullptr) {
            Report(PaMessage::PragmaSyntax, token.position);
            return false;
        }
        if (!KeywordAvailable(*keyword, token))
            return false;
        // Keeps a pointer to the front end's keyword record, in source order. Repeated keywords
        // are not refused at this point.
        pending.keywords.push_back(keyword);
    }
    // "= " with nothing behind it reaches this test, as the loop ends at once without an error.
    if (pending.keywords.empty()) {
        Report(PaMessage::PragmaSyntax, where);
        return false;
    }
    return true;
}

bool Location(fe::PragmaTokenReader& reader, const fe::Position& where, PaPendingPragma& pending) {
    if (!ExpectEquals(reader, where))
        return false;
    const Token token = reader.Next();
    std::int64_t address = 0;
    // The operand is an address or a segment name in quotes. hasAddress tells them apart, since
    // address 0 is valid: 0x1000 gives address 4096, while "TABLES" leaves 0 and fills the
    // segment.
    pending.hasAddress = IntegerValue(token, address);
    pending.address = static_cast<std::uint64_t>(address);
    if (!pending.hasAddress && (!StringValue(token, pending.segment) || pending.segment.empty())) {
        Report(PaMessage::PragmaSyntax, token.kind == TokenKind::EndOfLine ? where : token.position);
        return false;
    }
    if (reader.Peek().kind != TokenKind::EndOfLine) {
        Report(PaMessage::PragmaSyntax, reader.Next().position);
        return false;
    }
    return true;
}

bool DataAlignment(fe::PragmaTokenReader& reader, const fe::Position& where, PaPendingPragma& pending) {
    if (!ExpectEquals(reader, where))
        return false;
    const Token token = reader.Next();
    std::int64_t alignment = 0;
    // A minus sign is not a number token, so -4 draws Pe661 here and not the message for negative
    // alignments.
    if (!IntegerValue(token, alignment) || reader.Peek().kind != TokenKind::EndOfLine) {
        Report(kNotIntegerConstant, token.kind == TokenKind::EndOfLine ? where : token.position);
        return false;
    }
    // Passes 1, 2, 4, 8 and so on. The test against zero comes first and also stops huge constants
    // that IntegerValue turned negative.
    if (alignment <= 0 || (alignment & (alignment - 1)) != 0) {
        Report(PaMessage::InvalidAlignment, token.position);
        return false;
    }
    pending.alignment = static_cast<std::uint64_t>(alignment);
    return true;
}

// Reads one or more integers separated by commas and keeps them in source order. On an error the
// numbers read so far stay in the pending record, which the caller must not use after false.
bool Vector(fe::PragmaTokenReader& reader, const fe::Position& where, PaPendingPragma& pending) {
    if (!ExpectEquals(reader, where))
        return false;
    for (;;) {
        const Token token = reader.Next();
        std::int64_t vector = 0;
        if (!IntegerValue(token, vector)) {
            Report(kNotIntegerConstant, token.kind == TokenKind::EndOfLine ? where : token.position);
            return false;
        }
        pending.vectors.push_back(static_cast<std::uint64_t>(vector));
        const Token next = reader.Next();
        if (next.kind == TokenKind::EndOfLine)
            return true;
        if (!IsPunctuator(next, ",")) {
            Report(PaMessage::PragmaSyntax, next.position);
            return false;
        }
    }
}

// Takes exactly one identifier. Only its spelling is stored, so whether it names a function or
// variable is not checked here.
bool Required(fe::PragmaTokenReader& reader, const fe::Position& where, PaPendingPragma& pending) {
    if (!ExpectEquals(reader, where))
        return false;
    const Token token = reader.Next();
    if (token.kind != TokenKind::Identifier || reader.Peek().kind != TokenKind::EndOfLine) {
        Report(kExpectedIdentifier, token.kind == TokenKind::EndOfLine ? where : token.position);
        return false;
    }
    pending.symbol.assign(token.spelling);
    return true;
}

bool Inline(fe::PragmaTokenReader& reader, const fe::Position& where, PaPendingPragma& pending) {
    if (reader.Peek().kind == TokenKind::EndOfLine)
        return true;
    if (!ExpectEquals(reader, where))
        return false;
    const Token token = reader.Next();
    if (token.kind != TokenKind::Identifier || token.spelling != "forced" ||
        reader.Peek().kind != TokenKind::EndOfLine) {
        Report(PaMessage::PragmaSyntax, token.kind == TokenKind::EndOfLine ? where : token.position);
        return false;
    }
    pending.forced = true;
    return true;
}

}  // namespace

bool PaParseDeclarationPragma(PragmaKind kind, fe::PragmaTokenReader& reader, fe::Position position,
                              PaPendingPragma& pending) {
    pending = PaPendingPragma();
    pending.kind = kind;
    switch (kind) {
    case PragmaKind::TypeAttribute:
        return KeywordList(reader, position, false, pending);
    case PragmaKind::ObjectAttribute:
        return KeywordList(reader, position, true, pending);
    case PragmaKind::Location:
        return Location(reader, position, pending);
    case PragmaKind::DataAlignment:
        return DataAlignment(reader, position, pending);
    case PragmaKind::Vector:
        return Vector(reader, position, pending);
    case PragmaKind::Required:
        return Required(reader, position, pending);
    case PragmaKind::Inline:
        return Inline(reader, position, pending);
    // Kinds without a parser, optimize for one, answer false without a message; the caller cannot
    // tell this from a reported error.
    default:
        return false;
    }
}

PaPragmaState& PaPragmas() {
    static PaPragmaState state;
    return state;
}

void PaHandlePragma(PragmaKind kind, fe::PragmaTokenReader& reader, fe::Position position) {
    switch (kind) {
    case PragmaKind::Function:
        return Function(reader, position);
    case PragmaKind::Memory:
        return Memory(reader, position);
    case PragmaKind::Language:
        return Language(reader, position);
    // These are recognized only to be reported as old; their operands are not read.
    case PragmaKind::Warnings:
    case PragmaKind::Codeseg:
    case PragmaKind::Baseaddr:
    case PragmaKind::Alignment:
        return Report(PaMessage::OldPragma, position, nullptr, fe::Severity::Warning);
    case PragmaKind::DiagSuppress:
    case PragmaKind::DiagRemark:
    case PragmaKind::DiagWarning:
    case PragmaKind::DiagError:
    case PragmaKind::DiagDefault:
        return Diagnostics(kind, reader, position);
    case PragmaKind::Bitfields:
        return Bitfields(reader, position);
    case PragmaKind::Dataseg:
        return SegmentPragma(false, reader, position);
    case PragmaKind::Constseg:
        return SegmentPragma(true, reader, position);
    case PragmaKind::Segment:
        return Segment(reader, position);
    case PragmaKind::Message:
        return Message(reader, position);
    case PragmaKind::Rtmodel:
        return Rtmodel(reader, position);
    case PragmaKind::ProbixSupport:
        return ProbixSupport(reader, position);
    case PragmaKind::ModuleName:
        return ModuleName(reader, position);
    case PragmaKind::PublicEqu:
        return PublicEqu(reader, position);
    default:
        return;
    }
}

void PaRegisterPragmas() {
    for (const Kind& kind : kKinds) {
        fe::PragmaRegistration registration;
        registration.number = static_cast<std::uint8_t>(kind.kind);
        registration.name = kind.name;
        registration.category = kind.category;
        // Kinds of other categories are registered without a handler, so their parsing is not
        // reached through PaHandlePragma.
        if (kind.category == PragmaCategory::Preprocessing || kind.category == PragmaCategory::Handled ||
            kind.category == PragmaCategory::Message) {
            // Copied into the handler, which is called long after this loop has ended.
            const PragmaKind which = kind.kind;
            registration.handler = [which](fe::PragmaTokenReader& reader, fe::Position position) {
                PaHandlePragma(which, reader, position);
            };
        }
        fe::RegisterPragma(std::move(registration));
    }
}

bool PaRegisterObjectPragma(const std::string& name, bool forC) {
    // A name the system handles itself (the target names "rtmodel") keeps the system's handler.
    if (!forC || fe::FindPragma(name) != nullptr)
        return true;
    fe::PragmaRegistration registration;
    registration.number = nextObjectPragma;
    registration.name = name;
    registration.category = PragmaCategory::NextDeclaration;
    if (!fe::RegisterPragma(std::move(registration)))
        return false;
    ObjectPragmaNames().emplace(nextObjectPragma, name);
    // Stops at 255, as the 8-bit number would otherwise wrap to 0 and run into the system's kinds.
    if (nextObjectPragma < 255)
        ++nextObjectPragma;
    return true;
}

std::string PaPragmaKindName(std::uint8_t kind) {
    for (const Kind& known : kKinds) {
        if (static_cast<std::uint8_t>(known.kind) == kind)
            return known.name;
    }
    const auto first = static_cast<std::uint8_t>(PragmaKind::Target0);
    // The digit is the distance from the first target kind, so a kind 3 above it is "target3".
    if (kind >= first && kind <= static_cast<std::uint8_t>(PragmaKind::Target9))
        return "target" + std::to_string(kind - first);
    const auto found = ObjectPragmaNames().find(kind);
    return found != ObjectPragmaNames().end() ? found->second : "none";
}
