/*
 * Holds the one current model, looks up its declarations and objects, and checks whether it can be
 * used. OrtiCheckModel separates two outcomes: faults that reject the model return false, while
 * gaps in task or service trace data only clear a support flag. The two Reported functions later
 * read those flags and warn when the feature is off. The check should therefore run before the
 * flags are relied on.
 */
#include "debugger/plugins/rtosview/OrtiModel.h"

#include "common/resources/ResFormat.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"

namespace {

std::unique_ptr<OrtiModel>& Current() {
    static std::unique_ptr<OrtiModel> model;
    return model;
}

bool IsEnum(const OrtiTypeDecl& type, const char* attribute) {
    const AttributeDecl* declaration = type.Find(attribute);
    return declaration && declaration->AsEnum();
}

}  // namespace

// The returned pointer belongs to the declaration and lives as long as it does; an unknown name
// gives null.
const AttributeDecl* OrtiTypeDecl::Find(const std::string& attribute) const {
    auto found = attributes.find(attribute);
    return found == attributes.end() ? nullptr : found->second.get();
}

const OrtiTypeDecl* OrtiImplementation::Find(const std::string& type) const {
    auto found = types.find(type);
    return found == types.end() ? nullptr : found->second.get();
}

const OrtiObject* OrtiModel::NthObject(const std::string& type, size_t n) const {
    // The "$" ends the type name, so "TASK$" does not also take in keys of a longer type such as
    // "TASKS$".
    const std::string prefix = type + "$";
    // The keys are sorted, so all objects of a type stand together: the scan starts at the first
    // and stops at the first foreign prefix. The numbering follows key order. With n = 1 the first
    // match is passed over and the second returned; an n beyond the last gives null.
    for (auto it = objects.lower_bound(prefix); it != objects.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        if (n-- == 0) return it->second.get();
    }
    return nullptr;
}

size_t OrtiModel::CountObjects(const std::string& type) const {
    const std::string prefix = type + "$";
    size_t count = 0;
    for (auto it = objects.lower_bound(prefix); it != objects.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it)
        ++count;
    return count;
}

OrtiModel* OrtiCurrentModel() { return Current().get(); }
// Destroys the previous model, so pointers obtained from it must no longer be used. The cached
// task name came from that model and is dropped too.
void OrtiSetCurrentModel(std::unique_ptr<OrtiModel> model) {
    Current() = std::move(model);
    OrtiMarkRunningTaskStale();
}

bool OrtiCheckModel() {
    OrtiModel* model = OrtiCurrentModel();
    if (model == nullptr) {
        OrtiWarn(kOrtiNoModel);
        return false;
    }
    const OrtiVersion& version = model->version;
    // The versions are compared as exact text, so "2.10" or "2.1 " is refused like any other
    // difference.
    if (version.koil != "2.1") {
        OrtiWarn(ResFormatStr(ResFormat(kOrtiWrongKoil) % version.koil % "2.1"));
        return false;
    }
    if (version.semanticsName != "ORTI") {
        OrtiWarn(ResFormatStr(ResFormat(kOrtiWrongSemantics) % version.semanticsName % "ORTI"));
        return false;
    }
    if (version.semanticsVersion != "2.1") {
        OrtiWarn(ResFormatStr(ResFormat(kOrtiWrongSemanticsVersion) % version.semanticsVersion % "2.1"));
        return false;
    }

    const OrtiImplementation& implementation = model->implementation;
    const OrtiTypeDecl* os = implementation.Find("OS");
    // The flags are only ever cleared here, never set, so a feature that was already off stays
    // off.
    if (implementation.Find("TASK") == nullptr) model->taskSupport = false;
    if (os == nullptr) {
        model->taskSupport = false;
        model->serviceTraceSupport = false;
    } else {
        // The running task is found by matching enumeration elements, so a RUNNINGTASK of another
        // kind cannot supply a name.
        if (!IsEnum(*os, "RUNNINGTASK")) model->taskSupport = false;
        if (!IsEnum(*os, "SERVICETRACE")) model->serviceTraceSupport = false;
    }

    if (model->objects.empty()) {
        OrtiWarn(kOrtiNoObjects);
        return false;
    }
    for (const auto& [key, object] : model->objects) {
        const OrtiTypeDecl* type = implementation.Find(object->type);
        if (type == nullptr) {
            OrtiWarn(ResFormatStr(ResFormat(kOrtiUndeclaredType) % object->type));
            return false;
        }
        // An object without values is reported but does not reject the model. A single such TASK
        // object turns task support off for the whole model.
        if (object->values.empty()) {
            OrtiWarn(ResFormatStr(ResFormat(kOrtiObjectWithoutValues) % object->type));
            if (object->type == "TASK") model->taskSupport = false;
        }
        for (const auto& [attribute, expression] : object->values) {
            if (type->Find(attribute) == nullptr) {
                OrtiWarn(ResFormatStr(ResFormat(kOrtiUndeclaredAttribute) % attribute % object->type));
                return false;
            }
        }
    }
    return true;
}

bool OrtiTaskSupportReported() {
    const OrtiModel* model = OrtiCurrentModel();
    if (model && model->taskSupport) return true;
    OrtiWarn(kOrtiNoTasks);
    return false;
}

bool OrtiServiceTraceSupportReported() {
    const OrtiModel* model = OrtiCurrentModel();
    if (model && model->serviceTraceSupport) return true;
    OrtiWarn(kOrtiNoServiceTrace);
    return false;
}
