#pragma once
#include <cstdint>
#include <string>

#include "ide/projectmanager/engine/options/COHSwitch.h"
#include "platform/xmlkit/PxXmlNode.h"

class CGuByteStream;
class COHOptionDescriptor;
class COHOptionMediator;

// The value of one option descriptor in one option set (one tool's settings in one
// configuration). Options are created by their descriptors, stored in project files (XML) and
// byte streams, and turned into command-line arguments by their descriptor's behaviour.
//
// Byte-stream record: the option's index (16 bits, Store only), the format byte 1, the value.
// XML: "name", the descriptor's information, then one or more "state" values.
class COHOption {
public:
    virtual ~COHOption() = default;

    virtual const COHOptionDescriptor* GetDescriptor() const = 0;
    virtual COHOption* Clone() const = 0;
    // Stores this value into `other` (same kind); 1 when `other` changed, 0 when it was equal.
    virtual int CopyValueTo(COHOption& other) const = 0;
    virtual void SetDefault(bool debug) = 0;
    // Recomputes a value that depends on other options; notifies the set on a change.
    virtual bool Update(COHOptionMediator& set) = 0;
    // The behaviour's derived value (notified), else the declared default (not notified).
    virtual void Reset(COHOptionMediator& set, bool debug) = 0;
    // Appends the option's arguments when its behaviour takes part; the number appended.
    virtual int AppendArgs(COHArgList& args, COHOptionMediator& set) const = 0;
    void Store(CGuByteStream& stream, uint16_t index) const;
    void WriteXml(PxXmlNode node) const;
    // Reads the format byte and the value ("Read option: cannot read versions other than 1").
    virtual void Load(CGuByteStream& stream, bool debug) = 0;
    virtual void ReadState(PxXmlNode node) = 0;
    virtual bool IsEqual(const COHOption& other) const = 0;
    virtual bool GetText(std::string& text) const = 0;
    virtual void StoreValue(CGuByteStream& stream) const = 0;
    virtual void XmlNodeHook(PxXmlNode node) {}
    virtual void WriteState(PxXmlNode node) const = 0;
    // The check lists read their state and then fit it to the current item set.
    virtual void ReadStateForVariant(PxXmlNode node, bool debug) { ReadState(node); }
};
