/*
 * Implements the element handle on top of pugixml. Each method wraps the stored node pointer for
 * the length of one call and hands out results as new handles, so the handles own nothing and the
 * document must outlive them. Element names are encoded on the way in and decoded on the way out.
 * Named values are built from the same child lookup and creation that callers use for navigation.
 */
#include "platform/xmlkit/PxXmlNode.h"

#include <pugixml.hpp>

#include "platform/xmlkit/PxXmlName.h"

namespace {

pugi::xml_node Wrap(pugi::xml_node_struct* node)
{
    return pugi::xml_node(node);
}

// Returns the given node itself if it is an element, so callers that want to move on must pass its
// sibling.
pugi::xml_node NextElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

pugi::xml_node FirstElement(pugi::xml_node parent)
{
    return NextElement(parent.first_child());
}

// Replaces an element's text, leaving its child elements alone.
void SetText(pugi::xml_node element, std::string_view text)
{
    // The next sibling is fetched before a removal, because remove_child destroys the node it is
    // called with.
    for (pugi::xml_node child = element.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            element.remove_child(child);
        child = next;
    }
    // Text goes ahead of the child elements, and empty text leaves no text node at all. The copy
    // supplies the terminating null that a string_view need not have.
    if (!text.empty())
        element.prepend_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

}  // namespace

std::string PxXmlNode::Name() const
{
    return pxxml::DecodeName(Wrap(node_).name());
}

std::string PxXmlNode::Value() const
{
    // Gives the first text or CDATA child only; text after a child element is not joined to it.
    return Wrap(node_).text().get();
}

bool PxXmlNode::GetAttribute(std::string_view name, std::string& out) const
{
    // Attribute names are looked up as given, without the escaping used for element names.
    const pugi::xml_attribute attribute = Wrap(node_).attribute(std::string(name).c_str());
    if (!attribute)
        return false;
    out = attribute.value();
    return true;
}

PxXmlNode PxXmlNode::FirstChild() const
{
    return PxXmlNode(FirstElement(Wrap(node_)).internal_object());
}

PxXmlNode PxXmlNode::FirstChild(std::string_view name) const
{
    // The lookup must use the escaped form that the document holds: "my key" is found as
    // "my_x20_key".
    return PxXmlNode(Wrap(node_).child(pxxml::EncodeName(name).c_str()).internal_object());
}

PxXmlNode PxXmlNode::NextSibling() const
{
    if (!node_)
        return PxXmlNode();
    return PxXmlNode(NextElement(Wrap(node_).next_sibling()).internal_object());
}

PxXmlNode PxXmlNode::NextSibling(std::string_view name) const
{
    return PxXmlNode(Wrap(node_).next_sibling(pxxml::EncodeName(name).c_str()).internal_object());
}

PxXmlNode PxXmlNode::GetChild(std::string_view name) const
{
    const PxXmlNode found = FirstChild(name);
    // On a null handle both steps yield null, so nothing is created.
    return found ? found : NewChild(name);
}

PxXmlNode PxXmlNode::NewChild(std::string_view name) const
{
    if (name.empty())
        return PxXmlNode();
    return PxXmlNode(Wrap(node_).append_child(pxxml::EncodeName(name).c_str()).internal_object());
}

PxXmlNode PxXmlNode::InsertCopyOfTree(const PxXmlNode& source) const
{
    if (!source)
        return PxXmlNode();
    return PxXmlNode(Wrap(node_).append_copy(Wrap(source.node_)).internal_object());
}

void PxXmlNode::RemoveChildren() const
{
    pugi::xml_node node = Wrap(node_);
    // Asks for the first child anew each round, since the previous one is gone.
    while (node.first_child())
        node.remove_child(node.first_child());
}

bool PxXmlNode::SetValue(std::string_view name, std::string_view text) const
{
    // An empty name is stopped before any lookup; AddValue needs no such check because NewChild
    // refuses it.
    const PxXmlNode value = name.empty() ? PxXmlNode() : GetChild(name);
    if (!value)
        return false;
    SetText(Wrap(value.node_), text);
    return true;
}

bool PxXmlNode::AddValue(std::string_view name, std::string_view text) const
{
    const PxXmlNode value = NewChild(name);
    if (!value)
        return false;
    SetText(Wrap(value.node_), text);
    return true;
}

bool PxXmlNode::GetValue(std::string_view name, std::string& out) const
{
    const PxXmlNode value = name.empty() ? PxXmlNode() : FirstChild(name);
    if (!value)
        return false;
    out = value.Value();
    return true;
}

bool PxXmlNode::GetValue(std::string_view name, bool& out) const
{
    std::string text;
    if (!GetValue(name, text))
        return false;
    // Blanks are trimmed here so that " true " matches; the words are case-sensitive. Other text
    // must be an integer: "-1" gives true, "0" gives false, and "yes" fails with the result
    // untouched.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    const std::string_view word = first == std::string::npos
        ? std::string_view()
        : std::string_view(text).substr(first, last - first + 1);
    if (word == "true" || word == "false") {
        out = word == "true";
        return true;
    }
    unsigned long long bits = 0;
    if (!ParseInteger(word, bits))
        return false;
    out = bits != 0;
    return true;
}

int PxXmlNode::GetMultiValue(std::string_view name, std::vector<std::string>& out) const
{
    int count = 0;
    if (name.empty())
        return count;
    for (PxXmlNode value = FirstChild(name); value; value = value.NextSibling(name)) {
        // Earlier contents of the vector are kept, so the returned count covers only what this
        // call added.
        out.push_back(value.Value());
        ++count;
    }
    return count;
}

bool PxXmlNode::ParseInteger(std::string_view text, unsigned long long& bits)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign with no digits after it is malformed.
    if (text.empty())
        return false;
    unsigned long long magnitude = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(ch - '0');
        // Tested before multiplying, so the value cannot overflow. For 18446744073709551616 the
        // last digit 6 allows at most 1844674407370955160 before it, but 1844674407370955161 is
        // there, so the text is refused; ending in 5 it would pass.
        if (magnitude > (~0ull - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 is the magnitude of the smallest signed 64-bit number, so that one is still accepted.
    if (negative && magnitude > (1ull << 63))
        return false;
    // Unsigned subtraction gives the two's complement: "-1" sets all 64 bits, which the caller's
    // cast turns into -1 for int and 255 for unsigned char.
    bits = negative ? 0 - magnitude : magnitude;
    return true;
}
