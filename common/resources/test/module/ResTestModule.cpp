// A run-time loaded module that carries its own copy of the resource helpers, as the kernel,
// the drivers and the plug-ins do.
#include <cstring>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "platform/ModuleExport.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {1, "module English %1%"},
    {2, "only compiled in"},
};
const ResStringTable gTexts(kTexts);
ResModuleRecord gRecord;

}  // namespace

ZT_MODULE_ENTRY void ResTestModuleStart() {
    DbuCheckFrameworkVersion(&gTexts);
    gRecord = ResModuleRecord{&gTexts, &gTexts};
    DbuInitResourceModule(gRecord);
}

ZT_MODULE_ENTRY void ResTestModuleStop() {
    DbuExitResourceModule(gRecord);
}

ZT_MODULE_ENTRY bool ResTestModuleUsesLanguageFile() {
    return DbuGetResourceInstance() != &gTexts;
}

// The message of string ID with ARGUMENT, copied into OUT (SIZE bytes, always terminated).
ZT_MODULE_ENTRY void ResTestModuleMessage(unsigned id, const char* argument, char* out, size_t size) {
    const std::string message = ResFormatStr(ResFormat(static_cast<int>(id)) % argument);
    const size_t length = std::min(message.size(), size - 1);
    std::memcpy(out, message.data(), length);
    out[length] = '\0';
}
