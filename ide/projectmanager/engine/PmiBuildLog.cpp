#include "ide/projectmanager/engine/PmiBuildLog.h"

#include <cctype>

#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/PmiPaths.h"

IfLogClient& BuildLogClient()
{
    // A function-local static: safe when the first two uses come from two threads.
    static IfLogClient client("Build", "PM");
    return client;
}

namespace {

bool EndsName(const std::string& text, size_t at)
{
    return at == text.size() || std::isspace(static_cast<unsigned char>(text[at]));
}

// The engine keeps paths in their stored form, with backslashes, and the tool descriptors name
// the tool kit's programs as "quilla.exe": the log shows this system's paths and program names.
// A backslash before a quote escapes the quote of a quoted argument and stays.
std::string ShownBuildText(std::string text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && (i + 1 == text.size() || text[i + 1] != '"'))
            text[i] = '/';
    }
    for (size_t at = text.find(".exe"); at != std::string::npos; at = text.find(".exe", at)) {
        if (at > 0 && !std::isspace(static_cast<unsigned char>(text[at - 1])) && EndsName(text, at + 4))
            text.erase(at, 4);
        else
            at += 4;
    }
    return text;
}

}  // namespace

void LogBuild(int severity, const std::wstring& text) { BuildLogClient().Log(severity, ShownBuildText(U2M(text))); }
void LogBuildUser(const std::wstring& text) { LogBuild(kBuildUser, text); }
void LogBuildInfo(const std::wstring& text) { LogBuild(kBuildInfo, text); }
void LogBuildWarning(const std::wstring& text) { LogBuild(kBuildWarning, text); }
void LogBuildError(const std::wstring& text) { LogBuild(kBuildError, text); }
void LogBuildAlways(const std::wstring& text) { LogBuild(kBuildAlways, text); }
void StartBuildLogSession() { BuildLogClient().StartSession(); }
