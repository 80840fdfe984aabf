/*
 * Turns the text of a grammar into the tables held by a GrammarFile: productions, chains, and
 * per-terminal, per-nonterminal and per-rule attributes. Read first collects the four counts and
 * sets the other lines aside, then makes two passes over those: one for operand counts, one for
 * the rest. This lets lines stand in any order in the input, although each check needs the counts
 * and the arity. Checks that combine several attributes of a rule follow once the lines are
 * processed, and ApplyCostModel runs last because it needs the finished productions, chains,
 * widths and effects.
 */
#include "core/compiler_core/src/target/grammar/GrammarFile.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace sam8grammar {

namespace {

// Narrows a half-open range from both ends, so text made only of blanks ends with begin == end and
// gives an empty string. The casts to unsigned char are needed because std::isspace is undefined
// for negative char values.
std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// "1 4-8, 12" -> 1 4 5 6 7 8 12; false on anything else.
bool ParseList(const std::string& text, std::vector<int>& out) {
    // Commas become blanks, so both separators work and may be mixed. Blanks inside a range are
    // not accepted: "4 - 8" splits into three words, and "-" does not match. Empty text succeeds
    // and adds nothing. On failure, out may already hold the numbers that came before the bad
    // word.
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream in(spaced);
    std::string word;
    static const std::regex range(R"((\d+)(?:-(\d+))?)");
    while (in >> word) {
        std::smatch m;
        if (!std::regex_match(word, m, range)) return false;
        const int first = std::stoi(m[1]);
        const int last = m[2].matched ? std::stoi(m[2]) : first;
        // A descending range such as 8-4 is refused instead of being read as empty, and the limit
        // on the span keeps a mistyped bound from filling memory.
        if (last < first || last - first > 100000) return false;
        for (int i = first; i <= last; ++i) out.push_back(i);
    }
    return true;
}

// Splits "a; b; c" into its entries.
std::vector<std::string> Entries(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    // The comparison includes start == size, which happens after a trailing semicolon; substr then
    // gives an empty string. Empty entries are dropped, so "a;; b;" gives just a and b.
    while (start <= text.size()) {
        const auto end = text.find(';', start);
        const std::string entry = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!entry.empty()) out.push_back(entry);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

// The closed set of names a "copy" line may use; Read refuses any other. The vector is static, so
// the returned reference stays valid after the call.
const std::vector<std::string>& GrammarFile::CopyActionNames() {
    static const std::vector<std::string> names = {
        "value-left", "value-left-right", "value", "left-value", "right-value",
        "left-right", "left-right-swapped", "value-left-right-swapped", "left-children", "left-right-value"};
    return names;
}

// Returns false with a message in error at the first problem found by its checks, leaving the
// tables partly filled. Productions and chains are appended without clearing earlier contents, so
// call it on a fresh object.
bool GrammarFile::Read(std::istream& in, std::string& error) {
    std::string line;
    int lineNumber = 0;
    // Captures lineNumber by reference. The later passes set it back to the stored number of the
    // line at hand, so messages point at the input line and not at the end of the input.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    auto sized = [&] { return terminalCount > 0 && nonterminalCount > 0 && goalCount > 0 && ruleCount > 0; };
    // The range checks read the counts when they are called, not here, so they may be defined
    // before the counts are known. They are meaningful only after the first loop.
    auto terminalOk = [&](int t) { return t >= 0 && t < terminalCount; };
    auto ntOk = [&](int n) { return n >= 0 && n < nonterminalCount; };
    auto ruleOk = [&](int r) { return r >= 0 && r < ruleCount; };
    std::vector<std::pair<int, std::string>> deferred;  // lines that need the sizes

    // The general form, a lower-case key followed by text. It also matches lines such as "chain 3
    // <- 4:5", which is why the specific forms must be tried before it.
    static const std::regex keyed(R"(([a-z-]+)\s+(.*))");
    while (std::getline(in, line)) {
        ++lineNumber;
        const auto hash = line.find('#');
        // The comment is cut before trimming, so blanks in front of the '#' go too and a line
        // holding only a comment counts as empty.
        if (hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"((terminals|nonterminals|goals|rules)\s+(\d+))"))) {
            const int value = std::stoi(m[2]);
            if (value <= 0 || value > 32767) return fail("count out of range");
            if (m[1] == "terminals") terminalCount = value;
            else if (m[1] == "nonterminals") nonterminalCount = value;
            else if (m[1] == "goals") goalCount = value;
            else ruleCount = value;
            continue;
        }
        // Everything that is not a count waits here with its line number, so the counts may even
        // stand at the end of the input.
        deferred.emplace_back(lineNumber, line);
    }
    if (!sized()) return fail("terminals, nonterminals, goals and rules must be given");
    // Goals are the nonterminals numbered below goalCount. With this check, an operand below
    // goalCount is also a valid nonterminal, and addProduction needs only the one comparison.
    if (goalCount > nonterminalCount) return fail("more goals than nonterminals");

    // Defaults for whatever the grammar does not mention: a terminal is binary unless listed under
    // "leaves" or "unary", and a rule has an allocation action unless listed under "no-regal". An
    // empty string in the name and action tables means that none was given.
    arity.assign(terminalCount, 2);
    rightFirst.assign(terminalCount, false);
    width.assign(nonterminalCount, 0);
    effect.assign(nonterminalCount, false);
    copyAction.assign(ruleCount, "");
    regalAction.assign(ruleCount, true);
    emptyCodegen.assign(ruleCount, false);
    regalName.assign(ruleCount, "");
    regalNotation.assign(ruleCount, "");
    codegenName.assign(ruleCount, "");
    unselected.assign(ruleCount, false);
    costGiven.assign(ruleCount, false);
    cost.assign(ruleCount, RuleCost());
    std::vector<bool> explicitEmpty(ruleCount, false);

    static const std::regex terminalLine(R"(t(\d+)\s*->\s*(.*))");
    static const std::regex chainLine(R"(chain\s+(\d+)\s*<-\s*(.*))");
    static const std::regex patternLine(R"(pattern\s+(\d+)\s*=\s*t(\d+)(?:\((\d+)(?:,(\d+))?\))?)");
    // Reads rule:left(first,second) without blanks inside. "12:3(1,2)" is rule 12 producing
    // nonterminal 3 from operands reduced to goals 1 and 2; "12:3" has no operands.
    static const std::regex production(R"((\d+):(\d+)(?:\((\d+)(?:,(\d+))?\))?)");
    static const std::regex chainEntry(R"((\d+):(\d+))");
    static const std::regex actionLine(R"(action\s+([-\d ,]+?)\s+(regal|codegen)\s+([A-Za-z_][A-Za-z0-9_]*))");
    static const std::regex costLine(R"(cost\s+(\d+)\s+(\d+))");
    static const std::regex regvarLine(R"(regvar\s+(\d+)\s+(\d+))");
    static const std::regex widthLine(R"(width\s+(\d+)\s+(.*))");
    static const std::regex copyLine(R"(copy\s+([a-z-]+)\s+(.*))");
    static const std::regex regalLine(R"(regal\s+([-\d ,]+):\s*(.*))");
    static const std::regex nameLine(R"(terminal\s+(\d+)\s+([A-Z][A-Za-z0-9]*))");
    std::set<std::string> names;

    // Arity first: productions are checked against it.
    for (const auto& [number, text] : deferred) {
        lineNumber = number;
        std::smatch m;
        // Lines of other forms are skipped silently here; the main pass judges them.
        if (!std::regex_match(text, m, keyed)) continue;
        const std::string key = m[1];
        if (key != "leaves" && key != "unary") continue;
        std::vector<int> list;
        if (!ParseList(m[2], list)) return fail("bad list");
        for (int t : list) {
            if (!terminalOk(t)) return fail("terminal out of range");
            // A terminal listed under both keys takes the value of the later line.
            arity[t] = key == "leaves" ? 0 : 1;
        }
    }

    auto addProduction = [&](int rule, int left, int terminal, const std::ssub_match& a, const std::ssub_match& b) {
        // An operand that is not written becomes -1, which the count below and the goal check rely
        // on. Rule -1 marks a pattern, which belongs to no rule; it cannot come from a production
        // entry, since the expression accepts digits only.
        Production p{rule, left, terminal, a.matched ? std::stoi(a) : -1, b.matched ? std::stoi(b) : -1, lineNumber};
        if (rule != -1 && !ruleOk(rule)) return fail("rule out of range");
        if (!ntOk(left) || !terminalOk(terminal)) return fail("nonterminal or terminal out of range");
        const int children = (p.first >= 0) + (p.second >= 0);
        // For a binary terminal, "12:3(1)" counts one operand against an arity of 2 and is
        // refused.
        if (children != arity[terminal])
            return fail("t" + std::to_string(terminal) + " takes " + std::to_string(arity[terminal]) + " operands");
        // Operands are reduced to goals: only nonterminals with a goal column can be asked for.
        if ((p.first >= goalCount) || (p.second >= goalCount)) return fail("operand goal without goal column");
        productions.push_back(p);
        return true;
    };

    for (const auto& [number, text] : deferred) {
        lineNumber = number;
        std::smatch m;
        if (std::regex_match(text, m, terminalLine)) {
            const int terminal = std::stoi(m[1]);
            for (const std::string& entry : Entries(m[2])) {
                std::smatch e;
                if (!std::regex_match(entry, e, production)) return fail("bad production '" + entry + "'");
                if (!addProduction(std::stoi(e[1]), std::stoi(e[2]), terminal, e[3], e[4])) return false;
            }
        } else if (std::regex_match(text, m, patternLine)) {
            if (!addProduction(-1, std::stoi(m[1]), std::stoi(m[2]), m[3], m[4])) return false;
        } else if (std::regex_match(text, m, chainLine)) {
            const int left = std::stoi(m[1]);
            if (!ntOk(left)) return fail("nonterminal out of range");
            for (const std::string& entry : Entries(m[2])) {
                std::smatch e;
                if (!std::regex_match(entry, e, chainEntry)) return fail("bad chain '" + entry + "'");
                const int rule = std::stoi(e[1]), right = std::stoi(e[2]);
                if (!ruleOk(rule) || !ntOk(right)) return fail("chain out of range");
                chains.push_back({rule, left, right, lineNumber});
            }
        } else if (std::regex_match(text, m, actionLine)) {
            std::vector<int> rules;
            if (!ParseList(m[1], rules)) return fail("bad list");
            for (int rule : rules) {
                if (!ruleOk(rule)) return fail("rule out of range");
                // The two kinds of routine are kept apart, so a rule may have one of each. A
                // second name of the same kind is refused, even if the rule merely occurs twice in
                // one list.
                std::string& name = (m[2] == "regal" ? regalName : codegenName)[rule];
                if (!name.empty()) return fail("rule " + std::to_string(rule) + " has two " + std::string(m[2]) + " routines");
                name = m[3];
            }
        } else if (std::regex_match(text, m, costLine)) {
            const int rule = std::stoi(m[1]);
            if (!ruleOk(rule)) return fail("rule out of range");
            cost[rule] = {std::stoi(m[2])};
            // The flag is needed beside the value because 0 is a legal given cost and could not be
            // told from the default.
            costGiven[rule] = true;
        } else if (std::regex_match(text, m, nameLine)) {
            const int terminal = std::stoi(m[1]);
            if (!terminalOk(terminal)) return fail("terminal out of range");
            if (terminalNames.count(terminal) != 0) return fail("t" + std::to_string(terminal) + " has two names");
            // Together with the check above, this keeps names one to one: a terminal has at most
            // one name, and a name belongs to one terminal.
            if (!names.insert(m[2]).second) return fail("name " + m[2].str() + " given twice");
            terminalNames[terminal] = m[2];
        } else if (std::regex_match(text, m, regvarLine)) {
            const int terminal = std::stoi(m[1]);
            // Arity is already final here, so a "regvar" line may precede the "leaves" line that
            // makes its terminal a leaf.
            if (!terminalOk(terminal) || arity[terminal] != 0) return fail("register variable must be a leaf");
            regvarClasses[terminal] = std::stoi(m[2]);
        } else if (std::regex_match(text, m, widthLine)) {
            std::vector<int> list;
            if (!ParseList(m[2], list)) return fail("bad list");
            for (int n : list) {
                if (!ntOk(n)) return fail("nonterminal out of range");
                width[n] = std::stoi(m[1]);
            }
        } else if (std::regex_match(text, m, regalLine)) {
            std::vector<int> list;
            if (!ParseList(m[1], list)) return fail("bad list");
            for (int r : list) {
                if (!ruleOk(r)) return fail("rule out of range");
                if (!regalNotation[r].empty()) return fail("rule " + std::to_string(r) + " has two allocation actions");
                regalNotation[r] = Trim(m[2]);
            }
        } else if (std::regex_match(text, m, copyLine)) {
            const auto& names = CopyActionNames();
            if (std::find(names.begin(), names.end(), m[1].str()) == names.end()) return fail("unknown copy action");
            std::vector<int> list;
            if (!ParseList(m[2], list)) return fail("bad list");
            for (int r : list) {
                if (!ruleOk(r)) return fail("rule out of range");
                if (!copyAction[r].empty()) return fail("rule " + std::to_string(r) + " has two copy actions");
                copyAction[r] = m[1];
            }
        } else if (std::regex_match(text, m, keyed)) {
            const std::string key = m[1];
            // Handled in the arity pass; without this the keys would end as unknown lines below.
            if (key == "leaves" || key == "unary") continue;
            std::vector<int> list;
            if (!ParseList(m[2], list)) return fail("bad list");
            for (int v : list) {
                if (key == "right-first") {
                    if (!terminalOk(v) || arity[v] != 2) return fail("only binary terminals choose an order");
                    rightFirst[v] = true;
                } else if (key == "effects") {
                    if (!ntOk(v)) return fail("nonterminal out of range");
                    effect[v] = true;
                } else if (key == "no-regal" || key == "empty-codegen" || key == "unselected") {
                    if (!ruleOk(v)) return fail("rule out of range");
                    // A rule without allocation action also counts as having an empty
                    // code-generation action, so naming a codegen routine for it is refused below.
                    if (key == "no-regal") regalAction[v] = false, explicitEmpty[v] = true;
                    else if (key == "empty-codegen") explicitEmpty[v] = true;
                    else unselected[v] = true;
                } else {
                    return fail("unknown line '" + key + "'");
                }
            }
        } else {
            return fail("unknown line");
        }
    }
    emptyCodegen = explicitEmpty;
    // These conflicts arise between different lines in any order, so they can be judged only now.
    // No single line is to blame, so the message names the rule and bypasses fail.
    for (int r = 0; r < ruleCount; ++r) {
        const std::string rule = "rule " + std::to_string(r);
        if (!regalNotation[r].empty() && !regalAction[r]) {
            error = rule + " is listed without allocation action but has one";
            return false;
        }
        if (!regalNotation[r].empty() && !regalName[r].empty()) {
            error = rule + " has two allocation actions";
            return false;
        }
        if (emptyCodegen[r] && !codegenName[r].empty()) {
            error = rule + " has an empty code-generation action and a named one";
            return false;
        }
    }
    ApplyCostModel();
    return true;
}

// The cost of a rule is the number of bytes its code-generation action emits: none for a rule
// whose action is empty (operator aliases, values passed up a chain) nor for one that only
// forms an operand (an addressing mode costs nothing until an instruction uses it, and is then
// counted in that instruction). A rule that computes a register value emits about one two-byte
// instruction per byte of the value; a rule with an effect (statement, condition, argument,
// operation done for its effect) about one two-byte instruction. Among derivations of equal
// size the first production in the grammar file wins. Cycles are not counted: as a tie-break
// they split the automaton into ten times the states for no smaller code. A "cost" line in the
// grammar replaces the estimate where a rule's code is known better.
void GrammarFile::ApplyCostModel() {
    // A rule may occur in several productions and chains with different left sides; the widest
    // result decides. One that occurs nowhere keeps -1 and costs 0.
    std::vector<int> widest(ruleCount, -1);  // -1 operand form; else bytes of the value
    auto note = [&](int rule, int left) {
        // Patterns carry rule -1 and must not be used as an index.
        if (rule < 0) return;
        // A width takes precedence over an effect. An effect alone counts as one byte, which gives
        // the cost of one two-byte instruction.
        int w = width[left] > 0 ? width[left] : effect[left] ? 1 : -1;
        widest[rule] = std::max(widest[rule], w);
    };
    for (const Production& p : productions) note(p.rule, p.left);
    for (const Chain& c : chains) note(c.rule, c.left);
    for (int r = 0; r < ruleCount; ++r) {
        if (costGiven[r]) continue;
        // An empty action costs 0 whatever the width. Otherwise, a rule whose left sides have
        // widths 1 and 2 gets widest 2 and cost 4, and one with only an effect gets 2.
        cost[r] = {emptyCodegen[r] || widest[r] < 0 ? 0 : 2 * widest[r]};

    }
}

}  // namespace sam8grammar
