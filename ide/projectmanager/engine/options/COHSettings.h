#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHOptionMediator.h"
#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHSwitch.h"
#include "platform/xmlkit/PxXmlNode.h"

class CGuByteStream;
class COHGeneralSettings;
class COHGeneralSettingsDescriptor;
class COHRegistry;
class COHSettingsDescriptor;
class COHSettingsI;
class COHToolSettings;
class COHToolSettingsDescriptor;

// Access to the options of the further tools whose settings count as general settings for a
// tool (the engine's settings proxy).
class GeneralSettingsProxy {
public:
    virtual ~GeneralSettingsProxy() = default;
    virtual COHOption* FindOption(const COHOptionDescriptor* descriptor) const = 0;
};

// The option values of one tool (or of the general settings) at one place of a project: at
// configuration level every option of its descriptor, on a group or file only the options that
// may be set there (those whose descriptor is local). Written to and read from the "data"
// element of the project file, compared, and brought up to date after reading data of an
// earlier descriptor version.
class COHSettings {
public:
    virtual ~COHSettings() = default;
    virtual const std::string& Name() const = 0;
    virtual void StoreBinary(CGuByteStream& stream, COHRegistry* registry) const = 0;
    virtual void WriteXml(PxXmlNode data) const = 0;
    virtual void ReadXml(PxXmlNode data) = 0;
    virtual void UpdateValues(const COHToolSettings* parent, const COHGeneralSettings* general,
                              COHSettingsHolder* holder, GeneralSettingsProxy* proxy) = 0;
    virtual void UpgradeOptions() = 0;
    virtual bool IsSameAs(const COHSettings* other) const = 0;
    virtual COHSettingsI& SettingsI() = 0;
    virtual const COHSettingsI& SettingsI() const = 0;
    // The options as a mediator searches them.
    virtual COHOptionContainer& OptionContainer() = 0;
};

class COHSettingsI : public virtual COHSettings {
public:
    // Brings every option up to date through a simple mediator over these settings.
    virtual void UpdateOptions(const COHToolSettings* parent, const COHGeneralSettings* general,
                               COHSettingsHolder* holder, GeneralSettingsProxy* proxy) = 0;
    virtual COHOption* FindOption(const COHOptionDescriptor* descriptor) const = 0;
    virtual const COHSettingsDescriptor* Descriptor() const = 0;
    // Takes ownership; an option of the same name is replaced and the new one goes last.
    virtual void SetOption(COHOption* option) = 0;
    virtual void RemoveOption(const COHOptionDescriptor* descriptor) = 0;
    virtual void LoadBinary(CGuByteStream& stream) = 0;
    virtual int WantNonLocal() const = 0;
    virtual int Debug() const = 0;
    virtual int IsLoaded() const = 0;
    virtual const std::vector<std::unique_ptr<COHOption>>& Options() const = 0;
};

class COHGeneralSettings : public virtual COHSettings {
public:
    // A full copy whose three output folders become the prefix and their release defaults.
    virtual COHGeneralSettings* CloneFor(const std::string& prefix) const = 0;
    virtual void SetDebug(bool debug) = 0;
    virtual std::string& GetExePath(std::string& out) const = 0;
    virtual std::string& GetObjPath(std::string& out) const = 0;
    virtual std::string& GetListPath(std::string& out) const = 0;
    // A general setting by name; "lib/exe" answers "lib" or "exe" from "GOutputBinary".
    virtual bool GetValue(const std::string& key, std::string& value) const = 0;
};

class COHToolSettings : public virtual COHSettings {
public:
    virtual COHToolSettings* Clone(bool full) const = 0;
    virtual void SetDebug(bool debug) = 0;
    // The command-line arguments of the options (the translator kinds put the input file
    // first). `parent` is the tool's configuration-level settings; it must not be null.
    virtual void AppendArguments(COHArgList& args, const COHToolSettings* parent, const COHGeneralSettings* general,
                                 bool nonLocal, COHSettingsHolder* holder, GeneralSettingsProxy* proxy) const = 0;
    virtual bool GetOutputFile(std::string& out, const std::string& defaultName, const COHToolSettings* parent,
                               const COHGeneralSettings* general, COHSettingsHolder* holder) const = 0;
    virtual bool GetExtraOutputFile(std::string& out, const COHToolSettings* parent,
                                    const COHGeneralSettings* general, COHSettingsHolder* holder) const = 0;
    virtual void GetOutputOptionValue(std::string& out, COHOptionMediator* mediator) const = 0;
    // The name of the entry these settings depend on (the driver a debugger's options chose):
    // the text of the descriptor's second key option; false when there is none or it is empty.
    virtual bool GetDependentName(std::string& out, const COHGeneralSettings* general,
                                  COHSettingsHolder* holder) const = 0;
};
