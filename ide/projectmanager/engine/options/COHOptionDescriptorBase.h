#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHBehavior.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"

// The data every descriptor has: name, version and dialog control ids. The declarator's second
// value is stored as the version and also read as the local flag: an option declared with a
// nonzero value may be held by the settings of groups and files, and a linker takes it once per
// input file.
class COHOptionDescriptorBase : public virtual COHOptionDescriptor {
public:
    COHOptionDescriptorBase(std::string name, int version, std::vector<int> controls)
        : name_(std::move(name)), version_(version), controls_(std::move(controls)), local_(version != 0)
    {
    }

    std::string GetName() const override { return name_; }
    int GetVersion() const override { return version_; }
    bool HasControl(int controlId) const override;
    COHOption* NewDebugOption() const override { return NewOption(true); }
    const std::vector<int>& Controls() const { return controls_; }
    bool IsLocal() const override { return local_; }
    void SetLocal(bool local) { local_ = local; }

    void WriteInfo(CGuByteStream& stream) const override;
    void WriteInfoXml(PxXmlNode) const override {}
    void ReadInfo(CGuByteStream& stream, bool loading) override { CheckFormatVersion(stream, loading, 1); }
    void ReadInfoXml(PxXmlNode) override {}

    // When loading, reads one byte and refuses any other than `expected`
    // ("Should not happen: Unsupported option descriptor format version %d for '%s'").
    virtual void CheckFormatVersion(CGuByteStream& stream, bool loading, uint8_t expected) const;

private:
    std::string name_;
    int version_;
    std::vector<int> controls_;
    bool local_ = false;
};

// A descriptor of one value type: its switch records, release and debug defaults and its
// behaviour (owned).
template <typename Value>
class COHOptionDescriptorBase3 : public COHOptionDescriptorBase {
public:
    using ValueType = Value;

    COHOptionDescriptorBase3(std::string name, int version, std::vector<int> controls, std::vector<COHSwitch> switches,
                             Value release, Value debug, COHConf::behavior<Value>* behavior)
        : COHOptionDescriptorBase(std::move(name), version, std::move(controls)), switches_(std::move(switches)),
          release_(std::move(release)), debug_(std::move(debug)), behavior_(behavior)
    {
    }

    // Null when the kind keeps its switches elsewhere (in its items) or has none.
    const COHSwitch* Switches() const { return switches_.empty() ? nullptr : switches_.data(); }
    const std::vector<COHSwitch>& SwitchList() const { return switches_; }
    const Value& ReleaseDefault() const { return release_; }
    const Value& DebugDefault() const { return debug_; }
    const Value& Default(bool debug) const { return debug ? debug_ : release_; }
    const COHConf::behavior<Value>& Behavior() const { return *behavior_; }

protected:
    void SetDefaults(Value release, Value debug)
    {
        release_ = std::move(release);
        debug_ = std::move(debug);
    }

private:
    std::vector<COHSwitch> switches_;
    Value release_;
    Value debug_;
    std::unique_ptr<COHConf::behavior<Value>> behavior_;
};
