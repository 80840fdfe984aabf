/*
 * Tells the editor which file extensions and keyword files belong to C/C++ and to assembler. The
 * single instance registers fixed lists when it is made; Activate swaps the fixed source
 * extensions for those of a tool chain, and Deactivate goes back, working from the copy of the
 * chain kept in toolChain_. Without the editor component, editor_ stays null and these calls do
 * nothing.
 */
#include "ide/projectmanager/gui/PgEditorSyntaxSetup.h"

#include <memory>
#include <vector>

#include <sys/stat.h>

#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "platform/Paths.h"

namespace {

std::unique_ptr<PgEditorSyntaxSetup>& TheSetup()
{
    static std::unique_ptr<PgEditorSyntaxSetup> setup;
    return setup;
}

// Joins lists with one semicolon and skips empty ones: ".c;.cp" and then ".cpp" give
// ".c;.cp;.cpp". Repeated extensions are not filtered out.
void Append(std::string& list, const std::string& extensions)
{
    if (extensions.empty())
        return;
    if (!list.empty())
        list += ';';
    list += extensions;
}

}  // namespace

PgEditorSyntaxSetup& PgEditorSyntaxSetup::Instance()
{
    if (!TheSetup())
        TheSetup().reset(new PgEditorSyntaxSetup());
    return *TheSetup();
}

void PgEditorSyntaxSetup::Destroy() { TheSetup().reset(); }

PgEditorSyntaxSetup::PgEditorSyntaxSetup()
{
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad")) {
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));
        // Only the reference from QueryInterface is kept, until the destructor; the one from the
        // lookup ends here.
        component->Release();
    }
    if (editor_) {
        editor_->AddFileExtensions(kLanguageC, kCSources);
        editor_->AddFileExtensions(kLanguageC, kCHeaders);
    }
}

PgEditorSyntaxSetup::~PgEditorSyntaxSetup()
{
    if (!editor_)
        return;
    editor_->RemoveFileExtensions(kLanguageC, kCSources);
    editor_->RemoveFileExtensions(kLanguageC, kCHeaders);
    editor_->Release();
}

// Nothing here undoes an earlier chain, so Deactivate has to run before another chain is
// activated. The fixed header extensions stay registered; only the sources make way for the
// compiler's own list.
void PgEditorSyntaxSetup::Activate(const PmToolChain& toolChain)
{
    if (!editor_)
        return;
    editor_->RemoveFileExtensions(kLanguageC, kCSources);
    ApplySyntaxFiles(false, toolChain);
    ApplyToolExtensions(false, toolChain);
    active_ = true;
    toolChain_ = toolChain;
}

void PgEditorSyntaxSetup::Deactivate()
{
    if (!active_ || !editor_)
        return;
    ApplySyntaxFiles(true, toolChain_);
    ApplyToolExtensions(true, toolChain_);
    active_ = false;
    toolChain_ = PmToolChain();
    editor_->AddFileExtensions(kLanguageC, kCSources);
    // Removing the compiler's extensions may have taken headers of the fixed list with them.
    editor_->AddFileExtensions(kLanguageC, kCHeaders);
}

void PgEditorSyntaxSetup::ApplySyntaxFiles(bool remove, const PmToolChain& toolChain)
{
    const std::string folder = toolChain.GetToolkitDir() + "\\" + "config\\";
    for (const auto& [name, language] : {std::pair{"syntax_asm.cfg", kLanguageAssembler}, std::pair{"syntax_tcx.cfg", kLanguageC}}) {
        // The editor reads the file itself, through the system's paths.
        const std::string path = platform::ToPosixPath(folder + name);
        struct stat st {};
        // A chain may lack either file; the other one is still applied.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        remove ? editor_->RemoveKeywordFile(language, path.c_str()) : editor_->AddKeywordFile(language, path.c_str());
    }
}

void PgEditorSyntaxSetup::ToolExtensions(const PmToolChain& toolChain, std::string& cList, std::string& asmList)
{
    cList.clear();
    asmList.clear();
    std::vector<PmToolChain::OverrideInfo> overrides;
    toolChain.GetExtensionOverrides(&overrides);
    const std::string compiler = toolChain.GetCCompilerName(), assembler = toolChain.GetAssemblerName();
    for (const PmToolChain::OverrideInfo& record : overrides) {
        // An override replaces the tool's own extensions, it does not add to them.
        const std::string& extensions = record.overridden ? record.overrideExtensions : record.extensions;
        if (record.toolName == compiler)
            Append(cList, extensions);
        // Not an else: a tool that is both compiler and assembler puts its extensions in both
        // lists.
        if (record.toolName == assembler)
            Append(asmList, extensions);
    }
}

void PgEditorSyntaxSetup::ApplyToolExtensions(bool remove, const PmToolChain& toolChain)
{
    std::string cList, asmList;
    ToolExtensions(toolChain, cList, asmList);
    if (remove) {
        editor_->RemoveFileExtensions(kLanguageAssembler, asmList.c_str());
        editor_->RemoveFileExtensions(kLanguageC, cList.c_str());
    } else {
        editor_->AddFileExtensions(kLanguageAssembler, asmList.c_str());
        editor_->AddFileExtensions(kLanguageC, cList.c_str());
    }
}
