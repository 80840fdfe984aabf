/*
 * Turns a function's forest into the text that the lowering's tests compare. CgDumpForest walks
 * the blocks and their roots in the forest's order and has Writer::Node write each root, which
 * calls itself for the operands and leaves types, labels and variables to Type, Label and
 * Location. One Writer serves the whole forest, since it remembers the numbers it has handed out
 * to labels and nameless locations. Those numbers follow the order of first mention, so the text
 * shows no memory addresses and a label keeps its number across blocks.
 */
#include "core/compiler_core/src/lower/test/CgForestDump.h"

#include <map>
#include <sstream>

#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

namespace {

// A kind missing from the table reads "?" instead of failing, so a dump still completes when a new
// node kind appears. Kinds with a layout of their own are written by the switch in Node, some of
// which take their word from here.
const char* KindName(std::int32_t kind) {
    static const std::map<std::int32_t, const char*> names = {
        {0, "label"},    {1, "intrinsic"}, {2, "nil"},     {3, "call"},     {5, "goto"},     {6, "if"},
        {7, "ifnot"},    {9, "enter"},     {10, "return"}, {11, "neg"},     {12, "not"},     {13, "add"},
        {14, "sub"},     {18, "add="},     {19, "sub="},   {23, "shr"},     {24, "shl"},     {27, "and"},
        {28, "or"},      {29, "xor"},      {30, "and="},   {31, "or="},     {32, "xor="},    {33, "cast"},
        {34, "lt"},      {35, "ge"},       {36, "eq"},     {37, "ne"},      {38, "const"},   {39, "object"},
        {42, "var"},     {43, "arg"},      {45, "result"}, {46, "expr"},    {47, "load"},    {48, "store"},
        {49, "postinc"}, {50, "postdec"},  {51, "preinc"}, {52, "predec"},  {54, "ptradd="}, {55, "ptrsub="},
        {56, "offset"},  {57, "suboffset"}, {59, "asm"},   {60, "seq"},     {61, "qmark"},   {62, "dload"},
        {63, "dstore"},  {66, "init"},
    };
    auto it = names.find(kind);
    return it == names.end() ? "?" : it->second;
}

class Writer {
public:
    explicit Writer(const BeTypeServices& types) : types_(types) {}

    // Types by what the target sees of them, so that types of one target type read alike: s16
    // a signed 16-bit integer, u8 an unsigned byte, p16 a 2-byte pointer, blk6 a 6-byte block.
    std::string Type(std::int32_t id) const {
        // Void is tested before the width is asked for, so it prints without a number. Whatever is
        // neither integer, pointer nor floating falls through to a block, whose number counts
        // bytes where the others count bits.
        const quillc::PaType* type = types_.TypeOfId(id);
        if (type == nullptr) return "?";
        if (types_.IsVoid(type)) return "void";
        const std::string bits = std::to_string(types_.BitSize(type));
        if (types_.IsInteger(type)) return (types_.IsSigned(type) ? "s" : "u") + bits;
        if (types_.IsPointer(type)) return "p" + bits;
        if (types_.IsFloating(type)) return "f" + bits;
        return "blk" + std::to_string(types_.Size(type));
    }

    std::string Label(const BeLabel* label) {
        // The size is read before the insertion, so the first label gets 1. For a label already
        // known emplace changes nothing and returns its old entry, which keeps the number.
        auto [it, added] = labels_.emplace(label, static_cast<int>(labels_.size()) + 1);
        return "L" + std::to_string(it->second);
    }

    std::string Location(const CgLocation* location) {
        if (location == nullptr) return "?";
        const CgVariableLocation* variable = location->AsVariableLocation();
        std::string name;
        const auto* symbol = static_cast<const quillc::PaSymbol*>(location->Variable());
        // The variable at table index 0 is the argument area. It is tested before the symbol, so
        // it reads "args" whatever symbol it may carry.
        if (variable != nullptr && variable->TableIndex() == 0) {
            name = "args";
        } else if (symbol != nullptr) {
            name = symbol->Name();
        } else {
            // Locations without a symbol are told apart by their pointer and numbered t1, t2 and
            // so on, separately from labels.
            auto [it, added] = temporaries_.emplace(location, static_cast<int>(temporaries_.size()) + 1);
            name = "t" + std::to_string(it->second);
        }
        if (variable == nullptr) return name;
        auto* mutableVariable = const_cast<CgVariableLocation*>(variable);
        // The register test comes first, so ":in" marks only a parameter in a register and ":r"
        // any other register variable. A parameter's incoming value and its home thus read
        // differently, as in store:s16(&x:r, load:s16(&x:in)). A variable in neither a register
        // nor static memory gets ":f".
        if (mutableVariable->AsRegister() != nullptr)
            name += variable->IsParameter() ? ":in" : ":r";
        else if (variable->IsStatic())
            name += ":s";
        else
            name += ":f";
        if (variable->Offset() != 0) name += "+" + std::to_string(variable->Offset());
        return name;
    }

    std::string Node(const CgCvm* node) {
        if (node == nullptr) return "-";
        const std::int32_t kind = node->Kind();
        switch (kind) {
            case BeCvmConstants::kConst:
                // Only the low word is shown, read as signed: a word of 4294967295 prints as -1.
                return std::to_string(static_cast<std::int32_t>(node->ConstantWord(0))) + ":" + Type(node->TypeId());
            case BeCvmConstants::kVariableAddress:
                return "&" + Location(node->Location());
            case BeCvmConstants::kObjectAddress:
                return "@" + Location(node->Location());
            case BeCvmConstants::kLabel:
                return Label(node->Label()) + ":";
            case BeCvmConstants::kJump:
                return "goto " + Label(node->Label());
            case BeCvmConstants::kJumpIfTrue: case BeCvmConstants::kJumpIfFalse:
                return std::string(KindName(kind)) + " " + Node(node->Op1()) + " goto " + Label(node->Label());
            case BeCvmConstants::kSwitch: {
                // The cases as the table holds them, each value as its low word.
                std::string text = "switch:" + Type(node->TypeId()) + "(" + Node(node->Op1()) + ")";
                if (const BeSwitchTable* table = static_cast<const CgVSwitchCvm*>(node)->SwitchTable()) {
                    // Labels are numbered as the table lists them, not as the source does, with
                    // the default last. For a signed byte with cases -1, 5 and 127 the text is
                    // 5->L1 127->L2 4294967295->L3 default->L4.
                    for (std::uint64_t k = 0; k < table->CaseCount(); ++k)
                        text += " " + std::to_string(table->CaseValueWord(k, 0)) + "->" + Label(table->CaseLabel(k));
                    text += " default->" + Label(table->DefaultLabel());
                }
                return text;
            }
            case BeCvmConstants::kEnter:
                return "enter:" + Type(static_cast<const CgEnterCvm*>(node)->ResultType());
            case BeCvmConstants::kCast:
                return "cast:" + Type(node->TypeId()) + "<-" + Type(node->SourceType()) + "(" + Node(node->Op1()) + ")";
            case BeCvmConstants::kArgument: {
                int reg = -1;
                const CgFunctionArgument* argument = node->Argument();
                // InRegister fills in reg, and the condition is complete before reg is read. An
                // argument without a placement record also reads "stack".
                const std::string place =
                    argument != nullptr && argument->InRegister(reg) ? "r" + std::to_string(reg) : "stack";
                // The value is the second operand and the rest of the chain the first. They are
                // swapped here so that arguments read from left to right, down to the closing
                // nil:void.
                return "arg[" + place + "](" + Node(node->Op2()) + ", " + Node(node->Op1()) + ")";
            }
            case BeCvmConstants::kCall:
                return "call:" + Type(node->TypeId()) + "(" + Node(node->Op1()) + ", " + Node(node->Op2()) + ")";
            case BeCvmConstants::kIntrinsic:
                return "intrinsic" + std::to_string(static_cast<const CgIntrinsicCvm*>(node)->IntrinsicNumber()) +
                       "(" + Node(node->Op1()) + ")";
            case BeCvmConstants::kIncDecFirst: case 50: case 51: case BeCvmConstants::kIncDecLast:
                // The step is a number held by the node, not an operand, so it is written out
                // beside the address.
                return std::string(KindName(kind)) + ":" + Type(node->TypeId()) + "(" + Node(node->Op1()) + ", " +
                       std::to_string(const_cast<CgCvm*>(node)->Step()) + ")";
            default:
                break;
        }
        std::string text = std::string(KindName(kind)) + ":" + Type(node->TypeId());
        // An access through a pointer shows the locations it may touch.
        const auto* access = dynamic_cast<const CgIndCvm*>(node);
        const CgCvm* address = node->Op1();
        // An access straight to a variable or object already names what it touches, so only other
        // addresses get the list, as in load:s16{x:f,y:f}(load:p16(&q:r)). A missing set and an
        // empty one both print {}.
        if (access != nullptr && address != nullptr && address->Kind() != BeCvmConstants::kVariableAddress &&
            address->Kind() != BeCvmConstants::kObjectAddress) {
            const auto* set = dynamic_cast<const CgLocationSet*>(access->LocationSet());
            std::string members;
            if (set != nullptr)
                for (CgLocation* location : *set) members += (members.empty() ? "" : ",") + Location(location);
            text += "{" + members + "}";
        }
        // Leaves end here without parentheses, as in return:void. A node with only a second
        // operand shows "-" in the first place.
        if (node->Op1() == nullptr && node->Op2() == nullptr) return text;
        text += "(" + Node(node->Op1());
        if (node->Op2() != nullptr) text += ", " + Node(node->Op2());
        return text + ")";
    }

private:
    const BeTypeServices& types_;
    std::map<const BeLabel*, int> labels_;
    std::map<const CgLocation*, int> temporaries_;
};

}  // namespace

std::string CgDumpForest(const CgCvmForest& forest, const BeTypeServices& types) {
    Writer writer(types);
    std::ostringstream out;
    for (const auto& block : forest.Blocks()) {
        // The indentation matters to the tests: ForestOf takes the lines that begin with a space
        // as belonging to the forest, and stops at the first that does not.
        out << " block " << block->index << "\n";
        for (const CgRootEntry& entry : block->roots) out << "  " << writer.Node(entry.root) << "\n";
    }
    return out.str();
}
