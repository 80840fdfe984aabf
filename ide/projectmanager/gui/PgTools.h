#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdleChore.h"

class IfMenuPart;
class PgToolProcess;
class QSocketNotifier;

// One tool of the Tools menu as the user or a tool item file defines it. The texts are kept
// as entered: argument variables are expanded only when the tool runs.
struct IaToolItem {
    uint32_t commandId = 0;  // the id the last menu build gave it; never stored
    int redirect = 0;        // output into "Tool Output", and the IDE keeps track of the tool
    int prompt = 0;          // ask for the arguments before each run
    std::string menuText;
    std::string command;
    std::string arguments;
    std::string initialDirectory;
    int availability = 0;  // 0 always, 1 only while debugging, 2 only while not debugging, else never
    friend bool operator==(const IaToolItem&, const IaToolItem&) = default;
};

// The Tools menu: the tools the installation defines for every tool chain, those of the active
// configuration's tool chain and the user's own, their menu entries and commands, and the
// tools started from it. A captured tool's output is read at idle time, a chunk at a time, and
// logged line by line to "Tool Output"; every captured tool is kept until its output has ended
// and it has been reaped, so that starting another never leaves one unobserved.
class IaToolMgr : public IfGlobalCmdTarget {
public:
    enum : uint32_t {
        kFirstUserTool = 33827,
        kUserToolCount = 10,
        kFirstCommonTool = 33847,
        kCommonToolCount = 20,
        kFirstToolChainTool = 33869,
        kToolChainToolCount = 10,
    };
    // At most this many bytes are read per idle call.
    static constexpr size_t kChunk = 2048;
    // Commands and arguments together reach this length: the tool is not started.
    static constexpr size_t kMaxCommandLine = 1018;

    // The module's manager, made on the first call; Destroy takes it down at module end.
    static IaToolMgr& Instance();
    // The manager when it was made; null before the module's start and after its end.
    static IaToolMgr* Existing();
    static void Destroy();
    ~IaToolMgr() override;

    // The tools of the tool chain's "$TOOLKIT_DIR$\config" replace the earlier chain's; the
    // same name again changes nothing. Always true.
    bool SetToolChain(const std::string& name);
    void ClearToolChainTools();
    void BuildMenu();
    void SaveUserTools();

    // Everything a tool command does: the question when a captured tool still runs, the
    // argument dialog, the expansion, the start.
    void RunTool(const IaToolItem& tool);
    // The idle work: reads waiting output of the captured tools and collects those that ended.
    // True when output was read, so that the rest is read on the next call.
    bool PumpOutput();
    // A program started without capture (a viewer): collected at idle time once it has ended.
    void KeepUntilEnd(std::unique_ptr<PgToolProcess> process);
    // Ends every captured tool without asking.
    void StopRunningTool();
    // Some captured tool still runs or still writes.
    bool IsToolRunning() const;

    bool OnUpdateCmd(uint32_t id, bool& enabled) const override;

    std::vector<IaToolItem>& UserTools() { return userTools_; }
    const std::vector<IaToolItem>& CommonTools() const { return commonTools_; }
    const std::vector<IaToolItem>& ToolChainTools() const { return toolChainTools_; }
    const std::string& ToolChainName() const { return toolChainName_; }
    // The menu part of the tools; null while the menu has no tool.
    IfMenuPart* MenuPart() const { return menu_.get(); }

    // Appends the tools of the "*.toolitems" files of the folder (stored form, variables allowed).
    static void ReadToolItems(const std::string& folder, std::vector<IaToolItem>& tools);
    // The user tools of the Global settings, and their stored form.
    static std::vector<IaToolItem> ReadUserTools();
    static void WriteUserTools(const std::vector<IaToolItem>& tools);

    // What a run starts: the program and its arguments, each argument a word of the configured
    // arguments expanded by itself (so a value with blanks or quotes stays one argument), and
    // the working directory. On failure the message to show; nothing is started.
    struct Launch {
        std::vector<std::string> arguments;
        std::string directory;
        std::string message;
    };
    static bool PrepareLaunch(const IaToolItem& tool, const std::string& arguments, Launch& launch);

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(uint32_t id) override;

private:
    class IdleProcessor : public IfIdleChore {
    public:
        explicit IdleProcessor(IaToolMgr& manager) : IfIdleChore(false), manager_(manager) {}
        bool DoIdleWork() override { return manager_.PumpOutput(); }

    private:
        IaToolMgr& manager_;
    };
    struct Running;

    IaToolMgr();
    // The id lies in one of the three ranges of tool commands.
    static bool IsToolCommand(uint32_t id);
    const IaToolItem* ToolOfCommand(uint32_t id) const;
    void Start(const Launch& launch, bool capture);
    // Logs the complete lines of what waits in the tool's pipe (all of it with `toEnd`, and
    // the partial last line once the pipe has ended); true when something was read.
    bool Drain(Running& tool, bool toEnd);

    IdleProcessor idle_;
    std::unique_ptr<IfMenuPart> menu_;
    std::vector<IaToolItem> commonTools_;
    std::vector<IaToolItem> userTools_;
    std::vector<IaToolItem> toolChainTools_;
    std::vector<std::unique_ptr<Running>> running_;
    std::vector<std::unique_ptr<PgToolProcess>> detached_;
    std::string toolChainName_;
};
