#include <gtest/gtest.h>

#include <string>

#include "assembler/AsmEngine.h"

// The engine's own consistency checks: a state the passes should never produce stops the run
// with an internal error (exit code 3) instead of writing a wrong object quietly.

namespace quilla {
namespace {

// Runs `body` on a fresh engine and returns the console text of the internal error it must end
// with.
template <typename Body>
std::string InternalErrorOf(Body body) {
    AsmEngine a;
    std::string console;
    a.Io().console = [&](const std::string& t) { console += t; };
    try {
        body(a);
        ADD_FAILURE() << "no internal error";
    } catch (const AsmExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_NE(console.find("I N T E R N A L   E R R O R"), std::string::npos) << console;
    return console;
}

// The operand count each encoder checks is the one every form that names it has.
TEST(AsmInternalChecks, EncoderOperandCountsMatchTheForms) {
    int forms = 0;
    for (int t = 0; t < FT_COUNT; ++t)
        for (const Form& f : FormsOf(t)) {
            if (f.encoder >= ENC_COUNT) continue;
            EXPECT_EQ(f.nops, EncoderOperandCount(f.encoder)) << "table " << t << " opcode " << int(f.opcode);
            ++forms;
        }
    EXPECT_GT(forms, 100);
    EXPECT_EQ(EncoderOperandCount(ENC_opc8), 0);
    EXPECT_EQ(EncoderOperandCount(ENC_opc8_rs4rd4_pcr8), 3);
    EXPECT_EQ(EncoderOperandCount(ENC_COUNT), -1);
}

TEST(AsmInternalChecks, EncoderRefusesAStatementItWasNotMadeFor) {
    const Mnemonic* ld = MnemonicByIndex(59);
    ASSERT_NE(ld, nullptr);
    ASSERT_STREQ(ld->name, "LD");
    const Form* ldForm = &FormsOf(FT_LD)[0];
    const Form* jrForm = &FormsOf(FT_JR)[0];

    // A form of LD with one operand too few.
    std::string text = InternalErrorOf([&](AsmEngine& a) {
        Stmt s;
        s.mnemonic = ld;
        s.form = ldForm;
        s.nops = ldForm->nops - 1;
        s.line = 7;
        a.Encoder().Encode(&s);
    });
    EXPECT_NE(text.find("Diagnostic: Expected " + std::to_string(ldForm->nops) + " operands"), std::string::npos)
        << text;

    // A form of another instruction's table.
    text = InternalErrorOf([&](AsmEngine& a) {
        Stmt s;
        s.mnemonic = ld;
        s.form = jrForm;
        s.nops = jrForm->nops;
        a.Encoder().Encode(&s);
    });
    EXPECT_NE(text.find("Diagnostic: Unexpected instruction"), std::string::npos) << text;
}

// An operand still unsolved when the code is written: zeros in its place would be a wrong
// object that no one is told about.
TEST(AsmInternalChecks, UnsolvedOperandOfAStatementNotInError) {
    std::string text = InternalErrorOf([](AsmEngine& a) {
        Stmt s;
        a.Encoder().UnsolvedOperand(&s, 1);
    });
    EXPECT_NE(text.find("In function: A23:gen_asm_code\nDiagnostic: Expr.not solved"), std::string::npos) << text;

    // A statement already in error keeps its byte count (it is encoded only for the test option).
    AsmEngine a;
    Stmt s;
    s.error = true;
    std::vector<uint8_t> out;
    a.Object().BeginRecord(&out);
    a.Encoder().UnsolvedOperand(&s, 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{54, 0, 54, 0}));
}

// A list-file diagnostic belongs to a statement; outside a module there is none to take it.
TEST(AsmInternalChecks, ListDiagnosticWithoutAStatement) {
    std::string text = InternalErrorOf([](AsmEngine& a) { a.ListAttach("\"x.msa\",1  Error[0]: Invalid syntax"); });
    EXPECT_NE(text.find("In function: error_to_AVM_A01\nDiagnostic: last_avm == NULL"), std::string::npos) << text;
}

}  // namespace
}  // namespace quilla
