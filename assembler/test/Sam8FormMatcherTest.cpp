#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/Sam8FormMatcher.h"

// The choice of an instruction's form from the instruction table, and the table of answers kept
// for the shapes met before.

namespace quilla {
namespace {

class FakeHost : public Sam8FormMatcher::Host {
public:
    [[noreturn]] void ReportInternalError(const char* function, const char* diagnostic, long, long) override {
        throw std::runtime_error(std::string(function) + ": " + diagnostic);
    }
};

const Mnemonic* Named(const char* name) {
    for (const Mnemonic& m : Mnemonics())
        if (std::strcmp(m.name, name) == 0) return &m;
    return nullptr;
}

Stmt Shape(std::vector<int> kinds) {
    Stmt s;
    s.nops = static_cast<int>(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) s.ops[i].kind = kinds[i];
    return s;
}

TEST(Sam8FormMatcher, ChoosesTheFirstFormTheOperandsFit) {
    FakeHost host;
    Sam8FormMatcher matcher(host);
    struct Case {
        const char* mnemonic;
        std::vector<int> kinds;
        bool fullSet;
        int opcode;  // -1: no form
        int bytes;
    };
    const Case cases[] = {
        {"ADD", {EA_R, EA_R}, true, 0x02, 2},
        {"ADD", {EA_R, EA_IMM}, true, 0x06, 3},
        {"ADD", {EA_REG, EA_IMM}, true, 0x06, 3},
        {"ADD", {EA_REG8, EA_R}, true, 0x04, 3},  // T: address where a register address is taken
        {"ADD", {EA_R}, true, -1, 0},
        {"ADD", {EA_IMM, EA_R}, true, -1, 0},
        {"CALL", {EA_DA16}, true, 0xF6, 3},
        {"CALL", {EA_IRR}, true, 0xF4, 2},
        {"CALL", {EA_IMM}, true, 0xD4, 2},
        {"CALL", {EA_IMM}, false, -1, 0},  // a form of the full set only
        {"CALL", {EA_IRR}, false, 0xF4, 2},
    };
    for (const Case& c : cases) {
        const Mnemonic* m = Named(c.mnemonic);
        ASSERT_NE(m, nullptr) << c.mnemonic;
        const Stmt s = Shape(c.kinds);
        const Form* f = matcher.Find(m, s, c.fullSet);
        const std::string what = std::string(c.mnemonic) + " with " + std::to_string(c.kinds.size()) + " operands";
        if (c.opcode < 0) {
            EXPECT_EQ(f, nullptr) << what;
            continue;
        }
        ASSERT_NE(f, nullptr) << what;
        EXPECT_EQ(f->opcode, c.opcode) << what;
        EXPECT_EQ(f->bytes, c.bytes) << what;
    }
}

// Every shape the table has, asked of one matcher after many others (so that the shapes share the
// slots of its table of answers) and of a fresh one, gives the same form, under either set.
TEST(Sam8FormMatcher, KeptAnswersAreTheAnswers) {
    FakeHost host;
    Sam8FormMatcher warm(host);
    std::vector<Stmt> shapes;
    std::vector<const Mnemonic*> mnemonics;
    for (const Mnemonic& m : Mnemonics())
        for (const Form& f : FormsOf(m.table)) {
            std::vector<int> kinds;
            for (int i = 0; i < f.nops; ++i) kinds.push_back(f.ea[i] & 0xFF ? f.ea[i] & 0xFF : f.ea[i] & 0xFF00);
            shapes.push_back(Shape(kinds));
            mnemonics.push_back(&m);
        }
    ASSERT_GT(shapes.size(), 200u);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < shapes.size(); ++i)
            for (bool full : {true, false}) {
                Sam8FormMatcher fresh(host);
                const Form* expected = fresh.Find(mnemonics[i], shapes[i], full);
                EXPECT_EQ(warm.Find(mnemonics[i], shapes[i], full), expected) << mnemonics[i]->name << " shape " << i;
                if (full) {
                    EXPECT_NE(expected, nullptr) << mnemonics[i]->name << " shape " << i;  // its own form fits
                }
            }
}

}  // namespace
}  // namespace quilla
