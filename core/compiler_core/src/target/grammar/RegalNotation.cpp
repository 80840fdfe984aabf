/*
 * Translates the short notation of a register-allocation action into the text of C++ statements
 * for a function body. Action reads statements separated by semicolons; Statement picks the call
 * or assignment and reads its operands through Expression and Reference. They share one position
 * in the text, which the small token readers move forward past blanks. The first thing that cannot
 * be read ends the translation with an error giving the position reached.
 */
#include "core/compiler_core/src/target/grammar/RegalNotation.h"

#include <cctype>
#include <sstream>

namespace sam8grammar {

namespace {

// A small recursive-descent reader over one action's text.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // Needs at least one statement, and a semicolon must be followed by another, so empty text and
    // a trailing semicolon both fail. `body` is assigned only on success.
    bool Action(std::string& body, std::string& error) {
        std::ostringstream out;
        // The three locals are declared whether or not the action uses them; the void casts keep
        // the compiler from warning about unused ones.
        out << "    regal_node* p = nullptr;\n    regal_node* q = nullptr;\n    regal_node* r = nullptr;\n"
               "    (void)p;\n    (void)q;\n    (void)r;\n";
        do {
            std::string statement;
            if (!Statement(statement)) {
                error = "cannot read '" + text_ + "' at " + std::to_string(at_);
                return false;
            }
            out << "    " << statement << ";\n";
        } while (Accept(';'));
        Skip();
        if (at_ != text_.size()) {
            error = "unexpected text in '" + text_ + "' at " + std::to_string(at_);
            return false;
        }
        body = out.str();
        return true;
    }

private:
    void Skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Blanks are skipped even when the character does not match; the character itself is consumed
    // only on a match.
    bool Accept(char c) {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Word(std::string& word) {
        Skip();
        word.clear();
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) word += text_[at_++];
        return !word.empty();
    }
    // Fails on more than five digits, though the digits have been consumed by then.
    bool Number(std::string& number) {
        Skip();
        number.clear();
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) number += text_[at_++];
        return !number.empty() && number.size() < 6;
    }

    // B, D, a local or a path of L and R below the record below.
    bool Reference(std::string& cpp) {
        // Remembered so that an unknown word is given back and the error points near its start. A
        // path such as LR becomes Value(Path(below, "LR")), while a mixed word such as LB is
        // refused.
        const std::size_t start = at_;
        std::string word;
        if (!Word(word)) return false;
        if (word == "B") cpp = "Value(below)";
        else if (word == "D") cpp = "Value(result)";
        else if (word == "p" || word == "q" || word == "r") cpp = word;
        else if (word.find_first_not_of("LR") == std::string::npos) cpp = "Value(Path(below, \"" + word + "\"))";
        else {
            at_ = start;
            return false;
        }
        return true;
    }

    bool Expression(std::string& cpp) {
        const std::size_t start = at_;
        std::string word;
        if (Word(word)) {
            if (word == "new") {
                std::string cls;
                if (!Accept('(') || !Number(cls) || !Accept(')')) return false;
                // A plus after the parenthesis sets the second argument: new(2)+ gives
                // new_reg_C01(2, true), and new(2) gives false.
                const bool live = Accept('+');
                cpp = "new_reg_C01(" + cls + (live ? ", true)" : ", false)");
                return true;
            }
            if (word == "join") {
                std::string x, y;
                if (!Accept('(') || !Reference(x) || !Accept(',') || !Reference(y) || !Accept(')')) return false;
                cpp = "join_regs_C01(" + x + ", " + y + ")";
                return true;
            }
            // The word was neither new nor join, so it is given back for Reference to read again.
            at_ = start;
        }
        return Reference(cpp);
    }

    bool Statement(std::string& cpp) {
        const std::size_t start = at_;
        std::string word;
        if (!Word(word)) return false;
        // Only D and the three locals can be assigned; D goes through SetValue, so D = p becomes
        // SetValue(result, p). B and paths can only be read.
        if (Accept('=')) {
            std::string value;
            if (!Expression(value)) return false;
            if (word == "D") cpp = "SetValue(result, " + value + ")";
            else if (word == "p" || word == "q" || word == "r") cpp = word + " = " + value;
            else return false;
            return true;
        }
        if (!Accept('(')) {
            at_ = start;
            return false;
        }
        std::string x, y, a, b;
        // These two take a full expression, so rel(join(L, R)) is accepted; the calls below take
        // plain references.
        if (word == "rel" || word == "redef") {
            if (!Expression(x) || !Accept(')')) return false;
            cpp = (word == "rel" ? "release_C01(" : "redefine_reg_C01(") + x + ")";
        } else if (word == "use") {
            if (!Reference(x) || !Accept(',')) return false;
            // A dash stands for no second operand: use(B, -, 1) becomes use_reg_C01(Value(below),
            // nullptr, 1).
            if (Accept('-')) y = "nullptr";
            else if (!Reference(y)) return false;
            if (!Accept(',') || !Number(a) || !Accept(')')) return false;
            cpp = "use_reg_C01(" + x + ", " + y + ", " + a + ")";
        } else if (word == "gain") {
            if (!Reference(x) || !Accept(',') || !Number(a) || !Accept(')')) return false;
            cpp = "add_regvar_weight_C01(" + x + ", " + a + ")";
        } else if (word == "pref") {
            // Each reference is followed by its number, and the order is kept: pref(B, 1, D, 2)
            // becomes pref_C01(Value(below), 1, Value(result), 2).
            if (!Reference(x) || !Accept(',') || !Number(a) || !Accept(',') || !Reference(y) || !Accept(',') ||
                !Number(b) || !Accept(')'))
                return false;
            cpp = "pref_C01(" + x + ", " + a + ", " + y + ", " + b + ")";
        } else if (word == "prefc") {
            if (!Reference(x) || !Accept(',') || !Number(a) || !Accept(',') || !Number(b) || !Accept(')')) return false;
            cpp = "pref_class_C01(" + x + ", " + a + ", " + b + ")";
        } else {
            return false;
        }
        return true;
    }

    // A reference, so the notation string must outlive the reader.
    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

bool TranslateRegalAction(const std::string& notation, std::string& body, std::string& error) {
    Reader reader(notation);
    return reader.Action(body, error);
}

}  // namespace sam8grammar
