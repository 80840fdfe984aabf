// Turns the grammar file into the C++ source of the matcher tables. Run by the build; the
// same grammar gives the same bytes on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "core/compiler_core/src/target/grammar/GrammarFile.h"
#include "core/compiler_core/src/target/grammar/GrammarTableBuilder.h"
#include "core/compiler_core/src/target/grammar/RegalNotation.h"

namespace {

using namespace sam8grammar;

std::string CopyActionFunction(const std::string& name) {
    std::string out = "TaCopy";
    bool upper = true;
    for (char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

template <class T>
void WriteArray(std::ostream& out, const char* type, const std::string& name, const std::vector<T>& values,
                bool isConst = true) {
    out << (isConst ? "const " : "") << type << " " << name << "[" << std::max<std::size_t>(values.size(), 1)
        << "] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        out << " " << static_cast<long long>(values[i]) << ",";
    }
    if (values.empty()) out << " 0";
    out << "\n};\n";
}

bool Write(std::ostream& out, const GrammarFile& g, const BuiltTables& t, std::string& error) {
    out << "// Generated from the grammar file by the grammar generator; do not edit.\n"
           "#include \"core/compiler_core/src/target/grammar/Sam8GrammarTables.h\"\n"
           "#include \"core/compiler_core/src/target/grammar/Sam8RegalSupport.h\"\n\n"
           "namespace {\n\n";
    // One function per distinct register-allocation action, in the order first used.
    std::map<std::string, std::string> regalFunction;
    for (int r = 0; r < g.ruleCount; ++r) {
        const std::string& notation = g.regalNotation[r];
        if (notation.empty() || regalFunction.count(notation)) continue;
        std::string body;
        if (!TranslateRegalAction(notation, body, error)) return false;
        const std::string name = "Regal" + std::to_string(regalFunction.size());
        regalFunction[notation] = name;
        out << "// " << notation << "\nvoid " << name << "(CgDerivation* below, CgDerivation* result) {\n"
            << body << "}\n\n";
    }
    for (int term = 0; term < g.terminalCount; ++term) {
        const auto& tr = t.transitions[term];
        const std::string p = "t" + std::to_string(term);
        if (!tr.leftClass.empty()) WriteArray(out, "std::int16_t", p + "Left", tr.leftClass);
        if (!tr.rightClass.empty()) WriteArray(out, "std::int16_t", p + "Right", tr.rightClass);
        WriteArray(out, "std::int16_t", p + "Next", tr.nextState);
    }
    WriteArray(out, "std::int16_t", "rowOfState", t.rowOfState);
    WriteArray(out, "std::int16_t", "itemOf", t.itemOf);
    out << "\n}  // namespace\n\n";

    out << "const TaTransition kSam8Transitions[" << g.terminalCount << "] = {\n";
    for (int term = 0; term < g.terminalCount; ++term) {
        const auto& tr = t.transitions[term];
        const std::string p = "t" + std::to_string(term);
        out << "    {" << tr.leftClassCount << ", " << (tr.leftClass.empty() ? "nullptr" : p + "Left") << ", "
            << (tr.rightClass.empty() ? "nullptr" : p + "Right") << ", " << p << "Next},\n";
    }
    out << "};\n\n";
    out << "const TaGoalTable kSam8GoalTable = {" << g.goalCount << ", rowOfState, nullptr, itemOf};\n\n";
    out << "const TaItem kSam8Items[" << t.items.size() << "] = {";
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        if (i % 8 == 0) out << "\n   ";
        out << " {" << t.items[i].first << ", " << t.items[i].second << "},";
    }
    out << "\n};\n\n";
    out << "const std::int32_t kSam8StateCount = " << t.stateCount << ";\n";
    out << "const std::int32_t kSam8PatternCount = " << t.patternCount << ";\n";
    out << "const std::int32_t kSam8ItemCount = " << t.items.size() << ";\n";
    out << "const std::int32_t kSam8TerminalCount = " << g.terminalCount << ";\n";
    out << "const std::int32_t kSam8RuleCount = " << g.ruleCount << ";\n";
    out << "const std::int32_t kSam8FirstRegvarTerminal = " << g.regvarClasses.begin()->first << ";\n";
    out << "const std::int32_t kSam8LastRegvarTerminal = " << g.regvarClasses.rbegin()->first << ";\n\n";

    std::vector<int> regvar;
    for (const auto& [term, cls] : g.regvarClasses) regvar.push_back(cls);
    WriteArray(out, "std::int16_t", "kSam8RegvarClasses", regvar);
    // Evaluation order of every terminal, the register-variable leaves included: the code
    // generator checks a terminal against the terminal count before it reads this table.
    std::vector<int> order;
    for (int term = 0; term < g.terminalCount; ++term)
        order.push_back(g.arity[term] == 0 ? 0 : g.rightFirst[term] ? 1 : 2);
    WriteArray(out, "std::uint8_t", "kSam8EvaluationOrder", order);
    std::vector<int> bytes;
    for (const RuleCost& c : g.cost) bytes.push_back(c.bytes);
    WriteArray(out, "std::int32_t", "kSam8RuleBytes", bytes);

    // Actions by name. A rule whose routine is not named yet has none in the table.
    for (int r = 0; r < g.ruleCount; ++r) {
        if (!g.regalName[r].empty()) out << "void " << g.regalName[r] << "(CgDerivation*, CgDerivation*);\n";
        if (!g.codegenName[r].empty()) out << "void " << g.codegenName[r] << "(CgDerivation*, CgDerivation*);\n";
    }
    auto actions = [&](const char* name, auto pick) {
        out << "\nconst TaAction " << name << "[" << g.ruleCount << "] = {";
        for (int r = 0; r < g.ruleCount; ++r) {
            if (r % 4 == 0) out << "\n   ";
            const std::string f = pick(r);
            out << " " << (f.empty() ? "nullptr" : f) << ",";
        }
        out << "\n};\n";
    };
    actions("kSam8RegalActions", [&](int r) {
        return g.regalNotation[r].empty() ? g.regalName[r] : regalFunction[g.regalNotation[r]];
    });
    actions("kSam8CodegenActions", [&](int r) { return g.emptyCodegen[r] ? std::string("TaEmptyAction") : g.codegenName[r]; });
    actions("kSam8CopyActions",
            [&](int r) { return g.copyAction[r].empty() ? std::string() : CopyActionFunction(g.copyAction[r]); });
    return true;
}

void WriteNames(std::ostream& out, const GrammarFile& g) {
    out << "// Generated from the grammar file by the grammar generator; do not edit.\n"
           "#pragma once\n"
           "#include <cstdint>\n\n"
           "// The grammar's terminals by the names the grammar file gives them: the numbers the target's\n"
           "// interface answers for tree nodes.\n"
           "namespace sam8terminal {\n\n"
           "enum : std::int32_t {\n";
    for (const auto& [terminal, name] : g.terminalNames) out << "    k" << name << " = " << terminal << ",\n";
    out << "};\n\n}  // namespace sam8terminal\n";
}

// Writes TEXT to PATH through a temporary file beside it and a rename, so that an interrupted
// build leaves no half file.
bool WriteFile(const std::filesystem::path& target, const std::string& text) {
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << temporary.string() << ": cannot write\n";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::cerr << target.string() << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: sam8_grammar_gen GRAMMAR OUTPUT.cpp NAMES.h\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    GrammarFile grammar;
    std::string error;
    if (!grammar.Read(in, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    if (grammar.regvarClasses.empty()) {
        std::cerr << argv[1] << ": no register-variable terminal\n";
        return 1;
    }
    BuiltTables tables;
    if (!BuildTables(grammar, tables, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::ostringstream text;
    if (!Write(text, grammar, tables, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::ostringstream names;
    WriteNames(names, grammar);
    return WriteFile(argv[2], text.str()) && WriteFile(argv[3], names.str()) ? 0 : 1;
}
