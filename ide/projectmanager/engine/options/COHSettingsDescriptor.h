#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/options/COHSettings.h"

class COHEditDescriptor;
class COHDynListDescriptor;

// Describes one kind of settings: the general settings ("General") or one tool's settings
// (named like the tool). Lists the option descriptors such settings hold (not owned: they
// belong to the tool-chain descriptor that declared them), the names of the option pages, and
// the history of the option set over the descriptor's versions, so that settings written by an
// earlier version are read with the option set of that version and then brought up to date.
//
// Versions: `version` starts at the base version; BeginVersion/NextVersion move on, and the
// additions and removals made after that are recorded, per version, so that reading data of
// version v rolls the option list back to what it was at v.
class COHSettingsDescriptor {
public:
    COHSettingsDescriptor(std::string name, signed char version);
    virtual ~COHSettingsDescriptor() = default;
    COHSettingsDescriptor(const COHSettingsDescriptor&) = delete;
    COHSettingsDescriptor& operator=(const COHSettingsDescriptor&) = delete;

    const std::string& Name() const { return name_; }
    // Kind byte 3, the version, the option names, then each option descriptor's own data.
    void StoreBinary(CGuByteStream& stream);
    // Kind 1: no version (version 0); kinds 2 and 3: a version byte follows.
    void LoadBinary(CGuByteStream& stream, int loading);
    // The value "version" of the settings element.
    void WriteXml(PxXmlNode data) const;
    // Reads the data's version and maps the names of its "option" elements to descriptors,
    // with the option set of that version; an unknown name is an error.
    void PrepareRead(PxXmlNode data);
    void ReadOptionsBinary(CGuByteStream& stream, COHSettingsI* settings);
    void ReadOptionsXml(PxXmlNode data, COHSettingsI* settings);
    // Options added since the loaded version get their values.
    void UpdateValues(COHSettingsI* settings, const COHToolSettings* parent, const COHGeneralSettings* general,
                      COHSettingsHolder* holder, GeneralSettingsProxy* proxy);
    // Options removed since the loaded version leave the settings.
    void UpgradeOptions(COHSettingsI* settings);

    const std::vector<std::string>& Pages() const { return pages_; }
    void AddPage(const char* page) { pages_.emplace_back(page ? page : ""); }
    COHOptionDescriptor* AddOption(COHOptionDescriptor* option);
    void RemoveOption(COHOptionDescriptor* option);
    COHOptionDescriptor* FindOption(const std::string& name) const;
    const std::vector<COHOptionDescriptor*>& Options() const { return options_; }
    // The entry of the index list (the order of the last byte-stream store or load).
    COHOptionDescriptor* OptionAt(int index) const;
    int IndexOf(const COHOptionDescriptor* option) const;

    signed char Version() const { return version_; }
    signed char LoadedVersion() const { return loadedVersion_; }
    void BeginVersion(signed char v);
    void NextVersion() { BeginVersion(static_cast<signed char>(version_ + 1)); }

    // A settings object with the given debug flag and one option at its default per listed
    // option descriptor, and one with no options to be filled by reading.
    virtual COHSettings* CreateSettingsObject(bool debug) const = 0;
    virtual COHSettings* NewSettingsObject() const = 0;
    void AddDefaultOptions(COHSettingsI* settings, bool debug) const;

private:
    // Puts the option list back to what it was at `loadedVersion_` for the life of the guard.
    class Rollback;
    void StoreOptions(CGuByteStream& stream);
    void LoadOptions(CGuByteStream& stream, signed char loadedVersion, int loading);
    int StartOf(signed char version) const;

    std::vector<COHOptionDescriptor*> options_;
    std::vector<COHOptionDescriptor*> index_;
    std::map<std::string, COHOptionDescriptor*> byName_;
    std::string name_;
    std::vector<std::string> pages_;
    signed char baseVersion_;
    signed char version_;
    signed char loadedVersion_;
    std::vector<std::pair<int, COHOptionDescriptor*>> changes_;  // 1 added, 0 removed
    std::vector<int> versionStart_;
};

// The general settings' descriptor: its three output folder options.
class COHGeneralSettingsDescriptor : public COHSettingsDescriptor {
public:
    using COHSettingsDescriptor::COHSettingsDescriptor;

    void SetExePathOption(const COHEditDescriptor* option);
    void SetObjPathOption(const COHEditDescriptor* option);
    void SetListPathOption(const COHEditDescriptor* option);
    std::string& GetExePath(const COHSettingsI& settings, std::string& out) const;
    std::string& GetObjPath(const COHSettingsI& settings, std::string& out) const;
    std::string& GetListPath(const COHSettingsI& settings, std::string& out) const;
    // Each folder option becomes the prefix followed by its default.
    void InitPaths(bool debug, const std::string& prefix, COHSettingsI& settings) const;

    COHSettings* CreateSettingsObject(bool debug) const override;
    COHSettings* NewSettingsObject() const override;
    COHGeneralSettings* CreateSettings(bool debug) const;
    COHGeneralSettings* NewSettings() const;

private:
    std::string& PathOf(const COHEditDescriptor* option, const COHSettingsI& settings, std::string& out) const;

    const COHEditDescriptor* exePath_ = nullptr;
    const COHEditDescriptor* objPath_ = nullptr;
    const COHEditDescriptor* listPath_ = nullptr;
};

// A tool's settings descriptor: the kind of settings it makes and its output options.
class COHToolSettingsDescriptor : public COHSettingsDescriptor {
public:
    enum Kind { kLinker, kTranslator, kOutputTranslator, kIndependent };

    COHToolSettingsDescriptor(std::string name, signed char version, Kind kind)
        : COHSettingsDescriptor(std::move(name), version), kind_(kind)
    {
    }

    Kind SettingsKind() const { return kind_; }
    void SetOutputOption(COHOptionDescriptor* option);
    void SetExtraOutputOption(COHOptionDescriptor* option);
    // The key option whose value names a dependent entry (a debugger's chosen driver).
    void SetSecondOption(COHOptionDescriptor* option);
    const COHEditDescriptor* OutputOption() const { return output_; }
    const COHOptionDescriptor* SecondOption() const { return second_; }
    const COHDynListDescriptor* ExtraOutputOption() const { return extraOutput_; }

    COHSettings* CreateSettingsObject(bool debug) const override;
    COHSettings* NewSettingsObject() const override;
    COHToolSettings* CreateSettings(bool debug) const;
    COHToolSettings* NewSettings() const;

private:
    Kind kind_;
    const COHEditDescriptor* output_ = nullptr;
    const COHDynListDescriptor* extraOutput_ = nullptr;
    const COHOptionDescriptor* second_ = nullptr;
};
