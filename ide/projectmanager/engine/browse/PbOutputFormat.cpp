/*
 * Turns browse entities and messages into readable text lines or an XML document. An entity
 * reaches a format in two steps: AddItem hands it the format, and a filled PbOutputItem passes its
 * kind, location and attributes to AddEntity. Both formats collect in memory and write to the
 * stream only in Finish, and both take their names for a kind from one table. The text format
 * reduces paths to file names and sorts its lines, while the XML format keeps paths as given and
 * in arrival order.
 */
#include "ide/projectmanager/engine/browse/PbOutputFormat.h"

#include <algorithm>
#include <tuple>

#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

struct KindNames {
    int kind;
    const char* word;
    const char* element;
};

// The word is for readers and may hold spaces or brackets; the element becomes an XML tag, where
// those are not allowed. A kind missing here gets kUnknownKind, so both formats still print it.
constexpr KindNames kKindNames[] = {
    {kPbClass, "class", "class"},
    {kPbEnum, "enumeration", "enumeration"},
    {kPbUnion, "union", "union"},
    {kPbTypedef, "typedef", "typedef"},
    {kPbFunction, "(member) function", "function"},
    {kPbField, "field", "field"},
    {kPbEnumConstant, "enumeration constant", "enumerationConstant"},
    {kPbNamespace, "namespace", "namespace"},
    {kPbVariable, "variable", "variable"},
    {kPbMacro, "preprocessor macro", "macro"},
    {kPbFunctionTemplate, "template function", "templatFunction"},
    {kPbClassTemplate, "template class", "templateClass"},
};
constexpr KindNames kUnknownKind = {-1, "unknown item", "unknown"};

const KindNames& NamesOf(int kind)
{
    for (const KindNames& names : kKindNames)
        if (names.kind == kind)
            return names;
    return kUnknownKind;
}

std::string EntityText(int kind, const std::string& name)
{
    // For kPbField and the name size this gives: Here is field 'size'.
    return "Here is " + PbTextFormat::KindWord(kind) + " '" + name + "'";
}

void AddLocation(const PxXmlNode& node, const std::string& file, int line, int column)
{
    PxXmlNode location = node.NewChild("location");
    location.NewChild("file").SetValue("name", file);
    location.SetValue("line", line);
    location.SetValue("column", column);
}

}  // namespace

void PbOutputItem::SendTo(PbOutputFormat* format) const { format->AddEntity(kind_, location_, *this); }

void PbOutputFormat::AddItem::Apply(const std::string&, PbInfo* entity) { entity->Output(&format_); }

std::string FileNamePart(const std::string& path)
{
    // The colon covers a drive without a slash: C:a.h gives a.h, as does C:/src/a.h. A path that
    // ends in a separator gives an empty string.
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string PbTextFormat::KindWord(int kind) { return NamesOf(kind).word; }

void PbTextFormat::AddMessage(const std::string& file, int line, int column, const std::string& text)
{
    lines_.push_back({FileNamePart(file), text, line, column});
}

void PbTextFormat::AddEntity(int kind, const PbLocation& location, const PbOutputItem& item)
{
    // The placeholder stands in only when the attribute is missing; a name that is set but empty
    // prints as empty quotes.
    const auto name = item.Attributes().find("name");
    AddMessage(location.FileName(), location.Line(), location.Column(),
               EntityText(kind, name == item.Attributes().end() ? "<Unnamed>" : name->second));
}

PbTextLine PbTextFormat::LineFor(const PbInfo& entity, bool fileNameOnly)
{
    const std::string file = entity.File();
    return {fileNameOnly ? FileNamePart(file) : file, EntityText(entity.Kind(), entity.BaseName()), entity.Line(),
            entity.Column()};
}

void PbTextFormat::Finish()
{
    std::sort(lines_.begin(), lines_.end(), [](const PbTextLine& a, const PbTextLine& b) {
        return std::tie(a.file, a.line, a.column, a.text) < std::tie(b.file, b.line, b.column, b.text);
    });
    for (const PbTextLine& line : lines_)
        stream_ << line.file << ':' << line.line << ':' << line.column << ": " << line.text << '\n';
}

std::string PbXmlFormat::ElementName(int kind) { return NamesOf(kind).element; }

PbXmlFormat::PbXmlFormat(std::ostream& stream)
    : PbOutputFormat(stream), document_(std::make_unique<PxXmlTree>("browseInfo"))
{
}

// Defined here because the header only forward-declares PxXmlTree, and unique_ptr needs the
// complete type to delete it.
PbXmlFormat::~PbXmlFormat() = default;

void PbXmlFormat::AddEntity(int kind, const PbLocation& location, const PbOutputItem& item)
{
    PxXmlNode element = document_->Root().NewChild(ElementName(kind));
    AddLocation(element, location.FileName(), location.Line(), location.Column());
    for (const auto& [key, value] : item.Attributes())
        element.SetValue(key, value);
}

void PbXmlFormat::AddMessage(const std::string& file, int line, int column, const std::string& text)
{
    PxXmlNode element = document_->Root().NewChild("message");
    AddLocation(element, file, line, column);
    element.SetValue("text", text);
}

void PbXmlFormat::Finish() { document_->WriteTo(stream_); }
