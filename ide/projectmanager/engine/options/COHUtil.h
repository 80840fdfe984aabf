#pragma once
#include <functional>
#include <string>

#include "ide/projectmanager/engine/options/COHBehavior.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"

// Generic behaviours and helpers that options with special needs share.
namespace util {

// One use of the switch per non-empty, trimmed line of the text (lines end at CR LF); with
// `addBackslash` a line gets a final backslash when it has none (include folders).
void AppendLinesAsArgs(const std::string& text, const COHSwitch& theSwitch, COHArgList& args, bool addBackslash);
// The comma-separated items, trimmed, without empty ones: compact, one use of the switch with
// the items joined by single commas; otherwise one use per item.
void AppendCommaItemsAsArgs(const std::string& text, const COHSwitch& theSwitch, COHArgList& args, bool compact);
// A number (C notation: 0x hexadecimal, leading 0 octal) from minimum to maximum, compared as
// signed 32-bit numbers; otherwise false and the range message.
bool CheckNumberRange(const std::string& text, long minimum, long maximum, std::string& message);

// The arguments of an extra-options text: carriage returns dropped, each line split as a
// command line (blanks separate, double quotes group, \" and \\ escape inside quotes); an
// empty line gives nothing.
void AppendExtraOptions(const std::string& text, COHArgList& args);

// Values given as text.
bool OnToFlag(const std::string& text);
unsigned char TextToUChar(const std::string& text);
int TextToInt(const std::string& text);
// C notation, as strtoul with base 0.
unsigned long TextToULong(const std::string& text);

// A path made absolute against a folder: an environment reference $_NAME_$ at its start is
// replaced by the variable; a path that is absolute (a drive, a network path, or on this
// platform a leading separator) or holds a folder variable ($PROJ_DIR$, $TOOLKIT_DIR$, ...)
// stays as it is; "..\" steps climb from the folder.
std::string MakeFullPath(const std::string& projectPath, const std::string& path);
// The same; false when "..\\" steps climb above the folder's root.
bool TryMakeFullPath(const std::string& baseDir, const std::string& path, std::string& out);

class prefixedLinesBehavior : public COHConf::EditDefaultBehavior {
public:
    void AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override;
};

class pathLinesBehavior : public COHConf::EditDefaultBehavior {
public:
    void AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override;
};

class compactCommaLineBehavior : public COHConf::EditDefaultBehavior {
public:
    void AppendArgs(const std::string& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator&) const override;
};

// A check box whose argument is a directory, taken from an edit option, ended by a backslash
// and made absolute against the project folder.
class pathBehavior : public COHConf::CheckDefaultBehavior {
public:
    explicit pathBehavior(const COHConf::Edit& directory) : directory_(&directory) {}
    // The directory is the text of another tool's option (tool name, option name), found
    // through the lookup the registry gives.
    using OptionTextLookup = std::function<std::string(COHOptionMediator&)>;
    explicit pathBehavior(OptionTextLookup lookup) : lookup_(std::move(lookup)) {}

    void AppendArgs(const uint8_t& value, const COHSwitch* switches, COHArgList& args,
                    COHOptionMediator& context) const override;

private:
    const COHConf::Edit* directory_ = nullptr;
    OptionTextLookup lookup_;
};

// Enabled while a check box is checked.
template <typename D>
class ifChecked : public D::defaultBehavior {
public:
    explicit ifChecked(const COHConf::Check& check) : check_(check) {}
    bool IsEnabled(COHOptionMediator& context) const override { return check_.ValueRef(context) != 0; }

private:
    const COHConf::Check& check_;
};

// Enabled when a predicate over the context says so.
template <typename D>
class ifPred : public D::defaultBehavior {
public:
    using Predicate = std::function<bool(COHOptionMediator&)>;
    explicit ifPred(Predicate predicate) : predicate_(std::move(predicate)) {}
    bool IsEnabled(COHOptionMediator& context) const override { return predicate_(context); }

private:
    Predicate predicate_;
};

// Enabled when a check box is itself enabled and checked.
template <typename D>
class ifCheckedAndValid : public D::defaultBehavior {
public:
    explicit ifCheckedAndValid(const COHConf::Check& check) : check_(check) {}
    bool IsEnabled(COHOptionMediator& context) const override
    {
        return check_.IsEnabled(context) && check_.ValueRef(context) != 0;
    }

private:
    const COHConf::Check& check_;
};

}  // namespace util
