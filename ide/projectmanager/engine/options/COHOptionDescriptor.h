#pragma once
#include <string>

#include "platform/xmlkit/PxXmlNode.h"

class CGuByteStream;
class COHOption;

// The static description of one tool option: its name (the key under which options are
// stored), its format version, its dialog controls, and how to make an option of its kind.
// One descriptor per option per library, alive while the library is loaded.
class COHOptionDescriptor {
public:
    virtual ~COHOptionDescriptor() = default;
    virtual std::string GetName() const = 0;
    virtual int GetVersion() const = 0;
    // A new option, owned by the caller, at the debug or the release default.
    virtual COHOption* NewOption(bool debug) const = 0;
    virtual bool HasControl(int controlId) const = 0;
    // The descriptor's information block: the format byte 1 (the list kinds add their
    // item-set version).
    virtual void WriteInfo(CGuByteStream& stream) const = 0;
    virtual void WriteInfoXml(PxXmlNode node) const = 0;
    virtual void ReadInfo(CGuByteStream& stream, bool loading) = 0;
    virtual void ReadInfoXml(PxXmlNode node) = 0;
    virtual COHOption* NewDebugOption() const = 0;
    // Whether groups and files may set the option for themselves (it is then kept in their
    // own settings); options without it exist only at configuration level.
    virtual bool IsLocal() const = 0;
};
