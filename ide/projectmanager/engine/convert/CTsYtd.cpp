/*
 * Loads a converter library, checks that its interface version matches, and obtains one converter
 * object from it. Later calls are forwarded to that object, with a fallback for when the library's
 * create entry returned null. A missing library, a missing version or create entry, or a version
 * mismatch throws from the constructor, while the toolkit and fixup entries are optional.
 */
#include "ide/projectmanager/engine/convert/CTsYtd.h"

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "platform/DynamicLibrary.h"

CTsYtd::CTsYtd(const std::string& path, bool withRegistry)
{
    std::string error;
    library_ = platform::DynamicLibrary::Load(path, error);
    if (!library_)
        throw CGiMessageException(PmiFormat(kPmConverterNotLoaded, path));
    auto* version = library_->EntryAs<YtdInterfaceVersionEntry>("YtdInterfaceVersion", error);
    if (version == nullptr)
        throw CGiMessageException(PmiFormat(kPmConverterEntryMissing, path));
    // The version must match exactly, and it is checked before the create entry is even looked up.
    if (version() != kYtdInterfaceVersion)
        throw CGiMessageException(PmiFormat(kPmConverterVersion, path));
    auto* create = library_->EntryAs<CreateYtdDLLEntry>("CreateYtdDLL", error);
    if (create == nullptr)
        throw CGiMessageException(PmiFormat(kPmConverterEntryMissing, path));
    // A null result is accepted here, so each forwarding method tests converter_ before using it.
    converter_ = create();
    if (auto* toolkit = library_->EntryAs<GetToolkitIDEntry>("GetToolkitID", error)) {
        const char* name = nullptr;
        toolkit(&toolkitId_, &name);
        if (name != nullptr)
            toolkitName_ = name;
    }
    if (withRegistry && converter_ != nullptr) {
        std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
        try {
            registry_ = converter_->DefineSettings(registry.get());
            // Ownership passes to registry_ only once DefineSettings has returned; if it throws,
            // the unique_ptr still frees the registry.
            registry.release();
        } catch (...) {
            // The destructor does not run when a constructor throws, so the converter is deleted
            // here, while library_ is still loaded.
            delete converter_;
            throw;
        }
    }
}

// The registry's descriptors and the converter object are the library's code: both go before
// the library is unloaded.
CTsYtd::~CTsYtd()
{
    delete registry_;
    delete converter_;
    library_.reset();
}

void CTsYtd::FixupAfterConversion(const std::string& projectPath) const
{
    std::string error;
    // A library without this entry needs no fixup, and the call then does nothing.
    if (auto* fixup = library_->EntryAs<YtdProjectFixupEntry>("YtdProjectFixupAfterConversion", error))
        fixup(projectPath.c_str());
}

void CTsYtd::Version(std::string& text)
{
    if (converter_ == nullptr)
        text = "unknown";
    else
        converter_->Version(text);
}

void CTsYtd::TargetName(std::string& text)
{
    text.clear();
    if (converter_ == nullptr)
        return;
    converter_->TargetName(text);
    // Keeps what precedes the first '@': "abc@1" becomes "abc", and a name without '@' stays whole
    // because find returns npos.
    text = text.substr(0, text.find('@'));
}

void CTsYtd::LinkerName(std::string& text)
{
    // Without a converter the caller's text is left unchanged, unlike TargetName, which clears it.
    if (converter_ != nullptr)
        converter_->LinkerName(text);
}

void CTsYtd::DebuggerName(std::string& text)
{
    if (converter_ != nullptr)
        converter_->DebuggerName(text);
}

void CTsYtd::HelpFileName(std::string& text)
{
    if (converter_ != nullptr)
        converter_->HelpFileName(text);
}

void CTsYtd::GetExtensionMap(std::vector<YtdExtensionEntry>& entries)
{
    if (converter_ != nullptr)
        converter_->GetExtensionMap(entries);
}

void CTsYtd::GetToolExecutables(std::vector<YtdToolEntry>& entries)
{
    if (converter_ != nullptr)
        converter_->GetToolExecutables(entries);
}

int CTsYtd::ConverterFlag() { return converter_ != nullptr ? converter_->ConverterFlag() : 0; }

COHRegistryI* CTsYtd::DefineSettings(COHRegistryI* registry)
{
    // Without a converter the caller gets its own registry back.
    return converter_ != nullptr ? converter_->DefineSettings(registry) : registry;
}

int16_t CTsYtd::ArchiveVersion() { return converter_ != nullptr ? converter_->ArchiveVersion() : 0; }
