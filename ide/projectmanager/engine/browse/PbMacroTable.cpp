/*
 * Keeps the macros in force and turns a macro use into text. Lookups by name go through Find, and
 * changes to single names are announced before the map is touched, so an observer can still see
 * the old state. The table's Expand methods check the macro's kind, then leave the work to the
 * definition, which joins its replacement tokens and fills in arguments without rescanning the
 * result. Evaluate hands an #if expression to a parser that works on this table.
 */
#include "ide/projectmanager/engine/browse/PbMacroTable.h"

#include <algorithm>
#include <stdexcept>

#include "ide/projectmanager/engine/browse/PbExpressionParser.h"

namespace {

std::string Join(const PbTokenTexts& tokens)
{
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += tokens[i];
    }
    return text;
}

}  // namespace

std::string PbMacroDefinition::Expand() const
{
    if (kind != kObjectLike)
        throw std::logic_error("Expansion of function-like macro without arguments");
    std::string result;
    // The separator is held back until the next token is known, so that ## can cancel it: the
    // tokens a ## b c give "ab c".
    const char* separator = "";
    for (const std::string& token : replacement) {
        if (token == "##") {
            separator = "";
            continue;
        }
        result += separator;
        result += token;
        separator = " ";
    }
    return result;
}

std::string PbMacroDefinition::Expand(const std::vector<PbTokenTexts>& arguments) const
{
    if (kind != kFunctionLike)
        throw std::logic_error("Expansion of object-like macro with arguments");
    // A use without arguments, F(), comes as one empty argument; for a macro without
    // parameters that is the right count, not a mismatch.
    if (parameters.empty() && arguments.size() == 1 && arguments.front().empty())
        return Expand(std::vector<PbTokenTexts>());
    // A wrong number of arguments is not an error here: the use expands to nothing. An exception
    // is kept for asking the wrong kind of macro.
    if (arguments.size() != parameters.size())
        return {};
    const auto argumentText = [&](size_t position) {
        // Positions come from parameterOf and the counts were compared above, so this throw guards
        // an invariant and does not depend on the macro's use.
        if (position >= arguments.size())
            throw std::logic_error("Position " + std::to_string(position) +
                                   " is outside range of macro argument vector of length " +
                                   std::to_string(arguments.size()) + " [REPLACEMENT: " + Join(replacement) + "]");
        return Join(arguments[position]);
    };
    // The index of the parameter with this name, the first if a name occurs twice, or -1 for an
    // ordinary token.
    const auto parameterOf = [&](const std::string& token) -> long {
        const auto found = std::find(parameters.begin(), parameters.end(), token);
        return found == parameters.end() ? -1 : found - parameters.begin();
    };
    std::string result;
    const char* separator = "";
    for (size_t i = 0; i < replacement.size(); ++i) {
        const std::string& token = replacement[i];
        if (token == "##") {
            separator = "";
        } else if (token == "#") {
            // A trailing # has nothing to take and adds nothing.
            if (++i == replacement.size())
                break;
            const long parameter = parameterOf(replacement[i]);
            if (parameter >= 0)
                result += separator + ('"' + argumentText(static_cast<size_t>(parameter)) + '"');
            else
                result += replacement[i];
        } else if (const long parameter = parameterOf(token); parameter >= 0) {
            // With parameter x and replacement x ## _t, the argument my gives "my_t". An empty
            // argument still writes its separator, so its neighbours end up two spaces apart.
            result += separator + argumentText(static_cast<size_t>(parameter));
            separator = " ";
        } else {
            result += separator + token;
            separator = " ";
        }
    }
    return result;
}

void PbMacroTable::DefineObjectLike(const std::string& name, PbTokenTexts replacement)
{
    // Asking through Find reports a read even when the name is taken, since the outcome depended
    // on it; a write is reported only if the definition is really made.
    if (Find(name) != nullptr)
        return;
    if (observer_ != nullptr)
        observer_->Wrote(name);
    macros_.try_emplace(name, PbMacroDefinition{PbMacroDefinition::kObjectLike, {}, std::move(replacement)});
}

void PbMacroTable::DefineFunctionLike(const std::string& name, PbTokenTexts parameters, PbTokenTexts replacement)
{
    if (Find(name) != nullptr)
        return;
    if (observer_ != nullptr)
        observer_->Wrote(name);
    macros_.try_emplace(
        name, PbMacroDefinition{PbMacroDefinition::kFunctionLike, std::move(parameters), std::move(replacement)});
}

int PbMacroTable::Undefine(const std::string& name)
{
    // Reported even for a name that is not defined. The result is the number of definitions
    // removed, 1 or 0.
    if (observer_ != nullptr)
        observer_->Wrote(name);
    return static_cast<int>(macros_.erase(name));
}

// The pointer leads into the map. It survives the insertion of other names, but not the removal of
// this one or a Clear.
const PbMacroDefinition* PbMacroTable::Find(std::string_view name) const
{
    const auto found = macros_.find(name);
    const PbMacroDefinition* definition = found != macros_.end() ? &found->second : nullptr;
    if (observer_ != nullptr)
        observer_->Read(name, definition);
    return definition;
}

// Unlike the Define methods this replaces an existing definition, and it reports no read.
void PbMacroTable::Assign(const std::string& name, const PbMacroDefinition* definition)
{
    if (observer_ != nullptr)
        observer_->Wrote(name);
    if (definition == nullptr)
        macros_.erase(name);
    else
        macros_.insert_or_assign(name, *definition);
}

void PbMacroTable::DefinePredefined(const std::string& name, const std::string& value)
{
    // A name such as "F()" becomes the function-like macro F without parameters or replacement, so
    // its uses expand to nothing and the value is not used. Otherwise the value is stored as a
    // single token, not split at spaces.
    const size_t parenthesis = name.rfind('(');
    if (parenthesis != std::string::npos)
        DefineFunctionLike(name.substr(0, parenthesis), {}, {});
    else
        DefineObjectLike(name, {value});
}

bool PbMacroTable::IsMacro(std::string_view name, int kind) const
{
    const PbMacroDefinition* definition = Find(name);
    return definition != nullptr && definition->kind == kind;
}

std::string PbMacroTable::ExpandObjectLike(const std::string& name) const
{
    // Callers must have made sure of the kind, as with IsMacro: an undefined name or a
    // function-like macro throws.
    const PbMacroDefinition* definition = Find(name);
    if (definition == nullptr || definition->kind != PbMacroDefinition::kObjectLike)
        throw std::logic_error("Expansion of undefined object-like macro '" + name + "'");
    return definition->Expand();
}

std::string PbMacroTable::ExpandFunctionLike(const std::string& name, const std::vector<PbTokenTexts>& arguments) const
{
    const PbMacroDefinition* definition = Find(name);
    if (definition == nullptr || definition->kind != PbMacroDefinition::kFunctionLike)
        throw std::logic_error("Expansion of undefined function-like macro '" + name + "'");
    return definition->Expand(arguments);
}

std::int32_t PbMacroTable::Evaluate(const std::string& expression) const
{
    PbExpressionParser parser(*this);
    return parser.Parse(expression);
}
