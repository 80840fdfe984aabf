#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

// What an ORTI file tells of an operating system's run-time objects: the version record, the
// declared object types with their attribute declarations, and the objects with the C
// expressions of their attribute values. One model is current per plug-in library; it is
// checked once after it was read and then evaluated on demand through the debugger kernel.

struct OrtiVersion {
    std::string koil;
    std::string semanticsName;
    std::string semanticsVersion;
};

class AttributeTypeString;
class AttributeTypeCtype;
class AttributeTypeEnum;

// One attribute of an object type. The queries answer the object itself in the class they
// name, null in the others.
class AttributeDecl {
public:
    virtual ~AttributeDecl() = default;
    virtual const AttributeTypeString* AsString() const { return nullptr; }
    virtual const AttributeTypeCtype* AsCtype() const { return nullptr; }
    virtual const AttributeTypeEnum* AsEnum() const { return nullptr; }

    bool trace = false;  // TOTRACE
    std::string name;
    std::string description;
};

// Shown as written, never evaluated.
class AttributeTypeString : public AttributeDecl {
public:
    const AttributeTypeString* AsString() const override { return this; }
};

class AttributeTypeCtype : public AttributeDecl {
public:
    const AttributeTypeCtype* AsCtype() const override { return this; }
    std::string ctype;  // may be empty
};

struct OrtiEnumElement {
    std::string text;   // what is shown
    std::string alias;  // may be empty
    std::string value;  // the decimal text of an integer, or an expression
};

class AttributeTypeEnum : public AttributeDecl {
public:
    const AttributeTypeEnum* AsEnum() const override { return this; }
    std::string ctype;
    std::vector<std::unique_ptr<OrtiEnumElement>> elements;  // in file order
};

struct OrtiTypeDecl {
    std::string name;
    std::string description;
    // Ordered by name: the order in which every window lists attributes.
    std::map<std::string, std::unique_ptr<AttributeDecl>> attributes;

    const AttributeDecl* Find(const std::string& attribute) const;
};

struct OrtiImplementation {
    std::string name;
    std::map<std::string, std::unique_ptr<OrtiTypeDecl>> types;

    const OrtiTypeDecl* Find(const std::string& type) const;
};

struct OrtiObject {
    std::string type;
    std::string name;
    std::map<std::string, std::string> values;  // attribute name -> expression text
};

class OrtiModel {
public:
    OrtiVersion version;
    OrtiImplementation implementation;
    // Keyed by type name + "$" + object name, so the objects of one type are ordered by name.
    std::map<std::string, std::unique_ptr<OrtiObject>> objects;

    // Set by OrtiCheckModel; both true before the check.
    bool taskSupport = true;
    bool serviceTraceSupport = true;

    static std::string Key(const std::string& type, const std::string& object) { return type + "$" + object; }
    // The n-th object of a type (from 0) in key order, or null.
    const OrtiObject* NthObject(const std::string& type, size_t n) const;
    size_t CountObjects(const std::string& type) const;
};

// The model of the last successful read, or null (none read yet, or the last read failed).
OrtiModel* OrtiCurrentModel();
void OrtiSetCurrentModel(std::unique_ptr<OrtiModel> model);

// Checks the current model after a read and decides the features it supports; the reasons
// for a refusal are logged as warnings. True when the model is usable.
bool OrtiCheckModel();
// The feature flags of the current model; a feature that is off is logged as a warning.
bool OrtiTaskSupportReported();
bool OrtiServiceTraceSupportReported();
