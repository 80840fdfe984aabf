/*
 * Keeps settings as a plain tree of names and texts, without interpreting them. Load appends the
 * data element's children to the tree and Store writes them out in the same order; the root stands
 * for the data element itself, so its own name and value stay unused.
 */
#include "ide/projectmanager/engine/project/PmiUnknownSettings.h"

namespace {

using Element = PmiUnknownSettings::Element;

std::unique_ptr<Element> CopyTree(const Element& source)
{
    auto copy = std::make_unique<Element>();
    copy->name = source.name;
    copy->value = source.value;
    for (const auto& child : source.children)
        copy->children.push_back(CopyTree(*child));
    return copy;
}

void StoreChildren(const Element& element, PxXmlNode node)
{
    for (const auto& child : element.children) {
        // An element with children is written without a text of its own, matching LoadChildren,
        // which reads a text only from leaves.
        if (child->children.empty())
            node.AddValue(child->name, child->value);
        else
            StoreChildren(*child, node.NewChild(child->name));
    }
}

// Each leaf keeps its own text, also when a parent holds several leaves of one name.
void LoadChildren(PxXmlNode node, Element& element)
{
    for (PxXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        auto made = std::make_unique<Element>();
        made->name = child.Name();
        if (!child.FirstChild())
            made->value = child.Value();
        LoadChildren(child, *made);
        element.children.push_back(std::move(made));
    }
}

}  // namespace

PmiUnknownSettings::PmiUnknownSettings(PmiConfiguration* configuration, PmiSettingsOwner* owner)
    : PmiSettings(configuration, owner), root_(std::make_unique<Element>())
{
}

PmiSettings* PmiUnknownSettings::Clone() const
{
    // The new object starts with an empty tree; CopyFor is the one that carries the content over.
    return new PmiUnknownSettings(Configuration(), Owner());
}

PmiSettings* PmiUnknownSettings::CopyFor(PmiConfiguration* configuration) const
{
    auto* copy = new PmiUnknownSettings(configuration, Owner());
    // A deep copy, so both objects own their elements separately.
    copy->root_ = CopyTree(*root_);
    return copy;
}

void PmiUnknownSettings::Store(PxXmlNode data) const
{
    StoreChildren(*root_, data);
}

void PmiUnknownSettings::Load(PxXmlNode data)
{
    LoadChildren(data, *root_);
}
