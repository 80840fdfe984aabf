#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"

// The settings descriptors of one tool chain: "General" and one per tool, named like the tool.
// A tool-chain part defines its settings through it (general first, then each tool); the
// engine uses it by settings name to make settings with factory values, to prepare the reading
// of a tool's "data" element, to read an option's text, and to store and load every descriptor
// in byte-stream form. The registry owns its descriptors.
class COHRegistry {
public:
    virtual ~COHRegistry() = default;
    virtual void StoreBinary(CGuByteStream& stream) = 0;
    virtual void LoadBinary(CGuByteStream& stream) = 0;
    // An unknown name does nothing.
    virtual void PrepareRead(const std::string& settingsName, PxXmlNode data) = 0;
    virtual COHGeneralSettings* CreateGeneralSettings(bool debug, const std::string& prefix) = 0;
    // Null for an unknown tool.
    virtual COHToolSettings* CreateToolSettings(const std::string& toolName, bool debug) = 0;
    virtual COHGeneralSettings* LoadGeneralSettings(CGuByteStream& stream) = 0;
    virtual COHToolSettings* LoadToolSettings(CGuByteStream& stream) = 0;
    // The position of a tool descriptor in the order of the last store or load.
    virtual int IndexOf(const COHToolSettingsDescriptor* descriptor) const = 0;
};

class COHRegistryI : public COHRegistry {
public:
    virtual COHGeneralSettingsDescriptor* CreateGeneralSettingsDescriptor(char version) = 0;
    virtual COHToolSettingsDescriptor* CreateLinkerSettingsDescriptor(const std::string& name, char version) = 0;
    virtual COHToolSettingsDescriptor* CreateTranslatorSettingsDescriptor(const std::string& name, char version) = 0;
    virtual COHToolSettingsDescriptor* CreateOutputTranslatorSettingsDescriptor(const std::string& name,
                                                                                char version) = 0;
    virtual COHToolSettingsDescriptor* CreateIndependentSettingsDescriptor(const std::string& name, char version) = 0;
    // The text of an option of a settings kind, as the mediator's option gives it.
    virtual bool GetOptionText(const char* settingsName, const char* optionName, const std::string& text,
                               COHOptionMediator& mediator, std::string& out) = 0;
};

class COHRegistryBase : public COHRegistryI {
public:
    COHRegistryBase();

    void StoreBinary(CGuByteStream& stream) override;
    void LoadBinary(CGuByteStream& stream) override;
    void PrepareRead(const std::string& settingsName, PxXmlNode data) override;
    COHGeneralSettings* CreateGeneralSettings(bool debug, const std::string& prefix) override;
    COHToolSettings* CreateToolSettings(const std::string& toolName, bool debug) override;
    COHGeneralSettings* LoadGeneralSettings(CGuByteStream& stream) override;
    COHToolSettings* LoadToolSettings(CGuByteStream& stream) override;
    int IndexOf(const COHToolSettingsDescriptor* descriptor) const override;

    COHGeneralSettingsDescriptor* CreateGeneralSettingsDescriptor(char version) override;
    COHToolSettingsDescriptor* CreateLinkerSettingsDescriptor(const std::string& name, char version) override;
    COHToolSettingsDescriptor* CreateTranslatorSettingsDescriptor(const std::string& name, char version) override;
    COHToolSettingsDescriptor* CreateOutputTranslatorSettingsDescriptor(const std::string& name,
                                                                        char version) override;
    COHToolSettingsDescriptor* CreateIndependentSettingsDescriptor(const std::string& name, char version) override;
    bool GetOptionText(const char* settingsName, const char* optionName, const std::string& text,
                       COHOptionMediator& mediator, std::string& out) override;

    COHToolSettingsDescriptor* FindMember(const std::string& name) const;
    COHToolSettingsDescriptor* MemberAt(int index) const;
    COHGeneralSettingsDescriptor* General() const { return general_.get(); }
    const std::vector<std::unique_ptr<COHToolSettingsDescriptor>>& Members() const { return members_; }

private:
    COHToolSettingsDescriptor* Append(const std::string& name, char version, COHToolSettingsDescriptor::Kind kind);
    COHSettingsDescriptor* FindDescriptor(const std::string& name) const;

    std::vector<std::unique_ptr<COHToolSettingsDescriptor>> members_;
    std::vector<COHToolSettingsDescriptor*> index_;
    std::unique_ptr<COHGeneralSettingsDescriptor> general_;
};

// The registry of a tool chain.
std::unique_ptr<COHRegistryI> CreateOptionRegistry();
