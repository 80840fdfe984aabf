/*
 * Splits settings into a common base that stores, reads, compares and edits options, and derived
 * classes that supply the descriptor and the rules of their kind. The base reaches the descriptor
 * only through the virtual Descriptor(), so one implementation serves general and tool settings
 * alike. For tools, AppendArguments and GetOutputFile fix the order of steps and call the
 * protected hooks TakesOption, InputFirst and OutputFolder where the kinds differ. Options are
 * owned by the settings object, while descriptors are only pointed to and must outlive it.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"

// The settings objects. COHSettingsBase holds the options (owned), the flags and the forms;
// the general settings and the four tool-settings kinds add what differs between them:
//   linker              the options of one locality; output in the executable folder
//   translator          the input file, then every option; output in the object folder
//   output translator   as the translator, output in the executable folder
//   independent         every option; no output file of its own
class COHSettingsBase : public virtual COHSettingsI, private COHOptionContainer {
public:
    explicit COHSettingsBase(bool debug);
    // A copy: every option when `full`, else only the local ones.
    COHSettingsBase(const COHSettingsBase& other, bool full);

    const std::string& Name() const override;
    void StoreBinary(CGuByteStream& stream, COHRegistry* registry) const override;
    void WriteXml(PxXmlNode data) const override;
    void ReadXml(PxXmlNode data) override;
    void UpdateValues(const COHToolSettings* parent, const COHGeneralSettings* general, COHSettingsHolder* holder,
                      GeneralSettingsProxy* proxy) override;
    void UpgradeOptions() override;
    bool IsSameAs(const COHSettings* other) const override;
    COHSettingsI& SettingsI() override { return *this; }
    const COHSettingsI& SettingsI() const override { return *this; }
    // The container is a private base, so this conversion, made inside the class, is how outside
    // code gets at it.
    COHOptionContainer& OptionContainer() override { return *this; }

    void UpdateOptions(const COHToolSettings* parent, const COHGeneralSettings* general, COHSettingsHolder* holder,
                       GeneralSettingsProxy* proxy) override;
    COHOption* FindOption(const COHOptionDescriptor* descriptor) const override;
    void SetOption(COHOption* option) override;
    void RemoveOption(const COHOptionDescriptor* descriptor) override;
    void LoadBinary(CGuByteStream& stream) override;
    int WantNonLocal() const override { return wantNonLocal_; }
    int Debug() const override { return debug_; }
    int IsLoaded() const override { return loaded_; }
    const std::vector<std::unique_ptr<COHOption>>& Options() const override { return options_; }

protected:
    // Casts away const because reading and updating go through non-const descriptor methods, which
    // change state such as the loaded version and the index list. Settings of one descriptor share
    // that state, so a load of one object affects what the descriptor does for the others. The
    // descriptor must not be an object defined const.
    COHSettingsDescriptor& MutableDescriptor() const { return const_cast<COHSettingsDescriptor&>(*Descriptor()); }
    void StoreRecord(CGuByteStream& stream) const;
    void SetDebugFlag(bool debug) { debug_ = debug ? 1 : 0; }

private:
    // Holds at most one option per name, which SetOption keeps up. The order matters: it is the
    // order of the stored records and of the command-line arguments.
    std::vector<std::unique_ptr<COHOption>> options_;
    // Is 1 for new settings and full copies and 0 for local-only copies; a load replaces it with
    // the stored value.
    int wantNonLocal_ = 1;
    int debug_ = 0;
    // Set to 1 at the start of LoadBinary and ReadXml, before any data is read, so it stays 1 even
    // if the read ends in an exception. Nothing here sets it back.
    int loaded_ = 0;
};

class COHGeneralSettingsMixin : public COHSettingsBase, public COHGeneralSettings {
public:
    COHGeneralSettingsMixin(bool debug, const COHGeneralSettingsDescriptor* descriptor);
    COHGeneralSettingsMixin(const COHGeneralSettingsMixin& other, bool full);

    const COHSettingsDescriptor* Descriptor() const override { return descriptor_; }
    const COHGeneralSettingsDescriptor* GeneralDescriptor() const { return descriptor_; }
    COHGeneralSettings* Clone(bool full) const { return new COHGeneralSettingsMixin(*this, full); }

    COHGeneralSettings* CloneFor(const std::string& prefix) const override;
    void SetDebug(bool debug) override { SetDebugFlag(debug); }
    // The descriptor knows which option holds the folder and this object holds the value, so the
    // lookup needs both. The result is written to out and not cached, so later option changes show
    // up in the next call.
    std::string& GetExePath(std::string& out) const override { return descriptor_->GetExePath(*this, out); }
    std::string& GetObjPath(std::string& out) const override { return descriptor_->GetObjPath(*this, out); }
    std::string& GetListPath(std::string& out) const override { return descriptor_->GetListPath(*this, out); }
    bool GetValue(const std::string& key, std::string& value) const override;

private:
    // Set only after the COHSettingsBase constructor has run, so that constructor must not call
    // Descriptor() or anything that relies on it.
    const COHGeneralSettingsDescriptor* descriptor_;
};

class COHToolSettingsMixin : public COHSettingsBase, public COHToolSettings {
public:
    COHToolSettingsMixin(bool debug, const COHToolSettingsDescriptor* descriptor);
    COHToolSettingsMixin(const COHToolSettingsMixin& other, bool full);

    const COHSettingsDescriptor* Descriptor() const override { return descriptor_; }
    const COHToolSettingsDescriptor* ToolDescriptor() const { return descriptor_; }
    void SetDebug(bool debug) override { SetDebugFlag(debug); }
    // Tool settings start their record with the position of their descriptor in the registry.
    void StoreBinary(CGuByteStream& stream, COHRegistry* registry) const override;

    void AppendArguments(COHArgList& args, const COHToolSettings* parent, const COHGeneralSettings* general,
                         bool nonLocal, COHSettingsHolder* holder, GeneralSettingsProxy* proxy) const override;
    bool GetOutputFile(std::string& out, const std::string& defaultName, const COHToolSettings* parent,
                       const COHGeneralSettings* general, COHSettingsHolder* holder) const override;
    bool GetExtraOutputFile(std::string& out, const COHToolSettings* parent, const COHGeneralSettings* general,
                            COHSettingsHolder* holder) const override;
    void GetOutputOptionValue(std::string& out, COHOptionMediator* mediator) const override;
    bool GetDependentName(std::string& out, const COHGeneralSettings* general,
                          COHSettingsHolder* holder) const override;

    // Takes the folder from the caller instead of asking OutputFolder, so it also works for a kind
    // that has no output folder of its own.
    bool ComposeOutputFile(std::string& out, const std::string& directory, const std::string& defaultName,
                           const COHToolSettings* parent, const COHGeneralSettings* general,
                           COHSettingsHolder* holder) const;
    bool ComposeExtraOutputFile(std::string& out, const COHToolSettings* parent, const COHGeneralSettings* general,
                                COHSettingsHolder* holder) const;

protected:
    // Whether an option makes arguments in this call, whether the input file comes first, and
    // which folder the output file lies in.
    virtual bool TakesOption(const COHOption& option, bool nonLocal) const { return true; }
    virtual bool InputFirst() const { return false; }
    // Returning false means that the kind has no output file, and GetOutputFile then fails without
    // touching its out argument.
    virtual bool OutputFolder(const COHGeneralSettings& general, std::string& directory) const = 0;

private:
    const COHToolSettingsDescriptor* descriptor_;
};

// The one kind that looks at nonLocal: its options can be split over two AppendArguments calls.
// For the other kinds each call appends the whole set, so a second call would repeat it.
class COHLinkerSettingsMixin : public COHToolSettingsMixin {
public:
    using COHToolSettingsMixin::COHToolSettingsMixin;
    // Each concrete kind needs its own Clone, since the copy must be of the same class to keep the
    // same hooks. The caller owns the copy.
    COHToolSettings* Clone(bool full) const override { return new COHLinkerSettingsMixin(*this, full); }

protected:
    bool TakesOption(const COHOption& option, bool nonLocal) const override;
    bool OutputFolder(const COHGeneralSettings& general, std::string& directory) const override;
};

class COHTranslatorSettingsMixin : public COHToolSettingsMixin {
public:
    using COHToolSettingsMixin::COHToolSettingsMixin;
    COHToolSettings* Clone(bool full) const override { return new COHTranslatorSettingsMixin(*this, full); }

protected:
    // Makes AppendArguments ask the holder for the input path, so holder must not be null for this
    // kind or for the one derived from it.
    bool InputFirst() const override { return true; }
    bool OutputFolder(const COHGeneralSettings& general, std::string& directory) const override;
};

// Inherits the input-first rule and changes only the folder. Without its own Clone a copy would
// turn into a plain translator and its output would move to the object folder.
class COHOutputTranslatorSettingsMixin : public COHTranslatorSettingsMixin {
public:
    using COHTranslatorSettingsMixin::COHTranslatorSettingsMixin;
    COHToolSettings* Clone(bool full) const override { return new COHOutputTranslatorSettingsMixin(*this, full); }

protected:
    bool OutputFolder(const COHGeneralSettings& general, std::string& directory) const override;
};

// GetOutputFile fails for this kind whatever the options say, but the extra output file, the
// output option's text and the dependent name remain available through the inherited methods.
class COHIndependentSettingsMixin : public COHToolSettingsMixin {
public:
    using COHToolSettingsMixin::COHToolSettingsMixin;
    COHToolSettings* Clone(bool full) const override { return new COHIndependentSettingsMixin(*this, full); }

protected:
    bool OutputFolder(const COHGeneralSettings&, std::string&) const override { return false; }
};
