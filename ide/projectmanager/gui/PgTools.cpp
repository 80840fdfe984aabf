/*
 * Builds the Tools menu from three lists of tools, finds the tool behind a chosen command id and
 * starts it with its variables expanded. BuildMenu gives ids by position and ToolOfCommand
 * resolves them by position, so a changed list needs a new BuildMenu before the next command
 * arrives. RunTool leads through PrepareLaunch to Start, which puts a captured tool into running_
 * and another one into detached_. PumpOutput then serves both lists at idle time: it logs waiting
 * output through Drain and drops the entries whose process has ended.
 */
#include "ide/projectmanager/gui/PgTools.h"

#include <algorithm>

#include <dirent.h>

#include <QSocketNotifier>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/projectmanager/gui/PgPackage.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgToolProcess.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/CommandLineSplitter.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace {

constexpr uint32_t kOk = 0x0, kYesNoCancel = 0x3, kIconExclamation = 0x30, kTaskModal = 0x2000;
constexpr int kIdYes = 6, kIdNo = 7;
constexpr const char* kSection = "Tools";

// The one owner of the manager: Instance fills it, Existing only looks at it and Destroy empties
// it. After Destroy another call of Instance would make a new manager.
std::unique_ptr<IaToolMgr>& TheManager()
{
    static std::unique_ptr<IaToolMgr> manager;
    return manager;
}

// Whether the debugger module runs a session; without the module there is none.
bool DebugSessionActive()
{
    // The component is released on both ways out once it was found, and the debugger interface on
    // the one where it was obtained. A component without that interface counts as no session.
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    if (!component)
        return false;
    auto* debugger = static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID));
    if (!debugger) {
        component->Release();
        return false;
    }
    const bool active = debugger->IsSessionActive();
    debugger->Release();
    component->Release();
    return active;
}

// Positions count from 1, so the first user tool is stored under ToolNumber1.
std::string ToolKey(size_t position) { return "ToolNumber" + std::to_string(position); }

std::string Format(unsigned id, const std::string& first)
{
    return ResFormatStr(ResFormat(static_cast<int>(id)) % first);
}

std::string Format(unsigned id, const std::string& first, const std::string& second)
{
    return ResFormatStr(ResFormat(static_cast<int>(id)) % first % second);
}

// The words of a configured argument string, quotes taken off as the system's command lines
// write them.
std::vector<std::string> Words(const std::string& text)
{
    // The leading x takes the place a program has in a command line, so the erase below has a word
    // to remove and just the arguments stay. An empty text gives an empty list.
    std::vector<std::string> words = platform::SplitCommandLine("x " + text);
    words.erase(words.begin());
    return words;
}

// A command the user wrote in quotes because its path holds a blank is one program.
std::string Unquoted(std::string command)
{
    // A lone quote character is both front and back. The size check keeps it as it is; without the
    // check the length 1 - 2 would wrap around.
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);
    return command;
}

}  // namespace

// One captured tool: its process, its output not yet logged, and the pipe watcher that wakes
// the idle work when output arrives.
struct IaToolMgr::Running {
    // Declared before the notifier, so the notifier is destroyed first, while the process whose
    // descriptor it watches still exists.
    std::unique_ptr<PgToolProcess> process;
    std::unique_ptr<QSocketNotifier> notifier;
    // The unfinished last line, already without carriage returns. Drain puts it in front of the
    // next chunk.
    std::string pending;
    // Ended from the IDE: what it wrote before is still read, but it no longer counts as running
    // (something that left its process group may hold the pipe).
    bool stopped = false;
    // A child that has exited still counts while some writer holds the pipe open, and a child that
    // closed its output still counts until it exits.
    bool Alive() const { return !stopped && (process->OutputOpen() || !process->HasEnded()); }
};

IaToolMgr& IaToolMgr::Instance()
{
    // The pointer is set only after the constructor has returned, so Existing still gives null
    // while the constructor reads the tools and builds the first menu.
    if (!TheManager())
        TheManager().reset(new IaToolMgr());
    return *TheManager();
}

IaToolMgr* IaToolMgr::Existing() { return TheManager().get(); }

// reset clears the pointer before it deletes the object, so Existing already gives null while the
// destructor stops the tools.
void IaToolMgr::Destroy() { TheManager().reset(); }

IaToolMgr::IaToolMgr() : idle_(*this)
{
    // Both lists are read before the single menu build. The tool chain's list stays empty until
    // SetToolChain is called.
    ReadToolItems("$ZT_DIR$\\common\\config", commonTools_);
    userTools_ = ReadUserTools();
    BuildMenu();
}

IaToolMgr::~IaToolMgr()
{
    // Done first, while the lists and the menu still exist. A tool that could not be terminated
    // stays in running_ and meets the destructor of its process object later.
    StopRunningTool();
    // Tools whose output is not captured were never the IDE's to stop.
    for (auto& process : detached_)
        process->Forget();
    // Forget has to come before this: the destructor of a process object ends what still runs of
    // its group, which would close the user's viewers.
    detached_.clear();
    menu_.reset();
}

ResHandle IaToolMgr::ModuleInstance() const { return DbuGetResourceInstance(); }

void IaToolMgr::ReadToolItems(const std::string& folder, std::vector<IaToolItem>& tools)
{
    std::string expanded = folder, failed;
    IfExpandSingleArgVars(expanded, false, failed);
    const std::string posix = platform::ToPosixPath(expanded);
    // A folder that cannot be opened adds no tools and gives no message, so a tool chain without
    // tool files is an ordinary case.
    DIR* dir = ::opendir(posix.c_str());
    if (!dir)
        return;
    // The names are collected first, so the directory is closed before the files are parsed. They
    // keep the order of readdir, which is not sorted and decides the menu order between files.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        static const std::string kSuffix = ".toolitems";
        // Hidden files are passed over, and so is a name no longer than the suffix. The length
        // test also keeps the subtraction in compare from wrapping.
        if (name.empty() || name.front() == '.' || name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        PxXmlFileLoader loader;
        if (!loader.Load(posix + "/" + name))
            continue;
        for (PxXmlNode item = loader.RootElement().FirstChild("item"); item; item = item.NextSibling("item")) {
            IaToolItem tool;
            // An item that lacks one of these seven values ends the reading of its file: the items
            // before it are kept, the ones after it are not looked at. The next file is read as
            // usual.
            if (!item.GetValue("redirect", tool.redirect) || !item.GetValue("prompt", tool.prompt) ||
                !item.GetValue("label", tool.menuText) || !item.GetValue("cmd", tool.command) ||
                !item.GetValue("args", tool.arguments) || !item.GetValue("initdir", tool.initialDirectory) ||
                !item.GetValue("availability", tool.availability))
                break;
            tools.push_back(tool);
        }
    }
}

std::vector<IaToolItem> IaToolMgr::ReadUserTools()
{
    std::vector<IaToolItem> tools;
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    // The first missing or incomplete entry ends the list. With ToolNumber1, ToolNumber2 and
    // ToolNumber4 stored, two tools are read.
    for (size_t position = 1; position <= kUserToolCount; ++position) {
        IfPerIStream in(storage, kSection, ToolKey(position).c_str());
        if (!in.IsGood())
            break;
        IaToolItem tool;
        in >> tool.menuText >> tool.command >> tool.arguments >> tool.initialDirectory >> tool.redirect >> tool.prompt;
        if (!in.IsGood())
            break;
        in >> tool.availability;
        // Availability is the last value and may be absent from a stored entry. Such a tool is
        // kept and is available at all times.
        if (!in.IsGood())
            tool.availability = 0;
        tools.push_back(tool);
    }
    return tools;
}

void IaToolMgr::WriteUserTools(const std::vector<IaToolItem>& tools)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    IfPersistentStorage::Batch batch;
    // All ten keys go before the new ones are written. When the list shrinks from five tools to
    // three, ToolNumber4 and ToolNumber5 would otherwise remain and be read back as tools.
    for (size_t position = 1; position <= kUserToolCount; ++position)
        storage.DeleteKey(kSection, ToolKey(position).c_str());
    for (size_t i = 0; i < tools.size(); ++i) {
        const IaToolItem& tool = tools[i];
        IfPerOStream out(storage, kSection, ToolKey(i + 1).c_str());
        // ReadUserTools reads the values in this same order, so both must change together.
        // Availability has to stay last, since it is the one value that may be missing there.
        out << tool.menuText << tool.command << tool.arguments << tool.initialDirectory << tool.redirect << tool.prompt
            << tool.availability;
    }
}

void IaToolMgr::SaveUserTools() { WriteUserTools(userTools_); }

bool IaToolMgr::SetToolChain(const std::string& name)
{
    if (name == toolChainName_)
        return true;
    // ReadToolItems appends, so the earlier chain's tools are removed first. The folder comes from
    // the TOOLKIT_DIR variable and not from the name, so the variable must already belong to the
    // new tool chain when this is called.
    toolChainTools_.clear();
    toolChainName_ = name;
    ReadToolItems("$TOOLKIT_DIR$\\config", toolChainTools_);
    BuildMenu();
    return true;
}

void IaToolMgr::ClearToolChainTools()
{
    // With the name gone, a later SetToolChain for the same tool chain reads its tools again
    // instead of returning early.
    toolChainName_.clear();
    toolChainTools_.clear();
    BuildMenu();
}

void IaToolMgr::BuildMenu()
{
    // The old menu goes before the ids are given out anew, as its entries may stand for other
    // tools afterwards.
    menu_.reset();
    auto menu = std::make_unique<IfMenu>();
    size_t left = 0;
    // A list longer than its range of ids keeps its extra tools out of the menu: their ids
    // would belong to the next range and run another tool.
    auto append = [&](std::vector<IaToolItem>& tools, uint32_t first, size_t count) {
        for (size_t i = 0; i < tools.size(); ++i) {
            if (i >= count) {
                // Id 0 lies in none of the three ranges, so no command leads to this tool.
                tools[i].commandId = 0;
                ++left;
                continue;
            }
            // The third common tool, at index 2, gets 33847 + 2 = 33849, and ToolOfCommand
            // subtracts the same base to find it again.
            tools[i].commandId = first + static_cast<uint32_t>(i);
            menu->items.push_back(IfMenuItem::Command(tools[i].menuText, tools[i].commandId));
        }
    };
    append(commonTools_, kFirstCommonTool, kCommonToolCount);
    append(toolChainTools_, kFirstToolChainTool, kToolChainToolCount);
    // The separator is added only when it has entries on both sides.
    if (!menu->items.empty() && !userTools_.empty())
        menu->items.push_back(IfMenuItem::Separator());
    append(userTools_, kFirstUserTool, kUserToolCount);
    // The limits 20, 10 and 10 are written out in the message text and must be changed along with
    // the range constants.
    if (left > 0)
        PgPackage::ToolOutput().Log(
            1, ResFormatStr(ResFormat("%1% tools are not in the Tools menu: it holds at most 20 common tools, 10 tools of "
                                      "the tool chain and 10 user tools.") %
                            std::to_string(left)));
    if (menu->items.empty())
        return;
    menu_ = std::make_unique<IfMenuPart>("IP_TOOLS_USER_CONFIG", std::move(menu));
    menu_->Show();
}

bool IaToolMgr::IsToolCommand(uint32_t id)
{
    return (id >= kFirstUserTool && id < kFirstUserTool + kUserToolCount) ||
           (id >= kFirstCommonTool && id < kFirstCommonTool + kCommonToolCount) ||
           (id >= kFirstToolChainTool && id < kFirstToolChainTool + kToolChainToolCount);
}

const IaToolItem* IaToolMgr::ToolOfCommand(uint32_t id) const
{
    // An id can lie in a range and still have no tool. With two user tools, 33830 gives index 3
    // and therefore null, which OnUpdateCmd shows as disabled and OnCmdMsg passes over.
    auto at = [](const std::vector<IaToolItem>& tools, uint32_t index) {
        return index < tools.size() ? &tools[index] : nullptr;
    };
    if (id >= kFirstUserTool && id < kFirstUserTool + kUserToolCount)
        return at(userTools_, id - kFirstUserTool);
    if (id >= kFirstCommonTool && id < kFirstCommonTool + kCommonToolCount)
        return at(commonTools_, id - kFirstCommonTool);
    if (id >= kFirstToolChainTool && id < kFirstToolChainTool + kToolChainToolCount)
        return at(toolChainTools_, id - kFirstToolChainTool);
    return nullptr;
}

bool IaToolMgr::OnCmdMsg(uint32_t id)
{
    if (id == PgRes::kCmdConfigureTools) {
        IaCfgToolDlg dialog(&userTools_, nullptr);
        if (PgRunDialog(dialog) == QDialog::Accepted) {
            SaveUserTools();
            BuildMenu();
        }
        return true;
    }
    if (!IsToolCommand(id))
        return false;
    // A copy: the run may show dialogs during which the lists change.
    if (const IaToolItem* tool = ToolOfCommand(id)) {
        const IaToolItem copy = *tool;
        RunTool(copy);
    }
    // An id of the three ranges is reported as handled even when no tool stands behind it.
    return true;
}

bool IaToolMgr::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    if (id == PgRes::kCmdConfigureTools) {
        enabled = true;
        return true;
    }
    if (!IsToolCommand(id))
        return false;
    const IaToolItem* tool = ToolOfCommand(id);
    if (!tool) {
        enabled = false;
        return true;
    }
    switch (tool->availability) {
    case 0: enabled = true; break;
    case 1: enabled = DebugSessionActive(); break;
    case 2: enabled = !DebugSessionActive(); break;
    default: enabled = false; break;
    }
    return true;
}

bool IaToolMgr::PrepareLaunch(const IaToolItem& tool, const std::string& arguments, Launch& launch)
{
    launch = Launch();
    std::string failed;
    std::vector<std::string> words = Words(arguments);
    for (std::string& word : words)
        if (!IfExpandSingleArgVars(word, false, failed)) {
            launch.message = Format(PgRes::kStrToolVariable, failed, arguments);
            return false;
        }
    std::string command = tool.command;
    if (!IfExpandSingleArgVars(command, false, failed)) {
        launch.message = Format(PgRes::kStrToolVariable, failed, command);
        return false;
    }
    // The quotes are taken off after the expansion, so a pair that came from a variable's value
    // goes as well.
    command = Unquoted(command);
    // The joined text serves the length check and its message. The process is given the separate
    // words.
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    // A command of 18 bytes with 1000 bytes of arguments makes 1018 and is refused; one byte less
    // passes. The blank between the two is not counted.
    if (command.size() + joined.size() >= kMaxCommandLine) {
        launch.message = Format(PgRes::kStrToolTooLong, command.substr(0, 100) + " " + joined, std::to_string(kMaxCommandLine));
        return false;
    }
    std::string directory = tool.initialDirectory;
    if (!IfExpandSingleArgVars(directory, false, failed)) {
        launch.message = Format(PgRes::kStrToolDirectoryVariable, failed);
        return false;
    }
    launch.arguments.push_back(command);
    launch.arguments.insert(launch.arguments.end(), words.begin(), words.end());
    launch.directory = directory;
    return true;
}

bool IaToolMgr::IsToolRunning() const
{
    return std::any_of(running_.begin(), running_.end(), [](const auto& tool) { return tool->Alive(); });
}

void IaToolMgr::RunTool(const IaToolItem& tool)
{
    // Yes ends the running tools before the new one starts, No lets them run beside it, and
    // another answer gives up the new start.
    if (IsToolRunning()) {
        const int answer = PgWorkspace::Ask(ResString(PgRes::kStrToolStillRunning), kYesNoCancel);
        if (answer == kIdYes) {
            for (auto& running : running_) {
                std::string error;
                // A tool ended earlier can still be listed while something holds its pipe open. It
                // needs no second request.
                if (running->stopped)
                    continue;
                if (running->process->Terminate(error)) {
                    // The entry stays in running_ although the child is gone. PumpOutput removes
                    // it once its pipe has closed too.
                    running->stopped = true;
                    Drain(*running, true);
                } else {
                    PgWorkspace::Ask(Format(PgRes::kStrToolTerminateFailed, error), kIconExclamation | kTaskModal);
                }
            }
        } else if (answer != kIdNo) {
            return;
        }
    }
    std::string arguments = tool.arguments;
    // The edited arguments hold for this run alone; the tool keeps its configured ones.
    if (tool.prompt) {
        IaToolCmdLineDlg dialog(Format(PgRes::kStrToolPrompt, tool.menuText), arguments, nullptr);
        if (PgRunDialog(dialog) != QDialog::Accepted)
            return;
        arguments = dialog.Arguments();
    }
    Launch launch;
    if (!PrepareLaunch(tool, arguments, launch)) {
        PgWorkspace::Ask(launch.message, kOk);
        return;
    }
    Start(launch, tool.redirect != 0);
}

void IaToolMgr::Start(const Launch& launch, bool capture)
{
    // Only a captured tool begins a new output session, and it does so before the start, so a
    // failed start has begun one too.
    if (capture)
        PgPackage::ToolOutput().StartSession();
    std::string error;
    std::unique_ptr<PgToolProcess> process =
        PgToolProcess::Start({launch.arguments, launch.directory, capture}, error);
    if (!process) {
        PgWorkspace::Ask(error, kIconExclamation | kTaskModal);
        return;
    }
    if (!capture) {
        KeepUntilEnd(std::move(process));
        return;
    }
    auto running = std::make_unique<Running>();
    running->process = std::move(process);
    // Output that arrives while the IDE sleeps starts an idle period.
    running->notifier =
        std::make_unique<QSocketNotifier>(running->process->OutputDescriptor(), QSocketNotifier::Read);
    // No slot is connected to the notifier. It only wakes the event loop, and the reading itself
    // is left to PumpOutput.
    running_.push_back(std::move(running));
}

// Without toEnd one chunk is handled, and true means that more may be waiting. With toEnd the loop
// goes on until the pipe is empty or has ended, and the result is then false.
bool IaToolMgr::Drain(Running& tool, bool toEnd)
{
    for (;;) {
        std::string chunk;
        const PgToolProcess::ReadResult result = tool.process->ReadAvailable(chunk, kChunk);
        if (result == PgToolProcess::ReadResult::Nothing)
            return false;
        std::string text = tool.pending + chunk;
        tool.pending.clear();
        // All carriage returns go, so lines ended by CR LF and by LF are logged alike.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        // While the pipe is open, the text after the last line feed waits for the rest of its line.
        if (result == PgToolProcess::ReadResult::Data && !text.empty() && text.back() != '\n') {
            // With "ab" pending and a chunk "c", line feed, "de", the text "abc" is logged and
            // "de" becomes the new pending part. Without a line feed the whole text is kept back.
            const size_t last = text.rfind('\n');
            tool.pending = last == std::string::npos ? text : text.substr(last + 1);
            text.erase(last == std::string::npos ? 0 : last + 1);
        }
        // One closing line feed is taken off before logging. A text that was just a line feed is
        // thus logged as an empty line.
        if (!text.empty()) {
            if (text.back() == '\n')
                text.pop_back();
            PgPackage::ToolOutput().Log(1, text);
        }
        // An ended or failed pipe has nothing more to announce, so its watcher goes. A last line
        // without a line feed was logged just above.
        if (result != PgToolProcess::ReadResult::Data) {
            tool.notifier.reset();
            return false;
        }
        // One chunk for each idle call keeps the IDE responsive while a tool writes a lot.
        if (!toEnd)
            return true;
    }
}

bool IaToolMgr::PumpOutput()
{
    bool more = false;
    for (auto it = running_.begin(); it != running_.end();) {
        Running& tool = **it;
        // Drain stands on the left of the or: the other way round, a first tool with output would
        // keep the later ones from being read in this call.
        if (tool.process->OutputOpen())
            more = Drain(tool, false) || more;
        // Both must be over. A child may exit while a program it started still writes, and it may
        // close its output long before it exits.
        if (!tool.process->OutputOpen() && tool.process->HasEnded()) {
            tool.process->Reap();
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    // Reap gives false while the program runs, so this pass never waits for one.
    for (auto it = detached_.begin(); it != detached_.end();)
        it = (*it)->Reap() ? detached_.erase(it) : it + 1;
    return more;
}

void IaToolMgr::KeepUntilEnd(std::unique_ptr<PgToolProcess> process) { detached_.push_back(std::move(process)); }

void IaToolMgr::StopRunningTool()
{
    for (auto it = running_.begin(); it != running_.end();) {
        std::string error;
        if ((*it)->process->Terminate(error)) {
            // What the tool wrote before its end is logged first, since erasing the entry destroys
            // the process object with its pipe.
            Drain(**it, true);
            it = running_.erase(it);
        } else {
            PgWorkspace::Ask(ResFormatStr(ResFormat("Failed to terminate the process: %1%") % error),
                             kIconExclamation | kTaskModal);
            ++it;
        }
    }
}
