#pragma once
#include <string>

#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"

// The option behaviours of the debugger, emulator and simulator descriptors. Each is created
// once, with its option's declaration, and reads the options it depends on through the
// declarators it was given, so one class serves the debugger's set and the emulator's alike.
// Options of the compiler tool chain's "General" settings are read as texts through the
// registry the library last declared its set in.

// The registry the debugger library's option set was last declared in (null before that).
COHRegistryI* DbgRememberedRegistry();
void DbgRememberRegistry(COHRegistryI* registry);

// The selected processor variant of the General settings, 0 to 4; 1 when the text is none of
// "0" to "4".
int DbgProcessorVariant(COHOptionMediator& context);

namespace ODebuggerMandatory {
// The processor descriptor, the run-time library hook and the kernel.
class behavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override;
};
}  // namespace ODebuggerMandatory

namespace ODebuggerInputFile {
// "/file" and the linked output: the General output folder against the project folder, the
// output file against that.
class behavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override;
};
}  // namespace ODebuggerInputFile

namespace ODebuggerProcessor {
// "--core" and the core of the selected processor variant, whatever the box holds.
class behavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override;
};
}  // namespace ODebuggerProcessor

namespace ODebuggerDevDescrFile {
// The device description file of the selected variant ("$TOOLKIT_DIR$\config\iosam8x.ddf").
std::string DefaultPath(int variant);

// Enabled by the override box; without an override it keeps the field at the variant's file.
class behavior : public COHConf::EditB::defaultBehavior {
public:
    explicit behavior(const COHConf::Check& override) : override_(override) {}
    bool IsEnabled(COHOptionMediator& context) const override;
    bool UpdateValue(std::string& value, COHOptionMediator& context) const override;

private:
    const COHConf::Check& override_;
};

// The override box appends "-p" and the file, overridden or not: without an override the
// field holds the default that the field's behaviour keeps current.
class checkBehavior : public COHConf::Check::defaultBehavior {
public:
    explicit checkBehavior(const COHConf::EditB& file) : file_(file) {}
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override;

private:
    const COHConf::EditB& file_;
};
}  // namespace ODebuggerDevDescrFile

namespace ODebuggerSetupFile {
// The setup macro file, while its override box is checked; any text is accepted.
class behavior : public COHConf::EditB::defaultBehavior {
public:
    explicit behavior(const COHConf::Check& override) : override_(override) {}
    bool IsEnabled(COHOptionMediator& context) const override;

private:
    const COHConf::Check& override_;
};
}  // namespace ODebuggerSetupFile

namespace ODebuggerExtraOptions {
// The user's extra arguments, one or more per line, while the box is checked.
class extraOptBehavior : public COHConf::Edit::defaultBehavior {
public:
    explicit extraOptBehavior(const COHConf::Check& use) : use_(use) {}
    bool IsEnabled(COHOptionMediator& context) const override;
    void AppendArgs(const std::string& value, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override;

private:
    const COHConf::Check& use_;
};
}  // namespace ODebuggerExtraOptions

namespace ODebuggerDriver {
// The fixed driver choice of the set's first two levels: the item's "-d" choice, the driver
// library of the item, then the processor descriptor, the hook and the kernel.
class behavior : public COHConf::List::defaultBehavior {
public:
    void AppendArgs(const COHConf::MultiState<unsigned int>& value, const COHSwitch* itemSwitch, COHArgList& args,
                    COHOptionMediator&) const override;
};
}  // namespace ODebuggerDriver

namespace DOHelpers {
// Fills its dynamic list from the library's driver table the first time it is updated; the
// list then stays as it was built.
class DynDriverBehavior : public COHConf::DynList::defaultBehavior {
public:
    explicit DynDriverBehavior(COHConf::DynList& list) : list_(list) {}
    bool UpdateValue(COHConf::DynListState&, COHOptionMediator&) const override;

private:
    COHConf::DynList& list_;
};
}  // namespace DOHelpers

namespace ODebuggerDriver {
// Settings stored before the dynamic list derive it from the fixed choice, and the user is
// warned once per project that the debugger settings need a look.
class dynListBehavior : public DOHelpers::DynDriverBehavior {
public:
    dynListBehavior(COHConf::DynList& list, const COHConf::List& driver)
        : DOHelpers::DynDriverBehavior(list), driver_(driver)
    {
    }
    bool DeriveValue(COHConf::DynListState& value, COHOptionMediator& context) const override;

private:
    const COHConf::List& driver_;
};
}  // namespace ODebuggerDriver

namespace OCAloptions {
// The emulator link's serial set-up as one string: -spCOM1:115200,N,8,2,NONE.
class behavior : public COHConf::Check::defaultBehavior {
public:
    behavior(const COHConf::List& port, const COHConf::List& baud, const COHConf::List& handshake)
        : port_(port), baud_(baud), handshake_(handshake)
    {
    }
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator& context) const override;

private:
    const COHConf::List& port_;
    const COHConf::List& baud_;
    const COHConf::List& handshake_;
};
}  // namespace OCAloptions

namespace OCEmulator {
// The memory fill byte: two hexadecimal digits.
class Edit1Behavior : public COHConf::Edit::defaultBehavior {
public:
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override;
};

// The internal clock period, 2 to 1000, used only while the internal clock is chosen.
class Edit2Behavior : public COHConf::Edit::defaultBehavior {
public:
    explicit Edit2Behavior(const COHConf::Radio& clockSource) : clockSource_(clockSource) {}
    bool IsEnabled(COHOptionMediator& context) const override;
    bool Validate(const std::string& value, COHOptionMediator&, std::string& message) const override;

private:
    const COHConf::Radio& clockSource_;
};
}  // namespace OCEmulator

namespace OCLogfile {
// The communication log file. The "Log communication" box decides whether it is used: as
// declared, nothing read the box and the log was always named, so checking it had no effect.
class behavior : public COHConf::EditB::defaultBehavior {
public:
    explicit behavior(const COHConf::Check& doLog) : doLog_(doLog) {}
    bool IsEnabled(COHOptionMediator& context) const override;

private:
    const COHConf::Check& doLog_;
};
}  // namespace OCLogfile

namespace OProbixEmuMandatory {
// Selects the emulator driver.
class behavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override;
};
}  // namespace OProbixEmuMandatory

namespace OProbixSimMandatory {
// Selects the simulator driver.
class behavior : public COHConf::Check::defaultBehavior {
public:
    void AppendArgs(const uint8_t&, const COHSwitch*, COHArgList& args, COHOptionMediator&) const override;
};
}  // namespace OProbixSimMandatory
