/*
 * Carries out editor requests through one of three back ends, picked by CreateEditorInterface. The
 * built-in one calls the text editor component, the command-line one starts a program per request,
 * and the DDE one sends a numbered list of command strings, carrying on from timer callbacks while
 * the editor starts. CreateMark enters a position in the shared IaEditRequestTable and hands out
 * an id, which GotoMark later uses to find it again; opening a file works from the parameters
 * alone. User errors are shown as messages here, so a status of 0 does not prove that an external
 * editor did anything.
 */
#include "ide/app/IaGenEditorInterface.h"

#include <QTimer>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaEditorCommand.h"
#include "ide/app/IaResources.h"

namespace {

constexpr uint32_t kOk = 0x00;
constexpr const char* kCmdLine = "CmdLineEditor";
constexpr const char* kDdeSection = "DDEEditor";
constexpr int kMaxCommandStrings = 200;

void Show(const std::string& text) { IaApplication::ShowMessage(text, kOk); }

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The text editor, or null with its message shown.
IScribepad* TextEditorOrSay()
{
    // A non-null editor has to be released by the caller; the built-in back end's methods do so
    // after their one call.
    IScribepad* editor = IaEditRequestTable::TextEditor();
    if (!editor)
        Show(ResString(IaRes::kStrNoTextEditor));
    return editor;
}

// The request a back end serves: the parameters themselves (direct) or the registered one.
bool RequestFor(const IaEditParams& params, bool direct, IaEditRequestTable::Request& request)
{
    if (direct) {
        request = {params.path, params.start, params.end, params.value, nullptr};
        return true;
    }
    const IaEditRequestTable* table = IaEditRequestTable::Instance();
    const IaEditRequestTable::Request* found = table ? table->Query(params.id) : nullptr;
    if (!found)
        return false;
    // The request is copied, so a DDE run waiting on a timer does not depend on the table entry
    // still being there.
    request = *found;
    return true;
}

// A command line of the IDE's settings (the program, "DdeApp") with the IDE's argument
// variables expanded, as words; the program may be in double quotes.
bool ProgramWords(const std::string& setting, std::vector<std::string>& words)
{
    // A variable that cannot be expanded and a setting without words both give false; the name of
    // the failed variable is dropped, and Next reports that there is no server.
    std::string text = Trim(setting), failed;
    if (!IfExpandSingleArgVars(text, false, failed))
        return false;
    words = IaSplitEditorWords(text);
    return !words.empty();
}

// Enters the request for the two external back ends and returns its id, or 0 when there is no
// table. The built-in back end uses RegisterWithMark instead, because its GotoMark needs a mark of
// the editor.
uint32_t Register(const IaEditParams& params)
{
    IaEditRequestTable* table = IaEditRequestTable::Instance();
    return table ? table->Register(params.path, params.start, params.end, params.value) : 0;
}

}  // namespace

std::string IaReadEditorSetting(const char* section, const char* key)
{
    std::string value;
    IfPerIStream in(IfPersistentStorage::GetGlobalOptionStorage(), section, key);
    in >> value;
    return in.IsGood() ? value : std::string();
}

void IaWriteEditorSetting(const char* section, const char* key, const std::string& value)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.DeleteKey(section, key);
    IfPerOStream(storage, section, key) << value;
}

int IaReadEditorNumber(const char* section, const char* key)
{
    int value = 0;
    IfPerIStream in(IfPersistentStorage::GetGlobalOptionStorage(), section, key);
    in >> value;
    // A number that cannot be read becomes 0, which CreateEditorInterface takes as the built-in
    // editor and RunDdeEditor as an empty list of commands.
    return in.IsGood() ? value : 0;
}

void IaWriteEditorNumber(const char* section, const char* key, int value)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.DeleteKey(section, key);
    IfPerOStream(storage, section, key) << value;
}

std::unique_ptr<IaGenEditorInterface> CreateEditorInterface(int type)
{
    switch (type) {
    case IaGenEditorInterface::kCommandLine: return std::make_unique<IaCmdLineEditorInterface>();
    case IaGenEditorInterface::kDde: return std::make_unique<IaDdeEditorInterface>();
    default: return std::make_unique<IaInternalEditorInterface>();
    }
}

// ---- built-in editor

IaInternalEditorInterface::IaInternalEditorInterface()
{
    // Requests entered while an external editor was in use came through Register. The table is
    // asked to make up their marks now, since GotoMark answers kNoRequest for a request without
    // one.
    if (IaEditRequestTable* table = IaEditRequestTable::Instance())
        table->CreateMissingMarks();
}

uint16_t IaInternalEditorInterface::OpenFile(const IaEditParams& params)
{
    IScribepad* editor = TextEditorOrSay();
    if (!editor)
        return kNoTextEditor;
    const uint16_t status = editor->OpenFile(params.path.c_str(), 1, nullptr);
    editor->Release();
    return status;
}

uint16_t IaInternalEditorInterface::SaveAll(const IaEditParams& params)
{
    IScribepad* editor = TextEditorOrSay();
    if (!editor)
        return kNoTextEditor;
    const uint16_t status = editor->SaveAll(params.value != 0);
    editor->Release();
    return status;
}

uint16_t IaInternalEditorInterface::SaveModified(const IaEditParams&)
{
    IScribepad* editor = TextEditorOrSay();
    if (!editor)
        return kNoTextEditor;
    // The dispatch's CloseAll arrives here, so this operation closes the editor's files and passes
    // back the status of that call.
    const uint16_t status = editor->CloseAll();
    editor->Release();
    return status;
}

uint16_t IaInternalEditorInterface::GetView(int selector, IfUnknown* view, IfUnknown** out)
{
    IScribepad* editor = TextEditorOrSay();
    if (!editor)
        return kNoTextEditor;
    const uint16_t status = editor->GetView(selector, view, out);
    editor->Release();
    return status;
}

uint16_t IaInternalEditorInterface::GotoMark(const IaEditParams& params)
{
    IScribepad* editor = TextEditorOrSay();
    if (!editor)
        return kNoTextEditor;
    IaEditRequestTable* table = IaEditRequestTable::Instance();
    EdTextMark* mark = table ? table->EditorMarkOf(params.id) : nullptr;
    const uint16_t status = mark ? editor->ShowMark(mark, params.value2) : IaEditRequestTable::kNoRequest;
    editor->Release();
    return status;
}

uint16_t IaInternalEditorInterface::CreateMark(const IaEditParams& params, uint32_t& id)
{
    IaEditRequestTable* table = IaEditRequestTable::Instance();
    // Without a table the id is 0 while the status is still 0, so the id is what tells whether a
    // request was entered.
    id = table ? table->RegisterWithMark(params.path, params.start, params.end, params.value) : 0;
    return 0;
}

// ---- command-line editor

uint16_t IaCmdLineEditorInterface::CreateMark(const IaEditParams& params, uint32_t& id)
{
    id = Register(params);
    return 0;
}

bool IaCmdLineEditorInterface::CommandFor(const IaEditParams& params, bool direct, std::vector<std::string>& arguments)
{
    IaEditRequestTable::Request request;
    if (!RequestFor(params, direct, request))
        return false;
    const std::string configured = IaReadEditorSetting(kCmdLine, "Arguments");
    std::vector<std::string> words;
    std::string failed;
    // The arguments are expanded before the program is looked at, so a bad variable in them is the
    // one reported when both settings have one.
    if (!IaExpandEditorArguments(configured, request, words, failed)) {
        Show(ResFormatStr(ResFormat(IaRes::kStrEditorBadVariable) % configured % failed));
        return false;
    }
    std::string program = Trim(IaReadEditorSetting(kCmdLine, "Application"));
    // The program stays a single word, unlike in ProgramWords: "/opt/my ed/run" in quotes loses
    // the quotes and keeps its space. Quotes go before the expansion, so a variable's value may
    // contain spaces too. The size test keeps a lone quote from counting as a pair.
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    if (!IfExpandSingleArgVars(program, false, failed)) {
        Show(ResFormatStr(ResFormat(IaRes::kStrEditorBadVariable) % program % failed));
        return false;
    }
    arguments = {program};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return true;
}

uint16_t IaCmdLineEditorInterface::RunCommandLineEditor(const IaEditParams& params, bool direct)
{
    // An unknown id is sorted out first, because a false from CommandFor means that a message was
    // already shown and is answered with 0.
    if (!direct && (!IaEditRequestTable::Instance() || !IaEditRequestTable::Instance()->Query(params.id)))
        return IaEditRequestTable::kNoRequest;
    std::vector<std::string> arguments;
    if (!CommandFor(params, direct, arguments))
        return 0;
    std::string error;
    if (!IaStartDetached(arguments, error))
        Show(ResFormatStr(ResFormat(IaRes::kStrEditorNotStarted) % IaDisplayCommandLine(arguments)));
    return 0;
}

// ---- DDE editor

struct IaDdeEditorInterface::Run {
    // The state of one request while its command strings are sent. The timer callbacks share
    // ownership of it, so it outlives the call of RunDdeEditor that made it.
    IaEditRequestTable::Request request;
    int count = 0;
    int index = 0;
    // Counts the timer callbacks for the current string only; Next sets it back to 0 whenever it
    // starts the editor.
    int attempt = 0;
    // Points to an object owned by conversations_. The vector holds unique_ptrs and nothing here
    // removes one, so the pointer survives both growth of the vector and the wait for a timer.
    DdeConversation* conversation = nullptr;
    std::string command;
};

IaDdeEditorInterface::IaDdeEditorInterface() = default;
IaDdeEditorInterface::~IaDdeEditorInterface() = default;

uint16_t IaDdeEditorInterface::CreateMark(const IaEditParams& params, uint32_t& id)
{
    id = Register(params);
    return 0;
}

DdeConversation& IaDdeEditorInterface::ConversationFor(const std::string& topic)
{
    for (const auto& conversation : conversations_)
        if (conversation->Topic() == topic)
            return *conversation;
    // DdeService is read only when a topic is first used; later commands on that topic reuse the
    // conversation.
    conversations_.push_back(std::make_unique<DdeConversation>(IaReadEditorSetting(kDdeSection, "DdeService"), topic));
    return *conversations_.back();
}

uint16_t IaDdeEditorInterface::RunDdeEditor(const IaEditParams& params, bool direct)
{
    auto run = std::make_shared<Run>();
    if (!RequestFor(params, direct, run->request))
        return IaEditRequestTable::kNoRequest;
    run->count = IaReadEditorNumber(kDdeSection, "DdeNumCmdString");
    // A count outside 0 to 200 is treated as 0: with 201 stored, no command is sent and the status
    // is still 0.
    if (run->count < 0 || run->count > kMaxCommandStrings)
        run->count = 0;
    Next(std::move(run));
    return 0;
}

void IaDdeEditorInterface::Next(std::shared_ptr<Run> run)
{
    // Starts at the stored index rather than at 0, so that Retry can resume the list after the
    // string it got through.
    for (; run->index < run->count; ++run->index) {
        const std::string text =
            Trim(IaReadEditorSetting(kDdeSection, ("DdeCmdStrings" + std::to_string(run->index)).c_str()));
        // Finds the last character of the topic. For "My Ed" Open with the quotes, split is 6, the
        // topic keeps both quotes and the command is " Open". For Sys Open, split is 3 and the
        // topic is "Sys " with its space. A string without a closing quote or a space has no split
        // and ends the run.
        size_t split = std::string::npos;
        if (text.size() > 1 && text[0] == '"')
            split = text.find('"', 1);
        else if (!text.empty())
            split = text.find(' ', 1);
        if (split == std::string::npos) {
            Show(ResString(IaRes::kStrDdeNoTopic));
            return;
        }
        std::string topic = text.substr(0, split + 1), command = text.substr(split + 1), failed;
        // The expansion works in place, so the text as configured is kept for the message.
        const std::string rawTopic = topic, rawCommand = command;
        if (!IaExpandEditorCommandLine(topic, false, run->request, failed)) {
            Show(ResFormatStr(ResFormat(IaRes::kStrEditorBadVariable) % rawTopic % failed));
            return;
        }
        if (!IaExpandEditorCommandLine(command, true, run->request, failed)) {
            Show(ResFormatStr(ResFormat(IaRes::kStrEditorBadVariable) % rawCommand % failed));
            return;
        }
        run->conversation = &ConversationFor(topic);
        run->command = command;
        if (run->conversation->Execute(command, kTimeoutMs))
            continue;
        // A connected editor that refuses the command is already running, so starting it again
        // would not help.
        if (run->conversation->IsConnected()) {
            Show(ResFormatStr(ResFormat(IaRes::kStrDdeCommandFailed) % command));
            return;
        }
        // The editor is not running: start it and ask again while it comes up.
        std::vector<std::string> program;
        std::string error;
        if (!ProgramWords(IaReadEditorSetting(kDdeSection, "DdeApp"), program)) {
            Show(ResFormatStr(ResFormat(IaRes::kStrDdeNoServer) % IaReadEditorSetting(kDdeSection, "DdeService")));
            return;
        }
        if (!IaStartDetached(program, error)) {
            Show(ResFormatStr(ResFormat(IaRes::kStrEditorNotStarted) % IaDisplayCommandLine(program)));
            return;
        }
        run->attempt = 0;
        // With timers_ as the context object, a pending callback is dropped when the back end is
        // destroyed, so the captured this is not used after that. Leaving the loop here keeps the
        // strings in order: the next one waits until Retry has sent this one.
        QTimer::singleShot(kRetryMs, &timers_, [this, run] { Retry(run); });
        return;
    }
}

void IaDdeEditorInterface::Retry(std::shared_ptr<Run> run)
{
    ++run->attempt;
    if (run->conversation->Execute(run->command, kTimeoutMs)) {
        ++run->index;
        Next(std::move(run));
        return;
    }
    // The first callback is attempt 1 and the sixth is the last, which makes 6 x 500 ms = 3 s of
    // waiting besides the time spent in Execute.
    if (run->attempt < kRetries) {
        QTimer::singleShot(kRetryMs, &timers_, [this, run] { Retry(run); });
        return;
    }
    // The connection state tells an editor that came up but refused the command from one that
    // never answered.
    if (run->conversation->IsConnected())
        Show(ResFormatStr(ResFormat(IaRes::kStrDdeCommandFailed) % run->command));
    else
        Show(ResFormatStr(ResFormat(IaRes::kStrDdeNoServer) % IaReadEditorSetting(kDdeSection, "DdeService")));
}
