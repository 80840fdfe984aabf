#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The seam between the assembler engine and its call-frame-information directives.
//
// The CFI directive language (assembler/cfi/) sees the assembler only through one AcfiAfe
// object: it reads tokens of the current line, reports its problems (always as error 103,
// "CFI directive error, ..."), asks about segments and labels, and hands finished call-frame
// information to the object output. The engine implements AcfiAfe; nothing of the engine's
// own types crosses this header.
//
// Entry points that assembler/cfi must provide (declared at the end of this header):
//   AcfiParseDirective(AcfiAfe&)   the CFI directive: called for every source line whose
//                                  operation is "CFI", after a label in front of it was defined;
//                                  the token after "CFI" is the current token. Returns 1 when
//                                  the line was accepted, 0 otherwise.
//   AcfiModuleStart(AcfiAfe&)      called when a module starts (pass 1 begins).
//   AcfiModuleEnd(AcfiAfe&)        called once the module's statements are read and laid out,
//                                  before its object records are built: the place to check
//                                  for unfinished blocks (report through ReportText).
//   AcfiRunEnd()                   called once after the last module.
//   AcfiRunAbandon()               called when the engine goes away, also after a run that
//                                  ended early (a fatal error): drops what the run left
//                                  without reporting, so that no state outlives its engine.
// The engine links assembler/cfi when that folder has a CMakeLists.txt that defines the
// static library target `asm_cfi`; without it the CFI directive reports error 103.
//
// Hand-over of call-frame data: a directive that needs the code position of its line calls
// RequestPositionCallback; the engine makes the statement one of output made by the back end
// and, while the module's object records are built (statements in source order), calls the
// callback with the statement's segment number (as written in object records) and offset.
// From inside such a callback the CFI code may call InsertBackTrace for that statement; the
// bytes are written as a record of their own right after the statement's record.
// The back-trace collection (BackTraceCollection of ToolUtil/debuginfo) and the marking of a
// call-frame information as a picker or with conditional entries stay on the CFI side: the
// CFI side does them before it calls InsertBackTrace, and passes the writing step as `write`.

// A statement record of the engine, opaque to the CFI code.
struct AcfiStatement;

class AcfiAfe {
public:
    // Callback of a statement made by the back end: segment number as written in the object
    // records (segment table index minus 2; -2 for none) and the offset of the statement.
    using PositionCallback = std::function<void(int32_t segment, uint32_t offset)>;
    // Writes the call-frame information of one function (index, or -1) into `bytes`.
    using WriteBackTrace = std::function<void(int32_t functionIndex, std::vector<uint8_t>& bytes)>;

    virtual ~AcfiAfe() = default;

    // Diagnostics. ReportText reports error 103 with the text and skips the rest of the line.
    virtual void ReportMessage(const std::optional<std::string>& text) = 0;
    virtual void ReportText(const std::string& text) = 0;

    // Output.
    virtual void RequestPositionCallback(PositionCallback callback) = 0;
    virtual void InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                                 const std::optional<std::string>& functionName) = 0;
    virtual AcfiStatement* CurrentStatement() = 0;

    // Segment and symbol queries.
    virtual bool SegmentTypeOf(const std::string& name, int32_t& type) = 0;
    virtual bool LocalLabelPosition(const std::string& name, int32_t& segment, uint32_t& offset) = 0;
    virtual std::optional<std::string> CurrentSegmentName() = 0;
    virtual int32_t SegmentCount() = 0;
    virtual int32_t ModuleCount() = 0;

    // Tokens of the current line. The Is* tests and TokenAs* look at the current token after
    // SkipBlanks and consume nothing; NextToken steps to the next token.
    virtual void NextToken() = 0;
    virtual void SkipBlanks() = 0;
    virtual std::optional<std::string> TokenAsName() = 0;
    virtual std::optional<std::string> FunctionLabelName() = 0;
    virtual bool SegmentKindKeyword(int32_t& value) = 0;
    virtual bool IsComma() = 0;
    virtual bool IsOpenParen() = 0;
    virtual bool IsCloseParen() = 0;
    virtual bool IsPlus() = 0;
    virtual bool IsMinus() = 0;
    virtual bool TokenAsNumber(int32_t& value) = 0;
    virtual void SkipLine() = 0;
    virtual bool EndOfDirective() = 0;
    virtual bool TakeColon() = 0;
    // An absolute expression starting at the current token; false (and the line skipped) on error.
    virtual bool Expression(int32_t& value) = 0;
    // As Expression, but ends at a ")" without an opening partner, which becomes the current token.
    virtual bool ExpressionBeforeParen(int32_t& value) = 0;
};

// Provided by assembler/cfi (see above).
int AcfiParseDirective(AcfiAfe& afe);
void AcfiModuleStart(AcfiAfe& afe);
void AcfiModuleEnd(AcfiAfe& afe);
void AcfiRunEnd();
void AcfiRunAbandon();
