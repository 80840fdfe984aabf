/*
 * Loads and stores the plug-in's three settings in one ini section, and gathers the texts the
 * properties dialog shows for one cell. Reading opens the file anew for each key, while writing
 * loads it once, sets the three keys and saves it once. The cell texts come from a walk through
 * the current model, from object to type to attribute to value. The walk returns at the first step
 * that finds nothing, so whatever lies beyond it keeps the "unknown" text.
 */
#include "debugger/plugins/rtosview/OrtiSettings.h"

#include <cstdint>
#include <iterator>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkValue.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kSection = "ORTI-PLUGIN";
// The private-profile reader's buffer: longer texts are cut there.
constexpr size_t kReadBuffer = 1024;

// A declaration that is neither a string nor a C type counts as an enumeration, so a further kind
// would need its own test here.
const char* KindName(const AttributeDecl& declaration) {
    if (declaration.AsString()) return "STRING";
    if (declaration.AsCtype()) return "CTYPE";
    return "ENUM";
}

}  // namespace

OrtiSettings& OrtiCurrentSettings() {
    static OrtiSettings settings;
    return settings;
}

bool OrtiProfileSection::Read(const std::string& key, std::string& text) const {
    platform::IniFile file(path_);
    if (!file.Load()) return false;
    std::optional<std::string> value = file.Get(section_, key);
    if (!value || value->empty()) return false;
    // At most 1023 characters are kept: a text of 1500 loses its last 477.
    text = value->substr(0, kReadBuffer - 1);
    return true;
}

bool OrtiProfileSection::Write(const std::string& key, const std::string& text) const {
    platform::IniFile file(path_);
    file.Load();  // a file that is not there yet starts empty
    return file.Set(section_, key, text) && file.Save();
}

void OrtiReadSettings(const std::string& settingsFile, OrtiSettings& settings) {
    const OrtiProfileSection section(settingsFile, kSection);
    std::string text;
    if (section.Read("ORTIFileName", text)) settings.fileName = text;
    if (section.Read("ORTIAskFile", text)) settings.askFile = text == "1";
    if (section.Read("ORTILogWarning", text)) settings.logWarning = text == "1";
}

bool OrtiWriteSettings(const std::string& settingsFile, const OrtiSettings& settings) {
    platform::IniFile file(settingsFile);
    file.Load();
    // The chain stops at the first key that cannot be set, and then nothing is saved.
    return file.Set(kSection, "ORTIFileName", settings.fileName) &&
           file.Set(kSection, "ORTIAskFile", settings.askFile ? "1" : "0") &&
           file.Set(kSection, "ORTILogWarning", settings.logWarning ? "1" : "0") && file.Save();
}

OrtiCellProperties OrtiCollectCellProperties(const std::string& typeKey, size_t objectIndex, size_t column) {
    OrtiCellProperties p;
    for (std::string* text : {&p.typeName, &p.typeDescription, &p.objectName, &p.attributeName, &p.attributeDescription,
                              &p.kind, &p.ctype, &p.expression, &p.value})
        *text = kOrtiUnknown;
    const OrtiModel* model = OrtiCurrentModel();
    const OrtiObject* object = model ? model->NthObject(typeKey, objectIndex) : nullptr;
    if (object == nullptr) return p;
    const OrtiTypeDecl* type = model->implementation.Find(object->type);
    p.typeName = object->type;
    if (type && !type->description.empty()) p.typeDescription = type->description;
    p.objectName = object->name;
    if (type == nullptr || column < 1 || column > type->attributes.size()) return p;
    // The check above makes the step valid: column 1 is begin() itself, column 2 one entry further
    // in name order.
    const AttributeDecl& declaration = *std::next(type->attributes.begin(), column - 1)->second;
    p.attributeName = declaration.name;
    if (!declaration.description.empty()) p.attributeDescription = declaration.description;
    p.kind = KindName(declaration);
    // The last branch is a temporary, so the whole conditional makes a new string, which the
    // reference keeps alive to the end of the function.
    const std::string& ctype = declaration.AsCtype()  ? declaration.AsCtype()->ctype
                               : declaration.AsEnum() ? declaration.AsEnum()->ctype
                                                      : std::string();
    if (!ctype.empty()) p.ctype = ctype;
    auto found = object->values.find(declaration.name);
    if (found == object->values.end()) return p;
    // A STRING attribute's value is plain text: it is shown as written, and the expression stays
    // unknown.
    if (declaration.AsString()) {
        p.value = found->second;
        return p;
    }
    p.expression = found->second;
    DkExpression expression;
    DkValue value;
    // Both calls return 0 on success. After a failure the dialog still shows the expression, with
    // the value unknown.
    if (expression.Compile(found->second, true) != 0 || expression.Evaluate(value, true) != 0) return p;
    std::uint64_t number = 0;
    DcLocation location;
    if (value.GetInteger(&number) || value.GetLocation(&location)) {
        std::string text;
        if (value.Format(text, 4, true) == 0) p.value = text;
    }
    return p;
}
