#pragma once
#include <cstdint>
#include <string>

#include "assembler/AsmExprSolver.h"
#include "assembler/AsmObjectWriter.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// Encodes SAM8 instructions into the object writer's records: opcode, register and bit fields,
// and every operand value, range-checked now when it is known and handed to the linker with the
// same check when it is not. It needs a statement with its mnemonic, form and operands (their
// expressions solved as far as they go) and its place, nothing of the source text: a code
// generator encodes through it as the assembler does.
class Sam8Encoder {
public:
    class Host {
    public:
        virtual const Segment& SegmentPart(int seg) const = 0;  // the segment part a statement is in
        virtual void StatementError(Stmt* s, int number, const std::string& name) = 0;
        virtual void EncoderWarning(Stmt* s, int number) = 0;
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    Sam8Encoder(Host& host, AsmExprSolver& solver, AsmObjectWriter& writer)
        : host_(host), solver_(solver), writer_(writer) {}
    Sam8Encoder(const Sam8Encoder&) = delete;
    Sam8Encoder& operator=(const Sam8Encoder&) = delete;

    // The statement's bytes and linker records, into the writer's current record.
    void Encode(Stmt* s);
    // An operand value of a size code SC_* (with the bits its field shares), and a relative
    // branch target.
    void GenerateExpr(Stmt* s, Expr* e, int code, int bits = 0);
    void GeneratePcExpr(Stmt* s, Expr* e);
    // An operand the passes left unsolved: an internal error unless the statement is in error.
    void UnsolvedOperand(Stmt* s, int bytes);

    // For the routines of the instruction forms.
    AsmObjectWriter& Writer() { return writer_; }
    void Error(Stmt* s, int number) { host_.StatementError(s, number, std::string()); }
    [[noreturn]] void Fail(const char* function, const char* diagnostic, long p0 = 0, long p1 = 0);

private:
    // Reduces the value on the linker's stack to its low 16 bits (an SFR's register address).
    void PushLow16();

    Host& host_;
    AsmExprSolver& solver_;
    AsmObjectWriter& writer_;
};

}  // namespace quilla
