/*
 * Turns statement lists, expressions, static initializers and whole modules into text.
 * GoDumpModule walks the module's objects; a function goes to GoDumpFunction, which prints a
 * heading and passes the statements to GoDumpRoots, while a data object goes to GoDumpInitializer.
 * Statements and expressions are written by a Dumper, which recurses through the operands and
 * remembers the numbers it gave to labels and temporaries, so a single Dumper has to serve a whole
 * list for its names to agree. Initializers are printed by an InitializerDumper that the
 * initializer's own traversal calls back.
 */
#include "core/compiler_core/src/optimizer/GoTreeDump.h"

#include <map>
#include <sstream>

#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoCallGraphObjects.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaInitializerBasicType.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

namespace {

// The numbers 58 to 71 share the text "bitop", and Expression appends the number to keep them
// apart. Any other number without a case comes out as plain "op".
const char* OperationName(int op) {
    switch (op) {
    case 1: return "intrinsic";
    case 2: return "nil";
    case 3: return "call";
    case 4: return "vcall";
    case 11: return "neg";
    case 12: return "compl";
    case 13: return "add";
    case 14: return "sub";
    case 15: return "mul";
    case 16: return "div";
    case 17: return "rem";
    case 18: return "add=";
    case 19: return "sub=";
    case 20: return "mul=";
    case 21: return "div=";
    case 22: return "rem=";
    case 23: return "shr";
    case 24: return "shl";
    case 25: return "shr=";
    case 26: return "shl=";
    case 27: return "and";
    case 28: return "or";
    case 29: return "xor";
    case 30: return "and=";
    case 31: return "or=";
    case 32: return "xor=";
    case 33: return "conv";
    case 34: return "gt";
    case 35: return "lt";
    case 36: return "ge";
    case 37: return "le";
    case 38: return "eq";
    case 39: return "ne";
    case 42: return "bitstore";
    case 43: return "bitload";
    case 45: return "arg";
    case 48: return "load";
    case 49: return "store";
    case 50: return "postinc";
    case 51: return "postdec";
    case 52: return "preinc";
    case 53: return "predec";
    case 54: return "ptradd=";
    case 55: return "ptrsub=";
    case 56: return "addoff";
    case 57: return "suboff";
    case 72: return "comma";
    case 73: return "sext";
    case 75: return "pair";
    case 76: return "cond";
    case 77: return "andand";
    case 78: return "oror";
    case 79: return "not";
    case 83: return "member";
    case 84: return "bitextract";
    case 87: return "discard";
    default: break;
    }
    if (op >= 58 && op <= 71)
        return "bitop";
    return "op";
}

std::string TypeText(const quillc::PaType* type) {
    if (type == nullptr)
        return "?";
    std::ostringstream text;
    type->ToString(text);
    return text.str();
}

class Dumper {
public:
    // A label gets its number when it is first printed, whether as a jump's target or at its own
    // place: a forward "goto L1" numbers the label before its own line appears. The new number is
    // the map's size plus one, so counting starts at 1 and a label keeps its number as long as the
    // Dumper lives.
    std::string Label(GoLabelCvm* label) {
        if (label == nullptr)
            return "L?";
        auto found = labels_.find(label);
        if (found == labels_.end())
            found = labels_.emplace(label, static_cast<int>(labels_.size()) + 1).first;
        return "L" + std::to_string(found->second);
    }
    // Named variables print by name, with index 0 left out: instance 2 of x is "x#2". Variables
    // without a symbol are numbered t1, t2 and so on in order of first appearance, so the text
    // does not depend on their addresses.
    std::string Variable(GoVar* variable) {
        if (variable == nullptr)
            return "?";
        // Further instances of a named variable (split webs) carry their instance number.
        if (variable->Symbol() != nullptr)
            return variable->Index() == 0 ? variable->Symbol()->Name()
                                          : variable->Symbol()->Name() + "#" + std::to_string(variable->Index());
        auto found = temporaries_.find(variable);
        if (found == temporaries_.end())
            found = temporaries_.emplace(variable, static_cast<int>(temporaries_.size()) + 1).first;
        return "t" + std::to_string(found->second);
    }

    // Writes a node in prefix form and recurses into its operands; loading variable x with type T
    // gives "load:T(&x)". Constants, variable addresses and symbols are leaves that return early,
    // before an operation name or parentheses are written.
    void Expression(std::ostream& out, GoCvm* node) {
        if (node == nullptr) {
            out << "<none>";
            return;
        }
        if (GoConstCvm* c = node->AsConst()) {
            char text[80] = {};
            c->Constant().ToDecimalString(text, sizeof text);
            out << text << ':' << TypeText(c->Type());
            return;
        }
        if (GoVarAddrCvm* v = node->AsVarAddr()) {
            out << '&' << Variable(v->Variable());
            return;
        }
        if (GoSymbolCvm* s = node->AsSymbol()) {
            out << (s->Symbol() != nullptr ? s->Symbol()->Name() : "?");
            return;
        }
        const int op = node->Operation();
        out << OperationName(op);
        // Operation 60 is printed as "bitop60". Calls and intrinsics (1, 3 and 4) also get past
        // the first test, but fail the second and receive no number.
        if (op != 3 && op != 4 && op != 1 && (op < 58 || op > 71))
            ;
        else if (op >= 58 && op <= 71)
            out << op;
        GoExprCvm* expr = node->AsExpr();
        if (expr != nullptr && (op == 33 || op == 48 || op == 49 || op == 42 || op == 43 || op == 84 || op == 73 ||
                                (op >= 58 && op <= 71)))
            out << ':' << TypeText(expr->Type());
        if (GoBitCvm* bit = node->AsBit())
            out << '{' << bit->BitOffset() << ',' << bit->BitWidth() << '}';
        if (GoIncDecCvm* step = node->AsIncDec())
            out << '{' << step->Step() << '}';
        // The mark follows the operation's name, so a negated "lt" reads "lt!(a, b)" and can be
        // told from a plain one.
        if (node->AsCmp() != nullptr && node->AsCmp()->Negated() != 0)
            out << '!';
        if (op == 2)
            return;
        out << '(';
        Expression(out, node->Op1());
        if (node->Op2() != nullptr) {
            out << ", ";
            Expression(out, node->Op2());
        }
        out << ')';
    }

    // Writes one statement as one indented line. The order of the tests matters: conditional jumps
    // and switches are reachable through AsRootExpr too, so they have to be recognized before that
    // branch, which would print their expression without any target label.
    void Root(std::ostream& out, GoRootCvm* root) {
        out << "  ";
        if (GoLabelCvm* label = root->AsLabel()) {
            out << Label(label) << ':';
        } else if (GoJumpCvm* jump = root->AsJump()) {
            if (jump->Expression() != nullptr) {
                // Operation 6 jumps when its expression is false. A conditional jump reads
                // "iffalse lt(a, b) goto L2", an unconditional one has no expression and is just
                // "goto L2".
                out << (jump->Operation() == 6 ? "iffalse " : "if ");
                Expression(out, jump->Expression());
                out << ' ';
            }
            out << "goto " << Label(jump->Target());
        } else if (GoSwitchCvm* s = root->AsSwitch()) {
            out << "switch ";
            Expression(out, s->Expression());
            out << " default " << Label(s->Table().DefaultLabel());
            // Cases come out in the order they were inserted, not sorted by value, so a change in
            // that order shows up in the dump.
            for (GoCaseLabel* c = s->Table().FirstInserted(); c != nullptr; c = c->NextCase()) {
                char text[80] = {};
                c->Value().ToDecimalString(text, sizeof text);
                out << " case " << text << ' ' << Label(c->Label());
            }
        } else if (GoSyncCvm* sync = root->AsSync()) {
            out << "sync " << (sync->Statement() != nullptr ? DiStatementKindName(sync->Statement()->Kind()) : "?");
            // A step of an inlined copy names its instance.
            if (sync->Statement() != nullptr && sync->Statement()->InlineInstance() != 0)
                out << " #" << sync->Statement()->InlineInstance();
        } else if (GoAsmCvm* a = root->AsAsm()) {
            out << "asm \"" << a->Text() << '"';
        } else if (root->AsEnter() != nullptr) {
            out << "enter";
        } else if (root->Operation() == GoCvmConstants::kReturn) {
            out << "return";
        } else if (GoRootExprCvm* r = root->AsRootExpr()) {
            if (r->Operation() == GoCvmConstants::kReturnValue)
                out << "return-value ";
            Expression(out, r->Expression());
        } else {
            out << "root " << root->Operation();
        }
        out << '\n';
    }

private:
    std::map<GoLabelCvm*, int> labels_;
    std::map<GoVar*, int> temporaries_;
};

// Receives the elements of a static initializer and prints a line for each callback. It holds a
// reference to the caller's stream, which has to outlive it.
class InitializerDumper final : public quillc::PaInitializerBasicType {
public:
    explicit InitializerDumper(std::ostream& out) : out_(out) {}
    void Begin() override { out_ << "  begin\n"; }
    bool End() override {
        out_ << "  end\n";
        return true;
    }
    void Zero(std::uint64_t count) override { out_ << "  zero " << count << '\n'; }
    void Skip(std::uint64_t count) override { out_ << "  skip " << count << '\n'; }
    void String(std::uint64_t length, const char* characters, std::uint16_t bits) override {
        out_ << "  string " << length << " \"";
        for (std::uint64_t i = 0; i < length; ++i) {
            // The conversion to unsigned char keeps bytes from 128 up positive where char is
            // signed; otherwise the range test and the octal text would work on a negative number.
            const auto c = static_cast<unsigned char>(characters[i]);
            // Printable ASCII passes through except backslash and quote, which would blur the
            // escapes and the end of the string. Everything else becomes a backslash and an
            // unpadded octal number: byte 10 gives \12. The stream is set back to decimal each
            // time, because the lengths and values printed later share it.
            if (c >= 32 && c < 127 && c != '\\' && c != '"')
                out_ << characters[i];
            else
                out_ << '\\' << std::oct << static_cast<int>(c) << std::dec;
        }
        out_ << "\" " << bits << '\n';
    }
    // The characters themselves are not printed, just the length and the two sizes.
    void WideString(std::uint64_t length, const char*, std::uint16_t bytes, std::uint16_t wide) override {
        out_ << "  wide " << length << ' ' << bytes << ' ' << wide << '\n';
    }
    // The symbol and its offset are joined by a plus sign: symbol x with value 4 ends in "&x+4".
    // Address below uses the same layout under another heading.
    void AddressAsInteger(const quillc::PaType& type, int kind, const quillc::PaSymbol* symbol,
                          const SsValue& value) override {
        out_ << "  address-integer:" << TypeText(&type) << ' ' << kind << " &" << Name(symbol) << '+' << Text(value)
             << '\n';
    }
    void Integer(const quillc::PaType& type, const SsValue& value) override {
        out_ << "  integer:" << TypeText(&type) << ' ' << Text(value) << '\n';
    }
    void Float(const quillc::PaType& type, const SsValue& value) override {
        out_ << "  float:" << TypeText(&type) << ' ' << Text(value) << '\n';
    }
    void FixedPoint(const quillc::PaType& type, const SsValue& value) override {
        out_ << "  fixed:" << TypeText(&type) << ' ' << Text(value) << '\n';
    }
    void Address(const quillc::PaType& type, int kind, const quillc::PaSymbol* symbol, const SsValue& value) override {
        out_ << "  address:" << TypeText(&type) << ' ' << kind << " &" << Name(symbol) << '+' << Text(value) << '\n';
    }
    void IntegerAsPointer(const quillc::PaType& type, const SsValue& value) override {
        out_ << "  integer-pointer:" << TypeText(&type) << ' ' << Text(value) << '\n';
    }

private:
    static std::string Text(const SsValue& value) {
        char text[80] = {};
        value.ToDecimalString(text, sizeof text);
        return text;
    }
    // Unnamed symbols share one fixed text, so no generated name enters the dump.
    static std::string Name(const quillc::PaSymbol* symbol) {
        if (symbol == nullptr)
            return "?";
        return symbol->IsUnnamed() ? "<literal>" : symbol->Name();
    }
    std::ostream& out_;
};

}  // namespace

// One Dumper covers the whole list, which makes a jump and its label show the same number. Next is
// given the head so that it can answer null at the end of the list; an empty list yields an empty
// string.
std::string GoDumpRoots(const GoCvmList& roots) {
    std::ostringstream out;
    Dumper dumper;
    for (GoRootCvm* root = roots.Head(); root != nullptr; root = root->Next(roots.Head()))
        dumper.Root(out, root);
    return out.str();
}

// Each call starts with a fresh Dumper, so temporaries count from t1 again and their numbers
// cannot be compared between two calls.
std::string GoDumpExpression(GoCvm* node) {
    std::ostringstream out;
    Dumper().Expression(out, node);
    return out.str();
}

std::string GoDumpFunction(GoFunctionOptimizer& function) {
    std::ostringstream out;
    out << "function " << function.Function()->Name() << " level " << function.Level() << '\n';
    out << GoDumpRoots(function.Roots());
    return out.str();
}

// Answers an empty string for a null symbol, for one that is no variable and for a variable
// without an initializer; HasInitializer is asked before the initializer is fetched.
std::string GoDumpInitializer(const quillc::PaSymbol* symbol) {
    std::ostringstream out;
    const quillc::PaVariableSymbol* variable = symbol != nullptr ? symbol->AsVariableSymbol() : nullptr;
    quillc::PaInitializer* initializer = variable != nullptr && variable->HasInitializer() ? variable->Initializer() : nullptr;
    if (initializer == nullptr)
        return {};
    InitializerDumper dumper(out);
    initializer->TraverseBasicTypes(dumper);
    return out.str();
}

// An object with a function is dumped as code. Otherwise its symbol gives a "data" line, which
// appears even if no initializer follows, and an object with neither is passed over.
std::string GoDumpModule(GoCallGraphObjects& module) {
    std::ostringstream out;
    for (const auto& object : module.Objects()) {
        if (GoFunctionOptimizer* function = object->Function()) {
            out << GoDumpFunction(*function);
        } else if (object->Symbol() != nullptr) {
            out << "data " << (object->Symbol()->IsUnnamed() ? "<literal>" : object->Symbol()->Name()) << '\n';
            out << GoDumpInitializer(object->Symbol());
        }
    }
    return out.str();
}
