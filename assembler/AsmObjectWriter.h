#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "assembler/AsmExprSolver.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// What a module's object records are made from: its statements in their segment parts (laid out
// already, every expression solved as far as the assembler can) and what the module header
// names. A code generator fills it as the text front end does.
struct AsmObjectModule {
    struct SourceFile {
        int index;
        std::string name;
        std::array<int, 6> date;  // year, month, day, hour, minute, second as the file registry has them
    };
    bool program = true;  // a program module (else a library module)
    std::string name;
    int processor = 0;   // the processor option the module was made for
    std::tm date{};      // the assembly's date
    int targetId = 0;
    std::vector<std::pair<std::string, std::string>> runtimeModel;
    std::vector<SourceFile> sourceFiles;  // debug records: the files the statements came from
    std::vector<std::pair<std::string, std::string>> textMacros;  // debug records: name and text
    const std::vector<Segment>* segments = nullptr;  // 0 the externals, 1 the absolute part, then the user's
    Expr* entry = nullptr;  // the start address, or null
};

// Writes a Tavro relocatable module: the header records, one record run per statement (the
// instruction encoder writes its statements' bytes through the record calls below), the
// segment records, the end record and the checksum. It learns nothing of the source text;
// what it cannot decide alone it asks of Host.
class AsmObjectWriter {
public:
    class Host {
    public:
        virtual void EncodeInstruction(Stmt* s) = 0;  // through this writer's record calls
        virtual void EnterStatement(Stmt* s) = 0;     // the statement whose records are made now
        virtual void StatementError(Stmt* s, int number, const std::string& name) = 0;
        virtual void StatementWarning(Stmt* s, int number, long argument) = 0;
        virtual void ModuleError(int number) = 0;
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    struct Settings {
        bool debugOutput = false;          // source positions, files and local symbols for the debugger
        bool encodeErroneous = false;      // statements in error are encoded as far as they go
        bool includeUnrefExterns = false;  // externals nothing refers to get records too
        // The compiler's lines: the operands whose range the compiler has checked already (16-bit
        // and 8-bit displacements, index offsets) get no range check for the linker.
        bool compilerLines = false;
        // Index values (segment and external numbers) as variable-length numbers: 7-bit groups,
        // low group first, bit 7 set in all but the last. Else two bytes, high byte first.
        bool variableLengthIndex = false;
    };

    AsmObjectWriter(Host& host, AsmExprSolver& solver) : host_(host), solver_(solver) {}
    AsmObjectWriter(const AsmObjectWriter&) = delete;
    AsmObjectWriter& operator=(const AsmObjectWriter&) = delete;

    // The bytes of the module, checksum included.
    std::vector<uint8_t> WriteModule(const AsmObjectModule& module, const Settings& settings);
    uint32_t CodeBytes() const { return codeCounter_; }  // of the module written last
    uint16_t Checksum() const { return checksum_; }       // of the module written last

    // The records of one line's statements (a compiler's line), laid out in their segment parts
    // already; the code counter starts at the line's location.
    void LineRecords(const std::vector<Stmt*>& stmts, const std::vector<Segment>& segments, uint32_t location,
                     const Settings& settings);

    // The records of the calls below go to out (a statement's record) from here on.
    void BeginRecord(std::vector<uint8_t>* out) { out_ = out; }
    // The record of the statement being made.
    // An index value in the form the settings choose; one that does not fit two bytes is an
    // object-format limit, never a truncated number.
    void PutIndex(std::vector<uint8_t>& o, uint32_t v) const;
    void Emit(uint8_t b) { out_->push_back(b); }
    void Emit16(uint32_t v) { Emit(uint8_t(v >> 8)); Emit(uint8_t(v)); }
    void Emit32(uint32_t v) { Emit16(v >> 16); Emit16(v & 0xFFFF); }
    void CodeByte(uint8_t b) { Emit(tavro::t_abs_8); Emit(b); codeCounter_ += 1; }
    void CodeWord(uint16_t w) { Emit(tavro::t_abs_16); Emit16(w); codeCounter_ += 2; }
    void CodeTriple(uint32_t v) {
        Emit(tavro::t_abs_24);
        Emit(static_cast<uint8_t>(v >> 16));
        Emit(static_cast<uint8_t>(v >> 8));
        Emit(static_cast<uint8_t>(v));
        Emit(0);
        codeCounter_ += 3;
    }
    void CodeLong(uint32_t v) { Emit(tavro::t_abs_32); Emit32(v); codeCounter_ += 4; }
    void CountCode(uint32_t bytes) { codeCounter_ += bytes; }  // bytes a linker record places
    uint32_t CodeCounter() const { return codeCounter_; }
    // A value the linker computes: the expression's elements pushed on its stack.
    void DumpExpression(const Expr* e, Stmt* s);
    // The linker's range check, message and store of a value on its stack (a size code SC_*).
    void PopUnsolved(Stmt* s, int code, int bits);
    // The text of a linker check on the statement, as a short string (length byte first).
    void PutCheckText(Stmt* s, int message);

private:
    void NumberSymbols();
    void ModuleHeader(std::vector<uint8_t>& m);
    void SegmentRecords(std::vector<uint8_t>& m);
    void ModuleEnd(std::vector<uint8_t>& m);
    void GenStatement(Stmt* s);
    void GenRecords(Stmt* s);
    void DataRecords(Stmt* s);
    void FillRecords(Stmt* s, const Segment& seg);
    void LimitRecords(Stmt* s);
    void FunctionCalls(Stmt* s);
    void Location(Stmt* s, const Segment& seg, uint32_t addr);
    void SourcePosition(Stmt* s);
    void SymbolRecords(Stmt* s);
    int FunctionNumber(Stmt* s, Label* l);
    void FrameList(const std::vector<StmtFrame>& frames);
    void DumpElems(std::vector<uint8_t>& o, const Expr* e, Stmt* s, int depth);
    [[noreturn]] void Fail(const char* function, const char* diagnostic, long p0 = 0, long p1 = 0);

    Host& host_;
    AsmExprSolver& solver_;
    Settings settings_;
    const AsmObjectModule* module_ = nullptr;
    std::vector<uint8_t>* out_ = nullptr;
    std::vector<uint8_t> scratch_;  // the records of the statement being written
    uint32_t codeCounter_ = 0;
    uint16_t checksum_ = 0;
    std::vector<Label*> numberedSymbols_;
    int externCount_ = 0;
    int functionCount_ = 0;
    int lastSourceFile_ = -1;
};

}  // namespace quilla
