/*
 * Parses the dependency file in a single forward scan into a flat array of elements linked by
 * indices, and answers queries on it through light Node handles. Parse keeps a stack of open
 * elements, hands the text before each markup to AddText, and links each new element to its parent
 * or its previous sibling. A text stays a range of the input unless it holds entities, in which
 * case Decode stores a converted copy. Nodes and the views they return therefore depend on both
 * the document and the input text. Input outside the supported subset ends the scan with false,
 * and the elements gathered until then are not to be used.
 */
#include "ide/projectmanager/engine/build/PmiDepDocument.h"

#include "platform/xmlkit/PxXmlNode.h"

namespace {

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// ASCII letters only: a name that begins with another character makes Parse answer false and so
// goes to the general reader.
bool IsNameStart(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':';
}

bool IsNameChar(char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// True for an empty text as well, which Parse relies on when nothing follows the last markup.
bool AllSpace(std::string_view text)
{
    for (char ch : text) {
        if (!IsSpace(ch))
            return false;
    }
    return true;
}

}  // namespace

std::string_view PmiDepDocument::TextOf(const Element& element) const
{
    if ((element.flags & kHasText) == 0)
        return {};
    // Here `text` is an index into decoded_ and textLength is not used; otherwise the two describe
    // a range of the file's text.
    if (element.flags & kDecoded)
        return decoded_[element.text];
    return text_.substr(element.text, element.textLength);
}

std::string_view PmiDepDocument::Node::Name() const
{
    return document_->NameOf(document_->elements_[size_t(index_)]);
}

// The node must be a valid one, since its index is used unchecked; test it first. NextSibling
// below does accept an empty node.
PmiDepDocument::Node PmiDepDocument::Node::FirstChild() const
{
    return Node(document_, document_->elements_[size_t(index_)].firstChild);
}

PmiDepDocument::Node PmiDepDocument::Node::FirstChild(std::string_view name) const
{
    Node child = FirstChild();
    // The first child may itself be the match; only when it is not does the search move on to its
    // siblings. Without children the empty node is returned.
    return child && child.Name() != name ? child.NextSibling(name) : child;
}

PmiDepDocument::Node PmiDepDocument::Node::NextSibling() const
{
    return index_ < 0 ? Node() : Node(document_, document_->elements_[size_t(index_)].nextSibling);
}

PmiDepDocument::Node PmiDepDocument::Node::NextSibling(std::string_view name) const
{
    Node next = NextSibling();
    while (next && next.Name() != name)
        next = next.NextSibling();
    return next;
}

bool PmiDepDocument::Node::GetValue(std::string_view name, std::string& out) const
{
    Node value = FirstChild(name);
    if (!value)
        return false;
    // An element without text counts as found: it gives an empty string and true. Only a missing
    // element leaves `out` unchanged.
    out = document_->TextOf(document_->elements_[size_t(value.index_)]);
    return true;
}

// Appends to `out` without clearing it, and returns how many values this call added, not the size
// of the vector.
int PmiDepDocument::Node::GetMultiValue(std::string_view name, std::vector<std::string>& out) const
{
    int count = 0;
    for (Node value = FirstChild(name); value; value = value.NextSibling(name)) {
        out.emplace_back(document_->TextOf(document_->elements_[size_t(value.index_)]));
        ++count;
    }
    return count;
}

bool PmiDepDocument::Node::GetValue(std::string_view name, unsigned& out) const
{
    // The general reader's rule, so both readers agree on every value.
    std::string value;
    unsigned long long bits = 0;
    if (!GetValue(name, value) || !PxXmlNode::ParseInteger(value, bits))
        return false;
    // Keeps the low 32 bits, so 4294967297 is read as 1.
    out = unsigned(bits);
    return true;
}

// The five predefined entities; any other reference is left to the general reader.
bool PmiDepDocument::Decode(std::string_view raw, Element& element)
{
    // Without a reference nothing is copied. The offset is a pointer difference, so `raw` must be
    // a view into text_.
    if (raw.find('&') == std::string_view::npos) {
        element.text = uint32_t(raw.data() - text_.data());
        element.textLength = uint32_t(raw.size());
        return true;
    }
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(raw.size());
    for (size_t at = 0; at < raw.size();) {
        if (raw[at] != '&') {
            out += raw[at++];
            continue;
        }
        bool known = false;
        for (const auto& [entity, ch] : kEntities) {
            // compare stops at the end of `raw`, so a reference cut short, such as "&am", simply
            // matches no entry and is refused below.
            if (raw.compare(at, entity.size(), entity) == 0) {
                out += ch;
                at += entity.size();
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    element.flags |= kDecoded;
    element.text = uint32_t(decoded_.size());
    // "a&amp;b" is stored as "a&b". A deque does not move its strings when one is appended, so
    // views already given out stay valid.
    decoded_.push_back(std::move(out));
    return true;
}

// A text between two markups of `element`. White space alone counts only when it is all the
// element holds: nothing kept before it and its end tag right after it.
bool PmiDepDocument::AddText(std::string_view raw, int32_t index)
{
    if (raw.empty())
        return true;
    // Outside the root element only white space is allowed.
    if (index < 0)
        return AllSpace(raw);
    Element& element = elements_[size_t(index)];
    const char* after = raw.data() + raw.size();
    // "<a>  </a>" keeps its two blanks, while those in "<a> <b/></a>" are layout and are dropped.
    // Reading after[1] is within bounds because Parse has checked that a character follows the
    // '<'.
    if (AllSpace(raw) && ((element.flags & kHasContent) || after[0] != '<' || after[1] != '/'))
        return true;
    element.flags |= kHasContent;
    // The first text wins: in "<a>x<b/>y</a>" the value is "x", and "y" is passed over.
    if (element.flags & kHasText)
        return true;
    element.flags |= kHasText;
    return Decode(raw, element);
}

bool PmiDepDocument::Parse(std::string_view text)
{
    elements_.clear();
    decoded_.clear();
    // The byte order mark is cut off before text_ is set, so all offsets count from the character
    // after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Offsets are 32-bit.
    if (text.size() >= 0xFFFFFFFFu)
        return false;
    text_ = text;
    // Only an estimate to avoid repeated growth; a denser file still fits, as the vector grows as
    // needed.
    elements_.reserve(text.size() / 48);
    // The open elements, each with its last child so far.
    std::vector<std::pair<int32_t, int32_t>> open;
    bool rootClosed = false;
    size_t at = 0;
    const size_t size = text.size();
    while (at < size) {
        size_t markup = text.find('<', at);
        if (markup == std::string_view::npos)
            return AllSpace(text.substr(at)) && rootClosed && open.empty();
        // Ensures that a character follows the '<', which both the choice of markup below and
        // AddText depend on.
        if (markup + 1 >= size)
            return false;
        // Must come before the markup is handled, while the top of the stack is still the element
        // that the text belongs to.
        if (!AddText(text.substr(at, markup - at), open.empty() ? -1 : open.back().first))
            return false;
        const char kind = text[markup + 1];
        if (kind == '?') {
            size_t end = text.find("?>", markup + 2);
            if (end == std::string_view::npos)
                return false;
            // A declared encoding other than UTF-8 is converted by the general reader.
            std::string_view instruction = text.substr(markup, end - markup);
            if (instruction.find("encoding") != std::string_view::npos &&
                instruction.find("UTF-8") == std::string_view::npos && instruction.find("utf-8") == std::string_view::npos)
                return false;
            at = end + 2;
        } else if (kind == '!') {
            if (text.compare(markup, 4, "<!--") != 0)
                return false;  // a document type or a CDATA section
            size_t end = text.find("-->", markup + 4);
            if (end == std::string_view::npos)
                return false;
            at = end + 3;
        } else if (kind == '/') {
            size_t start = markup + 2;
            size_t end = start;
            while (end < size && IsNameChar(text[end]))
                ++end;
            std::string_view name = text.substr(start, end - start);
            while (end < size && IsSpace(text[end]))
                ++end;
            // An end tag must name the innermost open element, so "<a><b></a>" is refused. The
            // test for an empty stack comes first, as back() needs an entry.
            if (open.empty() || end >= size || text[end] != '>' ||
                NameOf(elements_[size_t(open.back().first)]) != name)
                return false;
            open.pop_back();
            rootClosed = open.empty();
            at = end + 1;
        } else {
            // After the root has closed, a second top-level element is refused; comments and
            // processing instructions may still follow.
            if (rootClosed || !IsNameStart(kind))
                return false;
            size_t start = markup + 1;
            size_t end = start;
            while (end < size && IsNameChar(text[end]))
                ++end;
            const size_t nameLength = end - start;
            if (nameLength > 0xFFFF || text.substr(start, nameLength).find("_x") != std::string_view::npos)
                return false;  // an escaped name: the general reader decodes it
            // The engine writes no attributes: an element with any is left to the general reader.
            while (end < size && IsSpace(text[end]))
                ++end;
            if (end >= size || (text[end] != '>' && text[end] != '/'))
                return false;
            const bool empty = text[end] == '/';
            if (empty && (end + 1 >= size || text[end + 1] != '>'))
                return false;
            // Elements are numbered in document order, so the root gets index 0, which Root()
            // counts on.
            const int32_t index = int32_t(elements_.size());
            Element element;
            element.name = uint32_t(start);
            element.nameLength = uint16_t(nameLength);
            // This may move the whole array, so from here on elements are reached by index and not
            // through references kept from before.
            elements_.push_back(element);
            if (!open.empty()) {
                // For "<p><f>x</f><f/></p>" the elements are p 0, f 1 and f 2: p gets firstChild
                // 1, and when the second f arrives `last` is 1, so element 1 gets nextSibling 2.
                auto& [parent, last] = open.back();
                elements_[size_t(parent)].flags |= kHasContent;
                if (last >= 0)
                    elements_[size_t(last)].nextSibling = index;
                else
                    elements_[size_t(parent)].firstChild = index;
                last = index;
            }
            // An empty element is never put on the stack, so a root written as "<a/>" is closed at
            // once.
            if (empty)
                rootClosed = open.empty();
            else
                open.emplace_back(index, -1);
            at = end + (empty ? 2 : 1);
        }
    }
    // Reached when the input ends right after a markup. An empty input comes here too and answers
    // false, as no root was closed.
    return rootClosed && open.empty();
}
