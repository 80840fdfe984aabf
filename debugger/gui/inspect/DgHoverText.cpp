/*
 * Turns a point in a source line, or the editor's selection, into an expression and then into the
 * text shown under the mouse. The editor functions fetch text from the view and hand it to
 * DgExpressionAt, which cuts out the expression by scanning left and right. DgHoverText compiles
 * and evaluates that string in the current context and gives the value to a HoverWriter, which
 * walks structures, pointers and arrays recursively. Two limits travel through the walk: a nesting
 * depth passed down as an argument, and a line budget shared by the whole writer. An empty string
 * is the answer for no expression, a failed compilation and most failed evaluations.
 */
#include "debugger/gui/inspect/DgHoverText.h"

#include <cctype>
#include <vector>

#include "debugger/gui/inspect/DgExprItem.h"
#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkType.h"
#include "ide/editor/IScribepad.h"

namespace {

// Counts line breaks, not array elements: NewLine takes one for every member line and for every
// closing brace of an unfolded structure.
constexpr int kElementBudget = 10;
constexpr int kDepth = 2;
constexpr std::size_t kMaxText = 1023;

bool IsIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

DkType TypeOf(const DkValue& value) {
    const auto [type, host] = value.GetType();
    return DkType(type, host);
}

std::string Name(const DkType& type) {
    std::string name;
    type.GetName(name);
    return name;
}

// Kinds accepted here keep the default format in HoverFormat, and a pointer to one ends with the
// pointer's own text instead of being followed.
bool IsCharacter(const DkType& type) {
    const std::uint32_t basic = type.AsScalarType().GetAttribute26();
    return type.AsScalarType().GetHandle() && basic >= 1 && basic <= 3;
}

// The integer format the hover uses: the global one for plain integers, the default otherwise.
std::uint32_t HoverFormat(const DkType& type) {
    if (!type.AsIntegerType().GetHandle() || type.AsEnumType().GetHandle() || IsCharacter(type)) return 0;
    const int global = DgGetExprOptions().globalIntegerFormat;
    // Option values 0 to 3 become formats 1 to 4, because format 0 already means the default:
    // option 2 gives format 3, and a value outside the range gives 0.
    return global >= 0 && global <= 3 ? static_cast<std::uint32_t>(global + 1) : 0;
}

// Writes the kernel's text of a value; false, with the failure's text, when it is not shown.
bool Formatted(std::string& out, const DkValue& value, std::uint32_t format) {
    std::string text;
    const std::uint16_t status = value.Format(text, format, true);
    if (status == 0) {
        out += text;
        return true;
    }
    // The failure text goes into the output here, so callers add nothing of their own. The result
    // matters to the pointer case, which must not follow a pointer whose own value could not be
    // read.
    out += status == kDgValueUnavailable ? DgInspectText::kUnavailable : DgInspectText::kNoValue;
    return false;
}

class HoverWriter {
public:
    std::string text;

    // Appends one value to the text, calling itself for members, pointed-to values and elements.
    // The depth is the number of structure or array levels that may still be unfolded; at 0 they
    // shrink to "{ ... }" or "[ ... ]". Once the line budget is used up a call adds nothing, which
    // ends nested output everywhere because the budget belongs to the writer and not to the call.
    void Value(const DkValue& value, int indent, int depth) {
        if (budget_ < 1) return;
        const DkType type = TypeOf(value);
        if (const DkStructureType structure = type.AsStructureType(); structure.GetHandle()) {
            if (depth == 0) {
                text += "{ ... }";
                return;
            }
            text += "{ ";
            for (std::uint32_t i = 0; i < structure.GetMemberCount() && budget_ > 0; ++i) {
                NewLine(indent + 4);
                std::string member;
                structure.GetMemberName(member, i);
                text += Name(structure.GetMemberType(i)) + " " + member + " = ";
                DkValue memberValue;
                if (value.Member(i, memberValue) == 0)
                    Value(memberValue, indent + 4, depth - 1);
                else
                    text += DgInspectText::kNoValue;
                text += ";";
            }
            NewLine(indent);
            text += " }";
        } else if (const DkPointerType pointer = type.AsPointerType(); pointer.GetHandle()) {
            if (!Formatted(text, value, 0)) return;
            const DkCType target = pointer.GetTargetType();
            if (target.AsFunctionType().GetHandle() || target.AsVoidType().GetHandle() || IsCharacter(target)) return;
            text += " -> ";
            DkValue pointed;
            // Following a pointer leaves the depth unchanged; the structure or array behind it
            // uses up the level. A list node starting at depth 2 shows its next node at depth 1
            // and the one after that as "{ ... }", so a circular list ends too.
            if (value.Dereference(pointed) == 0)
                Value(pointed, indent, depth);
            else
                text += "?";
        } else if (const DkArrayType array = type.AsArrayType(); array.GetHandle()) {
            if (depth < 1) {
                text += "[ ... ]";
                return;
            }
            text += "[ ";
            bool first = true;
            const std::uint64_t count = array.GetElementCount();
            for (std::uint64_t i = 0; i < count; ++i) {
                // Scalar elements take no line from the budget, so a long array of them is stopped
                // by the text length instead.
                if (budget_ < 1 || text.size() > kMaxText) {
                    text += " ... ";
                    break;
                }
                DkValue element;
                // An unreadable element is left out without a mark, and the separate flag keeps a
                // comma from appearing before the first element that is shown.
                if (value.Element(static_cast<std::uint32_t>(i), element) != 0) continue;
                if (!first) text += ", ";
                first = false;
                Value(element, indent, depth - 1);
            }
            text += " ]";
        } else {
            Formatted(text, value, HoverFormat(type));
        }
    }

private:
    void NewLine(int indent) {
        text += "\n" + std::string(static_cast<std::size_t>(indent), ' ');
        // The tenth break brings the budget from 1 to 0 and writes the dots; the member loop and
        // further calls of Value then stop.
        if (--budget_ <= 0) text += " ... ";
    }
    int budget_ = kElementBudget;
};

std::string FetchLine(IEditorView& view, int line) {
    std::vector<char> buffer(100);
    std::uint32_t needed = 0;
    if (view.GetLineText(line, static_cast<std::uint32_t>(buffer.size()), buffer.data(), &needed) != EdStatus::kOk)
        return {};
    // The first call must report kOk together with a larger size for the second attempt to happen;
    // any other status gives an empty string. The result ends at the first zero byte in the
    // buffer.
    if (needed > buffer.size()) {
        buffer.resize(needed);
        if (view.GetLineText(line, needed, buffer.data(), &needed) != EdStatus::kOk) return {};
    }
    return std::string(buffer.data());
}

std::string FetchSelection(IEditorView& view) {
    std::vector<char> buffer(100);
    std::uint32_t needed = 0;
    if (view.GetSelectedText(static_cast<std::uint32_t>(buffer.size()), buffer.data(), &needed) != EdStatus::kOk)
        return {};
    if (needed > buffer.size()) {
        buffer.resize(needed);
        if (view.GetSelectedText(needed, buffer.data(), &needed) != EdStatus::kOk) return {};
    }
    return std::string(buffer.data());
}

bool Before(const EdIfPos& a, const EdIfPos& b) { return a.line < b.line || (a.line == b.line && a.column < b.column); }

}  // namespace

// In "p->a[i].b + 1", index 8 (the b) gives "p->a[i].b", index 3 (the a) gives "p->a[i]", and
// index 5 (the i) gives just "i", because both scans stop at a bracket that encloses the starting
// point.
std::string DgExpressionAt(const std::string& line, int index) {
    if (line.empty()) return {};
    const int last = static_cast<int>(line.size()) - 1;
    // A caret behind the last character is still usable: in "abc", index 3 is pulled back to 2.
    index = std::max(0, std::min(index, last));
    int start = index;
    // The nearest identifier character wins, and at equal distance the left one, so a point just
    // behind a name still finds it. With none in reach the start stays at the index itself.
    for (const int offset : {0, -1, 1, -2, 2}) {
        const int at = index + offset;
        if (at >= 0 && at <= last && IsIdentifier(line[at])) {
            start = at;
            break;
        }
    }
    // Leftwards: members, pointers and subscripts belong to the expression. The first
    // character of the line is looked at as any other, so that "(x" gives "x".
    int from = start + 1, depth = 0;
    for (int i = start; i >= 0; --i) {
        const char c = line[i];
        if (IsIdentifier(c) || c == '.' || (c == '>' && i > 0 && line[i - 1] == '-') ||
            (c == '-' && i < last && line[i + 1] == '>')) {
            from = i;
        } else if (c == ']') {
            ++depth;
            from = i;
        } else if (c == '[') {
            // An opening bracket without a closing one seen before it means the scan started
            // inside a subscript, so the outer array is not taken.
            if (depth == 0) break;
            --depth;
            from = i;
        } else if (depth > 0) {
            from = i;
        } else {
            break;
        }
    }
    // Rightwards: the identifier and its subscripts.
    int to = start;
    depth = 0;
    for (; to <= last; ++to) {
        const char c = line[to];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && !IsIdentifier(c)) {
            break;
        }
    }
    // The left bound begins one past the start and moves only when a character is accepted. If
    // both scans reject the start, the right bound is smaller than the left one and the result is
    // empty.
    return to > from ? line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) : std::string();
}

std::string DgHoverText(const std::string& expression) {
    if (expression.empty()) return {};
    const DkContext context = DkContext::GetCurrentContext();
    DkExpression compiled;
    if (compiled.CompileIn(expression, context, false) != 0) return {};
    DkValue value;
    const std::uint16_t status = compiled.EvaluateIn(value, context, false, nullptr, true);
    // Unavailable values get a text of their own, without a type, while other failures show no
    // hover at all.
    if (status == kDgValueUnavailable) return expression + " = " + DgInspectText::kUnavailable;
    if (status != 0) return {};
    HoverWriter writer;
    writer.text = Name(TypeOf(value)) + " " + expression + " = ";
    writer.Value(value, 0, kDepth);
    writer.text += ";";
    if (writer.text.size() > kMaxText) writer.text.resize(kMaxText);
    return writer.text;
}

std::string DgEditorHoverText(IEditorView& view, const EdIfPos& position) {
    EdIfPos start, end;
    bool nonEmpty = false;
    std::string expression;
    if (view.GetSelection(&start, &end, &nonEmpty) == EdStatus::kOk && nonEmpty) {
        // The selection's ends can come in either order, so they are sorted before the test, which
        // counts both ends as inside.
        if (Before(end, start)) std::swap(start, end);
        if (!Before(position, start) && !Before(end, position)) expression = FetchSelection(view);
    }
    // Reached also when the selected text could not be fetched. Editor columns count from 1 and
    // string indexes from 0.
    if (expression.empty()) expression = DgExpressionAt(FetchLine(view, position.line), position.column - 1);
    return DgHoverText(expression);
}

std::string DgEditorExpressionAtCaret(IEditorView& view) {
    EdIfPos start, end;
    bool nonEmpty = false;
    if (view.GetSelection(&start, &end, &nonEmpty) != EdStatus::kOk) return {};
    // A selection whose text cannot be fetched gives an empty result here, with no second try on
    // the line.
    if (nonEmpty) return FetchSelection(view);
    return DgExpressionAt(FetchLine(view, start.line), start.column - 1);
}
