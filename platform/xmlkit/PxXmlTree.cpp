/*
 * Holds one XML document in a pugixml tree and moves it between files, buffers and streams. Load
 * and Parse both end in ParseBuffer, which leaves either a tree with one root element or an empty
 * tree and an error text. SaveAs and WriteTo take their bytes from Text, so a file and a stream
 * get the same output. A move leaves document_ null, so the methods check it or create it anew.
 * PxXmlNode handles point into the document and are dead once it is reset.
 */
#include "platform/xmlkit/PxXmlTree.h"

#include <ostream>
#include <pugixml.hpp>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"
#include "platform/xmlkit/PxXmlName.h"

namespace {

// Line ends are kept as written (no end-of-line normalisation), so a value holding "\r\n"
// reads back unchanged; a value of blanks only is kept when it is an element's only content.
constexpr unsigned kParseOptions =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
// Text writes the declaration itself, so pugixml must not add a second one.
constexpr unsigned kFormatOptions = pugi::format_indent | pugi::format_no_declaration;
// Indentation grows with depth, so a deeply nested tree would give output quadratic in its
// size; beyond this depth the document is written without indentation.
constexpr int kMaxIndentedDepth = 64;
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Appends each piece pugixml hands over to the caller's string, which must outlive the writer.
class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

// Walks with a loop rather than recursion, so deep input cannot exhaust the call stack. The root
// element is depth 0 and texts count too: with limit 64, a text inside the 65th nested element is
// at depth 65 and gives true.
bool DeeperThan(const pugi::xml_node& top, int limit)
{
    int depth = 0;
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > limit)
                return true;
            continue;
        }
        // Climbs from a last sibling to the nearest ancestor that has a next one; stopping at top
        // keeps the walk inside the subtree.
        while (node && !node.next_sibling() && node != top) {
            node = node.parent();
            --depth;
        }
        if (!node || node == top)
            break;
        node = node.next_sibling();
    }
    return false;
}

size_t TopLevelElements(const pugi::xml_document& document)
{
    size_t count = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        count += node.type() == pugi::node_element ? 1 : 0;
    return count;
}

}  // namespace

PxXmlTree::PxXmlTree() : document_(std::make_unique<pugi::xml_document>()) {}

PxXmlTree::PxXmlTree(std::string_view rootName) : PxXmlTree()
{
    CreateRoot(rootName);
}

PxXmlTree::PxXmlTree(std::wstring_view rootName) : PxXmlTree(std::string_view(IfU2M(rootName))) {}

PxXmlTree::PxXmlTree(const PxXmlTree& other) : PxXmlTree()
{
    *this = other;
}

PxXmlTree& PxXmlTree::operator=(const PxXmlTree& other)
{
    // Resetting a document from itself would empty it before the copy starts.
    if (this == &other)
        return *this;
    if (!document_)
        document_ = std::make_unique<pugi::xml_document>();
    if (other.document_)
        document_->reset(*other.document_);
    else
        document_->reset();
    return *this;
}

// Moves hand over the document pointer, so the nodes stay where they are. Defaulted here because
// the header only declares pugi::xml_document, and unique_ptr needs the full type to delete it.
PxXmlTree::PxXmlTree(PxXmlTree&&) noexcept = default;
PxXmlTree& PxXmlTree::operator=(PxXmlTree&&) noexcept = default;
PxXmlTree::~PxXmlTree() = default;

bool PxXmlTree::ParseBuffer(std::string_view text, const std::string& origin)
{
    if (!document_)
        document_ = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document_->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    // pugixml keeps what it parsed before the error, so the partial tree has to be dropped.
    if (!result) {
        document_->reset();
        error_ = origin + ": offset " + std::to_string(result.offset) + ": " + result.description();
        return false;
    }
    // pugixml takes several roots without complaint: "<a/><b/>" parses and is refused only here.
    if (TopLevelElements(*document_) != 1) {
        document_->reset();
        error_ = origin + ": the document must have exactly one root element";
        return false;
    }
    error_.clear();
    return true;
}

bool PxXmlTree::Load(std::string_view path)
{
    const std::string file = platform::ToPosixPath(path);
    std::string bytes;
    if (file.empty() || !platform::ReadWholeFile(file, bytes)) {
        if (document_)
            document_->reset();
        error_ = "cannot read '" + file + "'";
        return false;
    }
    return ParseBuffer(bytes, file);
}

bool PxXmlTree::Load(std::wstring_view path)
{
    return Load(std::string_view(IfU2M(path)));
}

bool PxXmlTree::Parse(std::string_view text)
{
    return ParseBuffer(text, "XML text");
}

PxXmlNode PxXmlTree::CreateRoot(std::string_view name)
{
    if (!document_)
        document_ = std::make_unique<pugi::xml_document>();
    // The old nodes go before the name is looked at, so an empty name leaves an empty tree.
    document_->reset();
    if (name.empty())
        return PxXmlNode();
    return PxXmlNode(document_->append_child(pxxml::EncodeName(name).c_str()).internal_object());
}

PxXmlNode PxXmlTree::Root() const
{
    return document_ ? PxXmlNode(document_->document_element().internal_object()) : PxXmlNode();
}

std::string PxXmlTree::Text() const
{
    std::string out = kDeclaration;
    if (document_) {
        StringWriter writer(out);
        const unsigned format = DeeperThan(*document_, kMaxIndentedDepth) ? (kFormatOptions | pugi::format_raw) : kFormatOptions;
        document_->save(writer, "  ", format, pugi::encoding_utf8);
        // Raw output has no line breaks of its own; this one ends the file.
        if (format & pugi::format_raw)
            out.push_back('\n');
    }
    return out;
}

bool PxXmlTree::SaveAs(std::string_view path) const
{
    const std::string file = platform::ToPosixPath(path);
    if (file.empty()) {
        error_ = "no file name given";
        return false;
    }
    if (!platform::WriteFileAtomically(file, Text(), &error_))
        return false;
    error_.clear();
    return true;
}

bool PxXmlTree::SaveAs(std::wstring_view path) const
{
    return SaveAs(std::string_view(IfU2M(path)));
}

bool PxXmlTree::WriteTo(std::ostream& out) const
{
    const std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}
