#pragma once
#include <string>

#include "common/shellkit/IfExport.h"
#include "platform/xmlkit/PxXmlNode.h"

// Publishes a named XML node between modules for as long as the object lives.
class SHELLKIT_API IfStorage {
public:
    IfStorage(const char* name, PxXmlNode node);
    virtual ~IfStorage();
    IfStorage(const IfStorage&) = delete;
    IfStorage& operator=(const IfStorage&) = delete;

    // The node registered under that name, or a null node.
    static PxXmlNode GetStorage(const char* name);

private:
    std::string name_;
    PxXmlNode node_;
};
