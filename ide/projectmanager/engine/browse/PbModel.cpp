/*
 * Turns the declaration model back into text, token positions into file locations, and qualified
 * names into database entities. TextOf runs a node's Print into a reused stream; a node writes its
 * own part and calls Print on the nodes it holds. Resolving also works on text: a nested name
 * becomes a list of component strings, which the database looks up starting from the given scope.
 */
#include "ide/projectmanager/engine/browse/PbModel.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"

namespace {

// The texts of names and declarators are printed for every declaration the parser records:
// a stream per nesting level (printing one thing may print another) is made once per thread
// and emptied for each use, instead of a stream made and destroyed each time.
template <typename T>
std::string Printed(const T& printable)
{
    // Held by pointer because a nested call may grow the vector while the outer call still uses a
    // reference to its own stream.
    thread_local std::vector<std::unique_ptr<std::ostringstream>> streams;
    thread_local size_t depth = 0;
    if (depth == streams.size())
        streams.push_back(std::make_unique<std::ostringstream>());
    std::ostringstream& out = *streams[depth];
    out.str(std::string());
    // Replacing the text does not reset the stream's error flags; this does.
    out.clear();
    ++depth;
    // Lowers the depth even when Print throws, as it does for an empty nested name. Otherwise the
    // level would stay taken for the rest of the thread.
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{depth};
    printable.Print(out);
    return out.str();
}

template <typename List>
void PrintParams(std::ostream& out, const List& parameters)
{
    bool first = true;
    for (PbParam* parameter : parameters) {
        if (!first)
            out << ", ";
        first = false;
        parameter->Print(out);
    }
}

}  // namespace

std::string TextOf(const PbName& name) { return Printed(name); }
std::string TextOf(const PbNestedName& name) { return Printed(name); }
std::string TextOf(const PbDecl& decl) { return Printed(decl); }
std::string TextOf(const PbTypeId& typeId) { return Printed(typeId); }
std::string TextOf(const PbParam& param) { return Printed(param); }

void PrintQualifiers(std::ostream& out, unsigned word)
{
    if ((word & kPbConst) != 0)
        out << "const ";
    if ((word & kPbVolatile) != 0)
        out << "volatile ";
}

void PrintTokens(std::ostream& out, const PbTokenList& tokens)
{
    bool first = true;
    for (const PbToken& token : tokens) {
        if (!first)
            out << ' ';
        first = false;
        out << token.text;
    }
}

PbToken PbTokenWithText(const char* text, const PbLocationRecord& location)
{
    // Line -1 and the null file make MakeLocations return invalid locations for this token; the
    // columns and the leading word are kept. The text is referred to, not copied.
    PbToken token{text, location};
    token.location.first_line = -1;
    token.location.last_line = -1;
    token.location.file = nullptr;
    return token;
}

std::pair<PbLocation, PbLocation> MakeLocations(const PbFileTable& files, const PbLocationRecord& location)
{
    if (location.first_line == -1 || location.file == nullptr)
        return {};
    const PbFileRecord* record = files.FindFile(location.file);
    return {PbLocation(record, location.first_line, location.first_column),
            PbLocation(record, location.last_line, location.last_column)};
}

PbLocation TokenLocation(const PbFileTable& files, const PbToken& token)
{
    return MakeLocations(files, token.location).first;
}

void PbName::Print(std::ostream& out) const { PrintTokens(out, *tokens_); }

PbLocation PbName::Location(const PbFileTable& files) const
{
    // A name is located at its first token, so prepending a token also moves the name.
    if (tokens_->empty())
        return {};
    return TokenLocation(files, tokens_->front());
}

void PbNestedName::Print(std::ostream& out) const
{
    if (empty())
        throw std::logic_error("Attempt to print empty nested name!");
    bool first = true;
    for (PbName* component : *this) {
        if (!first)
            out << "::";
        first = false;
        component->Print(out);
    }
}

PbName* PbNestedName::BaseName() const
{
    if (empty())
        throw std::logic_error("Attempt to get base name of empty nested name!");
    return back();
}

std::vector<std::string> PbNestedName::Components() const
{
    std::vector<std::string> result;
    for (PbName* component : *this)
        result.push_back(TextOf(*component));
    return result;
}

// Resolves only what stands before the last component: for A::B::f it looks up A::B. A plain f has
// no qualifier and yields the given scope itself, which may be null. Null also comes back when the
// qualifier does not resolve or is not a composite.
PbCompositeInfo* PbNestedName::ResolveScope(const PbDatabase& database, PbCompositeInfo* scope) const
{
    std::vector<std::string> names = Components();
    if (!names.empty())
        names.pop_back();
    PbInfo* found = names.empty() ? scope : database.Resolve(names, scope);
    return found != nullptr ? found->AsComposite() : nullptr;
}

// Looks up the whole name, last component included; an empty name stands for the scope.
PbInfo* PbNestedName::ResolveAll(const PbDatabase& database, PbCompositeInfo* scope) const
{
    const std::vector<std::string> names = Components();
    return names.empty() ? scope : database.Resolve(names, scope);
}

void PbNamedType::Print(std::ostream& out) const
{
    PrintQualifiers(out, Qualifiers());
    if (name_ != nullptr)
        name_->Print(out);
}

PbInfo* PbNamedType::ResolveEntity(const PbDatabase& database, PbCompositeInfo* scope) const
{
    return name_ == nullptr ? nullptr : name_->ResolveAll(database, scope);
}

void PbPtrDecl::Print(std::ostream& out) const
{
    // The mark goes before the inner text, and qualifiers between them: a const pointer p prints
    // as "*const p", a pointer to a pointer as "**p".
    out << '*';
    PrintQualifiers(out, Qualifiers());
    Inner()->Print(out);
}

void PbRefDecl::Print(std::ostream& out) const
{
    out << '&';
    Inner()->Print(out);
}

void PbFuncDecl::Print(std::ostream& out) const
{
    Inner()->Print(out);
    PrintParameters(out);
    // These belong to the function and not to a declarator part, so they follow the parameters:
    // "f(int)const ".
    PrintQualifiers(out, functionQualifiers_);
}

void PbFuncDecl::PrintParameters(std::ostream& out) const
{
    // An empty list is written out, so f() reads "f(void)".
    out << '(';
    if (parameters_->empty())
        out << "void";
    else
        PrintParams(out, *parameters_);
    out << ')';
}

void PbFuncPtrDecl::Print(std::ostream& out) const
{
    // The parentheses bind the star to the name, giving "(*handler)(int)"; without them it would
    // read as a function returning a pointer.
    out << "(*";
    Inner()->Print(out);
    out << ')';
    PrintParameters(out);
}

void PbDeclId::Print(std::ostream& out) const
{
    if (name_ != nullptr)
        name_->Print(out);
}

// An unnamed declarator answers with the empty name, so BaseName can be asked of any chain, while
// Name throws.
PbName* PbDeclId::BaseName() const { return name_ == nullptr ? empty_ : name_->BaseName(); }

PbNestedName* PbDeclId::Name() const
{
    if (name_ == nullptr)
        throw std::logic_error("Attempt to get name of unnamed declarator!");
    return name_;
}

void PbTypeId::Print(std::ostream& out) const
{
    type_->Print(out);
    declarator_->Print(out);
}

void PbClassParam::Print(std::ostream& out) const { PrintTokens(out, *tokens_); }

void PbTemplateParam::Print(std::ostream& out) const
{
    PrintTokens(out, *tokens_);
    out << '<';
    PrintParams(out, *parameters_);
    out << '>';
}
