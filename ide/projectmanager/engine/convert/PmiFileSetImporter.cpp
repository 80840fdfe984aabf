#include "ide/projectmanager/engine/convert/PmiFileSetImporter.h"

#include <algorithm>
#include <stdexcept>

#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"
#include "platform/AtomicFile.h"

namespace {

constexpr char kHeader[] = "$NORVIK_IDE-PROJECT_FILESET Do Not Edit!";
constexpr char kTarget[] = "$TARGET=";
constexpr char kGroup[] = "$GROUP=";
constexpr char kEndTarget[] = "$END-TARGET";
constexpr char kEndGroup[] = "$END-GROUP";
constexpr char kEndFileSet[] = "$END-PROJECT_FILESET";

struct FormatError : std::runtime_error {
    FormatError() : std::runtime_error("Invalid file format") {}
};

bool StartsWith(const std::string& line, const char* token) { return line.rfind(token, 0) == 0; }

// The name after the line's first "="; a format error when there is none.
std::wstring NameAfterEquals(const std::string& line)
{
    const std::string name = line.substr(line.find('=') + 1);
    if (name.empty())
        throw FormatError();
    return M2U(name);
}

bool IsDebugName(const std::wstring& name)
{
    return name.find(L"Debug") != std::wstring::npos || name.find(L"debug") != std::wstring::npos ||
           name.find(L"DEBUG") != std::wstring::npos;
}

}  // namespace

PmiFileSetImporter::PmiFileSetImporter(PmiConfiguration& configuration)
    : configuration_(configuration), project_(*configuration.Project())
{
}

bool PmiFileSetImporter::Import(const std::wstring& path)
{
    std::string text;
    if (!platform::ReadWholeFile(NativePath(path), text))
        return false;
    try {
        if (!Parse(text))
            return false;
        for (Entry& group : groups_) {
            for (std::wstring& line : group.lines)
                ResolvePath(line);
        }
        Apply();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool PmiFileSetImporter::Parse(const std::string& text)
{
    size_t start = 0;
    while (state_ != State::Done && start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        switch (state_) {
        case State::Start:
            if (line != kHeader)
                throw FormatError();
            state_ = State::Between;
            break;
        case State::Between:
            if (StartsWith(line, kEndFileSet)) {
                state_ = State::Done;
            } else if (StartsWith(line, kTarget)) {
                targets_.push_back({NameAfterEquals(line), {}});
                state_ = State::Target;
            } else if (StartsWith(line, kGroup)) {
                groups_.push_back({NameAfterEquals(line), {}});
                state_ = State::Group;
            } else {
                throw FormatError();
            }
            break;
        case State::Target:
            if (StartsWith(line, kEndTarget))
                state_ = State::Between;
            else
                targets_.back().lines.push_back(M2U(line));
            break;
        case State::Group:
            if (StartsWith(line, kEndGroup))
                state_ = State::Between;
            else
                groups_.back().lines.push_back(M2U(line));
            break;
        case State::Done:
            break;
        }
    }
    return state_ == State::Done;
}

// Variables expanded through the configuration, a relative path placed in the project's
// folder — against that folder explicitly, never the process's working folder, which build
// and background threads rely on.
void PmiFileSetImporter::ResolvePath(std::wstring& text)
{
    std::wstring expanded;
    std::wstring resolved;
    if (PmiArgVarExpander::ExpandVars(text, expanded, configuration_)) {
        std::wstring full = expanded;
        if (IsRelativePath(expanded)) {
            PathParts parts;
            SplitPath(project_.FilePath(), parts);
            full = parts.drive + parts.directory + L"\\" + expanded;
        }
        if (NormalizePath(full, resolved)) {
            text = resolved;
            return;
        }
    }
    LogBuildError(M2U(PmiFormat(kPmImportPathUnresolved, text)));
}

void PmiFileSetImporter::Apply()
{
    const std::wstring toolChain = configuration_.ToolChainName();
    for (const Entry& target : targets_) {
        if (project_.FindConfiguration(target.name) == nullptr)
            project_.AddConfiguration(target.name, toolChain, !IsDebugName(target.name), nullptr);
    }
    std::vector<PmiConfiguration*> configurations;
    for (const Entry& entry : groups_) {
        PmiGroup* group = nullptr;
        std::vector<PmiNode*> children;
        project_.RootGroup()->GetChildren(&children);
        for (PmiNode* child : children) {
            if (child->AsGroup() != nullptr && child->Name() == entry.name) {
                group = child->AsGroup();
                break;
            }
        }
        if (group == nullptr)
            group = project_.InsertGroup(project_.RootGroup(), entry.name);
        if (group == nullptr)
            continue;
        for (const std::wstring& path : entry.lines)
            project_.InsertFile(group, path);
        configurations.clear();
        project_.GetConfigurations(configurations);
        for (PmiConfiguration* configuration : configurations) {
            const bool used = std::any_of(targets_.begin(), targets_.end(), [&](const Entry& target) {
                return target.name == configuration->Name() &&
                       std::find(target.lines.begin(), target.lines.end(), entry.name) != target.lines.end();
            });
            if (!used)
                configuration->SetExcluded(group, true);
        }
    }
}
