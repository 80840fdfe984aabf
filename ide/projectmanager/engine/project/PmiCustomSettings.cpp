/*
 * Copies, compares, stores and loads the settings of the custom tool. Both copy methods go through
 * one constructor, which takes the four values from the source but the configuration and owner
 * from its arguments. Store and Load mirror each other: the two strings are values of the element,
 * each file list is a child element, and text passes through U2M on the way out and M2U on the way
 * in.
 */
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"

#include "ide/projectmanager/engine/PmiPaths.h"

PmiCustomSettings::PmiCustomSettings(const PmiCustomSettings& source, PmiConfiguration* configuration,
                                     PmiSettingsOwner* owner)
    : PmiSettings(configuration, owner),
      extensions(source.extensions),
      commandLine(source.commandLine),
      inputs(source.inputs),
      outputs(source.outputs)
{
}

PmiSettings* PmiCustomSettings::Clone() const
{
    return new PmiCustomSettings(*this, Configuration(), Owner());
}

PmiSettings* PmiCustomSettings::CopyFor(PmiConfiguration* configuration) const
{
    return new PmiCustomSettings(*this, configuration, Owner());
}

namespace {

void StoreFileList(PxXmlNode data, const char* name, const std::list<std::wstring>& files)
{
    // An empty list writes no element; Load reads the absence back as an empty list because it
    // clears both lists first.
    if (files.empty())
        return;
    PxXmlNode list = data.NewChild(name);
    for (const std::wstring& file : files)
        list.NewChild("file").AddValue("name", U2M(file));
}

// The "file" entries of a list element, from its first "file" child on: that entry and every
// later sibling element, each giving its "name" (empty when it has none).
void LoadFileList(PxXmlNode list, std::list<std::wstring>& files)
{
    for (PxXmlNode entry = list.FirstChild("file"); entry; entry = entry.NextSibling()) {
        std::string name;
        entry.GetValue("name", name);
        files.push_back(M2U(name));
    }
}

}  // namespace

void PmiCustomSettings::Store(PxXmlNode data) const
{
    data.AddValue("extensions", U2M(extensions));
    data.AddValue("cmdline", U2M(commandLine));
    StoreFileList(data, "outputs", outputs);
    StoreFileList(data, "inputs", inputs);
}

void PmiCustomSettings::Load(PxXmlNode data)
{
    // Cleared up front, since a value missing from the data is not assigned below and LoadFileList
    // only appends.
    extensions.clear();
    commandLine.clear();
    inputs.clear();
    outputs.clear();
    std::string text;
    if (data.GetValue("extensions", text))
        extensions = M2U(text);
    text.clear();
    if (data.GetValue("cmdline", text))
        commandLine = M2U(text);
    for (PxXmlNode child = data.FirstChild(); child; child = child.NextSibling()) {
        const std::string name = child.Name();
        if (name == "outputs")
            LoadFileList(child, outputs);
        else if (name == "inputs")
            LoadFileList(child, inputs);
    }
}

bool PmiCustomSettings::Equal(const PmiSettings* other) const
{
    // Null and settings of another kind both end as a null pointer here and compare unequal. The
    // order of the files counts, as the lists are compared element by element.
    const PmiCustomSettings* custom = other ? other->AsCustom() : nullptr;
    return custom && extensions == custom->extensions && commandLine == custom->commandLine &&
           inputs == custom->inputs && outputs == custom->outputs;
}
