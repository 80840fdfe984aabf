/*
 * Turns debugger, emulator and simulator option values into command line arguments, and decides
 * when a field is enabled, valid or due for a new value. The behaviours keep no values of their
 * own: they read other options through the declarators they hold, and the General settings through
 * the remembered registry. The processor variant read there picks both the core and the default
 * device file. Three things are shared by the whole process: the registry pointer, the driver
 * table and the record of the last consistency warning. DbgRememberRegistry has to run before the
 * General texts can be found.
 */
#include "ide/targetdesc/debugger/DbgBehaviors.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/debugger/DOHelpersTable.h"
#include "platform/Reporter.h"

namespace {

// Not owned here. It is atomic because option code can run on more than one thread.
std::atomic<COHRegistryI*> gRegistry{nullptr};

// The text of a General option; empty when it cannot be found.
std::string GeneralText(const char* name, COHOptionMediator& context)
{
    std::string text;
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread stores a new one in between.
    if (COHRegistryI* registry = gRegistry.load())
        registry->GetOptionText("General", name, "", context, text);
    return text;
}

void AppendPair(COHArgList& args, const char* key, const char* value)
{
    args.push_back(key);
    args.push_back(value);
}

// Shared by the mandatory box and the fixed driver choice, so both name the same three modules in
// the same order.
void AppendKernelModules(COHArgList& args)
{
    AppendPair(args, "/proc", "coredesc.dll");
    AppendPair(args, "/plugin", "rtlhook.dll");
    AppendPair(args, "/kernel", "kernel.dll");
}

// The item index of a list option, as its selection.
unsigned Selected(const COHConf::List& list, COHOptionMediator& context) { return list.ValueRef(context).current; }

// Indexed by DbgProcessorVariant, as is kDeviceFiles, so both tables need five entries in the same
// order: variant 1 is "sam8x" here and "iosam8x.ddf" there.
constexpr const char* kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xri", "sam8xrcri"};
constexpr const char* kDeviceFiles[] = {"iosam8.ddf", "iosam8x.ddf", "iosam8xRC.ddf", "iosam8xRI.ddf",
                                        "iosam8xRCRI.ddf"};
// Indexed by the position selected in the baud list, so the order must match dbgserial::BaudItems:
// position 7 is "9600" in both.
constexpr const char* kBaudRates[] = {"100",  "150",  "300",   "600",   "1200",  "2400",
                                      "4800", "9600", "19200", "38400", "57600", "115200"};

// The consistency warning is shown once for each project in turn: the project it was last
// shown for and whether it was shown at all (the first project's key may be empty).
struct WarningState {
    // Guards key and shown, which are tested and changed as one step.
    std::mutex mutex;
    std::string key;
    bool shown = false;
};
WarningState gWarning;

}  // namespace

COHRegistryI* DbgRememberedRegistry() { return gRegistry.load(); }
void DbgRememberRegistry(COHRegistryI* registry) { gRegistry.store(registry); }

// The text is compared as a whole, so "3" gives 3 while "03", "5" and an empty text give 1. The
// result can therefore index the variant tables without a further check.
int DbgProcessorVariant(COHOptionMediator& context)
{
    const std::string text = GeneralText("GeneralProcessorVariant", context);
    for (int variant = 0; variant <= 4; ++variant) {
        if (text == std::to_string(variant))
            return variant;
    }
    return 1;
}

namespace ODebuggerMandatory {
void behavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const
{
    AppendKernelModules(args);
}
}  // namespace ODebuggerMandatory

namespace ODebuggerInputFile {
void behavior::AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                          COHOptionMediator& context) const
{
    if (switches == nullptr)
        return;
    // Resolved in two steps: the General output folder against the project folder, then the output
    // file against the result.
    const std::string directory = util::MakeFullPath(context.GetProjectPath(), GeneralText("ExePath", context));
    const std::string file = util::MakeFullPath(directory, context.GetOutputFile());
    // A checked box takes the second switch, an unchecked one the first, so the array must hold
    // two entries. Both arguments go through that one switch.
    const COHSwitch& own = switches[value ? 1 : 0];
    own.AppendArgs(args, "/file");
    own.AppendArgs(args, file);
}
}  // namespace ODebuggerInputFile

namespace ODebuggerProcessor {
void behavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const
{
    AppendPair(args, "--core", kCores[DbgProcessorVariant(context)]);
}
}  // namespace ODebuggerProcessor

namespace ODebuggerDevDescrFile {

// A variant outside 0 to 4 falls back to 1, the same default as DbgProcessorVariant: 5 gives
// iosam8x.ddf.
std::string DefaultPath(int variant)
{
    return std::string("$TOOLKIT_DIR$\\config\\") + kDeviceFiles[variant >= 0 && variant <= 4 ? variant : 1];
}

bool behavior::IsEnabled(COHOptionMediator& context) const { return override_.ValueRef(context) != 0; }

// Returns true only when the text was really replaced. A user's override, or a field already at
// the variant's file, is left alone.
bool behavior::UpdateValue(std::string& value, COHOptionMediator& context) const
{
    if (override_.ValueRef(context) != 0)
        return false;
    std::string path = DefaultPath(DbgProcessorVariant(context));
    if (value == path)
        return false;
    value = std::move(path);
    return true;
}

void checkBehavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const
{
    const std::string& path = file_.ValueRef(context);
    const char* blanks = " \t\r\n\v\f";
    const size_t first = path.find_first_not_of(blanks);
    // A blank field appends nothing, so "-p" never stands without a file.
    if (first == std::string::npos)
        return;
    args.push_back("-p");
    // Trims both ends and keeps inner blanks: for "  a.ddf " the first kept index is 2 and the
    // last 6, so 5 characters are copied.
    args.push_back(path.substr(first, path.find_last_not_of(blanks) - first + 1));
}

}  // namespace ODebuggerDevDescrFile

namespace ODebuggerSetupFile {
bool behavior::IsEnabled(COHOptionMediator& context) const { return override_.ValueRef(context) != 0; }
}  // namespace ODebuggerSetupFile

namespace ODebuggerExtraOptions {
bool extraOptBehavior::IsEnabled(COHOptionMediator& context) const { return use_.ValueRef(context) != 0; }

void extraOptBehavior::AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args,
                                  COHOptionMediator&) const
{
    util::AppendExtraOptions(value, args);
}
}  // namespace ODebuggerExtraOptions

namespace ODebuggerDriver {

void behavior::AppendArgs(const COHConf::MultiState<unsigned int>& value, const COHSwitch* itemSwitch,
                          COHArgList& args, COHOptionMediator&) const
{
    // The item's own switch comes first, before the driver library and the kernel modules.
    if (itemSwitch != nullptr)
        itemSwitch->AppendArgs(args, "");
    if (value.current == 0)
        AppendPair(args, "/driver", "mimicdrv.dll");
    else if (value.current == 1 || value.current == 2)
        AppendPair(args, "/driver", "podlink.dll");
    AppendKernelModules(args);
}

bool dynListBehavior::DeriveValue(COHConf::DynListState& value, COHOptionMediator& context) const
{
    // Matches neither branch below, so the stored value survives when the fixed choice cannot be
    // read.
    unsigned driver = ~0u;
    try {
        driver = Selected(driver_, context);
    } catch (const CGiMessageException&) {
        // Settings without the fixed choice keep the value they have.
    }
    if (driver == 0)
        value.value = "MIMICDRV";
    else if (driver >= 1 && driver <= 3)
        value.value = "PODLINK";

    // Folder and name together, so projects of the same name in different folders count as
    // different. Just the last key is kept: opening A, B and A again warns three times.
    const std::string key = context.GetProjectPath() + "\\" + context.GetProjectName();
    bool show = false;
    {
        // The lock covers the decision alone. The prompt is raised after its release, so another
        // thread is not held up here while the prompt is being handled.
        std::lock_guard lock(gWarning.mutex);
        if (key != gWarning.key) {
            gWarning.key = key;
            gWarning.shown = true;
            show = true;
        } else if (!gWarning.shown) {
            gWarning.shown = true;
            show = true;
        }
    }
    // Through the reporter: the reset also runs while benchbuild or an engine thread reads a
    // project, where nothing may wait for a user.
    if (show)
        platform::ShowPrompt({"Debugger settings can not be preserved.\nPlease check debugger settings manually",
                              "Consistency warning", platform::Reporter::Buttons::Ok,
                              platform::Reporter::Icon::Warning});
    return true;
}

}  // namespace ODebuggerDriver

namespace DOHelpers {
// Returns false on both paths, because it changes the list's items and not the selected value.
bool DynDriverBehavior::UpdateValue(COHConf::DynListState&, COHOptionMediator&) const
{
    // Once the list has its items, drivers added to the table later no longer reach it.
    if (list_.Desc().HasItemList())
        return false;
    std::vector<COHDynListEntry> items;
    // DynamicDrivers returns a copy, so the loop runs without the table's lock.
    for (const DriverEntry& driver : DynamicDrivers())
        items.push_back({driver.display, {}, driver.name});
    list_.SetEntries(std::move(items));
    return false;
}
}  // namespace DOHelpers

namespace OCAloptions {
// Port 2, baud 7 and handshake 1 give "-spCOM3:9600,N,8,2,RTSCTS". Positions out of range fall
// back to COM1 and to the last rate, 115200. Parity, data bits and stop bits are fixed text, as
// their lists offer a single item each.
void behavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const
{
    const unsigned port = Selected(port_, context);
    const unsigned baud = Selected(baud_, context);
    std::string setup = "-spCOM" + std::to_string(port <= 3 ? port + 1 : 1);
    setup += ":";
    setup += kBaudRates[baud < std::size(kBaudRates) ? baud : std::size(kBaudRates) - 1];
    setup += ",N,8,2,";
    setup += Selected(handshake_, context) == 1 ? "RTSCTS" : "NONE";
    args.push_back(std::move(setup));
}
}  // namespace OCAloptions

namespace OCEmulator {

bool Edit1Behavior::Validate(const std::string& value, COHOptionMediator&, std::string& message) const
{
    // The cast matters: isxdigit is undefined for a negative char, which a non-ASCII letter can
    // be.
    auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
    if (value.size() == 2 && hex(value[0]) && hex(value[1]))
        return true;
    message = "Legal memory fill byte values are 00 - FF hex";
    return false;
}

bool Edit2Behavior::IsEnabled(COHOptionMediator& context) const { return clockSource_.ValueRef(context).current == 0; }

// Judged by length and digits without converting to a number, so long input cannot overflow. "2",
// "10" and "999" pass; "1", "08", "1001" and an empty text do not.
bool Edit2Behavior::Validate(const std::string& value, COHOptionMediator&, std::string& message) const
{
    auto digits = [&](size_t from) {
        for (size_t i = from; i < value.size(); ++i) {
            if (value[i] < '0' || value[i] > '9')
                return false;
        }
        return true;
    };
    bool valid = false;
    if (value.size() == 1)
        valid = value[0] >= '2' && value[0] <= '9';
    else if (value.size() == 2 || value.size() == 3)
        valid = value[0] >= '1' && value[0] <= '9' && digits(1);
    else
        valid = value == "1000";
    if (!valid)
        message = "Legal internal clock period values are 2 - 1000";
    return valid;
}

}  // namespace OCEmulator

namespace OCLogfile {
bool behavior::IsEnabled(COHOptionMediator& context) const { return doLog_.ValueRef(context) != 0; }
}  // namespace OCLogfile

namespace OProbixEmuMandatory {
// Ignores the box's value and switch, and unlike the fixed driver choice adds no kernel modules.
void behavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const
{
    AppendPair(args, "-d", "emu");
    AppendPair(args, "/driver", "podlink.dll");
}
}  // namespace OProbixEmuMandatory

namespace OProbixSimMandatory {
void behavior::AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const
{
    AppendPair(args, "-d", "sim");
    AppendPair(args, "/driver", "mimicdrv.dll");
}
}  // namespace OProbixSimMandatory
