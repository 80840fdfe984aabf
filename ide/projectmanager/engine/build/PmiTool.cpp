/*
 * Decides which files a tool takes and plans the tool's runs over them. An extension list, either
 * the user's override or the tool's defaults, is matched against a file's extension, and Accepts
 * adds a test on how the file came about. Both AddInvocations methods filter through Accepts; a
 * single tool then plans one run per file, while a multi tool gathers its files into one run. Runs
 * in the planned list are looked up first, so calling again with that list up to date does not
 * plan the same run twice.
 */
#include "ide/projectmanager/engine/build/PmiTool.h"

#include <algorithm>

#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"
#include "ide/projectmanager/engine/build/PmiInvocation.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

wchar_t Fold(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch - L'A' + L'a') : ch; }

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a holds.
    // Only A to Z are folded, so .CPP equals .cpp, but other letters must match exactly.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return Fold(x) == Fold(y); });
}

// The extension of a path: from the last dot of its last component, dot included.
std::wstring_view ExtensionOf(const std::wstring& path)
{
    // From the end: a dot before any separator is the last component's last dot.
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == L'.')
            return std::wstring_view(path).substr(i);
        // A separator met before any dot means the last component has no extension: src.v2/main
        // gives an empty view, while lib.tar.gz has already returned .gz.
        if (path[i] == L'\\' || path[i] == L'/')
            break;
    }
    return {};
}

bool IsExtensionChar(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
           std::wstring_view(L"-+_!#@()${}%&").find(ch) != std::wstring_view::npos;
}

// The longest token the extension parser keeps, dot included.
constexpr size_t kMaxExtension = 63;

}  // namespace

bool MatchesExtension(const std::wstring& path, const std::vector<std::wstring>& extensions)
{
    const std::wstring_view extension = ExtensionOf(path);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::wstring& entry) { return EqualNoCase(entry, extension); });
}

bool MatchesExtension(const PmiFile& file, const std::vector<std::wstring>& extensions)
{
    return MatchesExtension(file.Path(), extensions);
}

// Reads a dot, then extension characters, then skips separators, until the text ends. ".c;
// .cpp,.cc" yields three tokens. Separators may be missing, since the next dot also ends a token:
// ".tar.gz" reads as .tar and .gz. On failure the tokens read so far stay in the list.
bool ParseExtensionList(const std::wstring& text, std::vector<std::wstring>* extensions)
{
    if (extensions)
        extensions->clear();
    size_t i = 0;
    int count = 0;
    for (;;) {
        while (i < text.size() && text[i] == L' ')
            ++i;
        if (i == text.size())
            break;
        if (text[i] != L'.')
            return false;
        size_t start = i++;
        while (i < text.size() && IsExtensionChar(text[i]))
            ++i;
        // A lone dot is refused, and so is a token longer than 63 characters with its dot.
        if (i - start == 1 || i - start > kMaxExtension)
            return false;
        std::wstring token = text.substr(start, i - start);
        while (i < text.size() && (text[i] == L',' || text[i] == L';' || text[i] == L' '))
            ++i;
        if (extensions)
            extensions->push_back(token);
        ++count;
    }
    return count > 0;
}

bool PmiTool::Accepts(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor&)
{
    // Asked for every file and tool of a build: a tool whose list is fixed lends it.
    std::vector<std::wstring> own;
    const std::vector<std::wstring>& extensions = InputExtensions(own);
    if (!MatchesExtension(file, extensions))
        return false;
    if (file.IsMember() && !configuration.IsExcluded(&file))
        return true;
    PmiTool* producer = ProducingTool(configuration, &file);
    if (producer == nullptr)
        return true;
    std::vector<std::wstring> extra;
    producer->GetExtraExtensions(extra, configuration);
    // With .lst among the producer's extra extensions, a generated a.lst is refused here even
    // though this tool's own list contains .lst.
    return !MatchesExtension(file, extra);
}

bool PmiTool::CanOwnFileSettings(PmiFile& file, PmiConfiguration& configuration)
{
    PmiSilentBuildSupervisor silent;
    if (Accepts(file, configuration, silent))
        return true;
    // Settings already stored for the file keep it eligible when the tool does not accept it, for
    // instance after its extension list was changed.
    return configuration.FindSettings(&file, this) != nullptr;
}

std::wstring PmiTool::DefaultExtensionString()
{
    std::vector<std::wstring> extensions;
    GetDefaultExtensions(extensions);
    std::wstring text;
    for (const std::wstring& extension : extensions) {
        if (!text.empty())
            text += L';';
        text += extension;
    }
    return text;
}

void PmiTool::GetInputExtensions(std::vector<std::wstring>& extensions)
{
    if (overrideSet_)
        extensions = overrideExtensions_;
    else
        GetDefaultExtensions(extensions);
}

// The reference points at the override, the fixed list or scratch, so use it only while scratch
// lives and the override is left alone.
const std::vector<std::wstring>& PmiTool::InputExtensions(std::vector<std::wstring>& scratch)
{
    if (overrideSet_)
        return overrideExtensions_;
    if (const std::vector<std::wstring>* fixed = FixedDefaultExtensions())
        return *fixed;
    GetDefaultExtensions(scratch);
    return scratch;
}

bool PmiTool::GetExtensionOverride(std::wstring* text)
{
    if (!overrideSet_)
        return false;
    if (text)
        *text = overrideText_;
    return true;
}

bool PmiTool::SetExtensionOverride(const std::wstring& text)
{
    std::vector<std::wstring> extensions;
    // Parsed into a local list because a failed parse can leave partial results; the previous
    // override then stays whole.
    if (!ParseExtensionList(text, &extensions))
        return false;
    overrideExtensions_ = std::move(extensions);
    overrideText_ = text;
    overrideSet_ = true;
    return true;
}

void PmiSingleTool::AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                   PmiInvocationList& created, PmiConfiguration& configuration,
                                   PmiBuildSupervisor& supervisor)
{
    for (PmiFile* file : files) {
        if (!Accepts(*file, configuration, supervisor))
            continue;
        bool known = std::any_of(planned.begin(), planned.end(), [&](PmiInvocation* invocation) {
            return invocation->Tool() == this && invocation->PrimaryInput() == file;
        });
        if (known)
            continue;
        try {
            if (PmiInvocation* invocation = CreateSingleInvocation(*file, configuration, supervisor))
                created.push_back(invocation);
        } catch (const PmiBuildError&) {
            // In a background run a file whose invocation cannot be made is passed over and the
            // loop goes on; otherwise the error ends the planning.
            if (!supervisor.IsBackground())
                throw;
        }
    }
}

void PmiMultiTool::AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                  PmiInvocationList& created, PmiConfiguration& configuration,
                                  PmiBuildSupervisor& supervisor)
{
    PmiFileList accepted;
    for (PmiFile* file : files) {
        if (Accepts(*file, configuration, supervisor))
            accepted.push_back(file);
    }
    if (accepted.empty())
        return;
    PmiInvocation* invocation = nullptr;
    // The first planned run of this tool is reused and takes the new inputs. It is not put into
    // created, since the caller already has it in planned.
    for (PmiInvocation* candidate : planned) {
        if (candidate->Tool() == this) {
            invocation = candidate;
            break;
        }
    }
    if (invocation == nullptr) {
        invocation = CreateMultiInvocation(configuration, supervisor);
        if (invocation == nullptr)
            return;
        created.push_back(invocation);
    }
    invocation->AddInputs(accepted);
}
