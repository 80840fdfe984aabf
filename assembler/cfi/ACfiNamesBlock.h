#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"

// One frame of a names block, under the name the source gave it.
struct ACfiCfa {
    enum Kind { kStackFrame, kStaticOverlayFrame, kBaseAddress };
    std::string name;
    Kind kind = kStackFrame;
    std::string resourceName;  // stack frames: the resource the frame's address is tied to
    std::string segmentName;   // static overlay frames
    std::int32_t addressSpace = 0;
    OgCfiFrameRef frame;       // in the converted names list
    bool frameSet = false;
};

// One resource of a names block: a register, a virtual resource, a resource made of parts, or a
// frame cell (storage at an offset from a CFA).
struct ACfiResource {
    std::int32_t kind = 0;  // 0 "RESOURCE" and "FRAMECELL", 1 "VIRTUALRESOURCE"
    std::int32_t size = 0;  // bits
    std::string name;
    std::vector<ACfiResource*> parts;  // entries of the same block, in the order given
    OgCfiResourceRef resource;         // in the converted names list
    bool resourceSet = false;
    bool frameCell = false;
    ACfiCfa* cfa = nullptr;  // frame cells
    std::int32_t offset = 0;

    std::size_t PartCount() const { return parts.size(); }
    // An index beyond the parts is the internal error "Reference outside of parts vector".
    ACfiResource* Part(std::size_t index) const;
};

class ACfiCFAVector {
public:
    virtual ~ACfiCFAVector() = default;
    std::vector<std::unique_ptr<ACfiCfa>> cfas;
};

class ACfiResourceVector {
public:
    virtual ~ACfiResourceVector() = default;
    std::vector<std::unique_ptr<ACfiResource>> resources;
};

class ACfiVector : public ACfiCFAVector, public ACfiResourceVector {};

// A names block of the CFI directives: the vocabulary (resources and frames) that the rules of
// common and data blocks speak. It is filled between "NAMES" and "ENDNAMES" and converted, once,
// into the names list of the object format when a common block first asks for it.
class ACfiNamesBlock {
public:
    explicit ACfiNamesBlock(std::string name) : name_(std::move(name)) {}
    virtual ~ACfiNamesBlock() = default;

    const std::string& Name() const { return name_; }
    virtual bool IsExtension() const { return false; }
    virtual OgCfiNamesPtr GetNames();
    virtual ACfiCfa* FindCfa(const std::string& name) const;
    virtual ACfiResource* FindResource(const std::string& name) const;
    // The own resource that a stack frame's address is tied to, or none.
    virtual ACfiResource* StackResource(const ACfiCfa& cfa) const;
    virtual bool AddStackFrame(const std::string& name, const std::string& resourceName, std::int32_t space);
    virtual bool AddStaticOverlayFrame(const std::string& name, const std::string& segmentName, std::int32_t space);
    virtual bool AddBaseAddress(const std::string& name, std::int32_t space);
    virtual bool AddFrameCell(const std::string& name, ACfiCfa* cfa, std::int32_t offset, std::int32_t size);
    virtual std::vector<ACfiCfa*> GetCfas() const;
    virtual std::vector<ACfiResource*> GetResources() const;
    // The stack-frame check of "ENDNAMES": true when every stack frame's resource is declared;
    // otherwise `message` lists the missing ones.
    virtual bool CheckEnd(std::string& message) const;

    bool AddResource(const std::string& name, std::int32_t size) { return Add(name, size, 0); }
    bool AddVirtualResource(const std::string& name, std::int32_t size) { return Add(name, size, 1); }
    void SetParts(ACfiResource& resource, const std::vector<ACfiResource*>& parts);

protected:
    ACfiCfa* FindOwnCfa(const std::string& name) const;
    ACfiResource* FindOwnResource(const std::string& name) const;
    bool AppendCfa(std::unique_ptr<ACfiCfa> cfa);

    std::string name_;
    OgCfiNamesPtr names_;
    ACfiVector vector_;

private:
    bool Add(const std::string& name, std::int32_t size, std::int32_t kind);
};

// A names block that adds base addresses and frame cells to a names block defined earlier.
class ACfiNamesExtensionBlock : public ACfiNamesBlock {
public:
    ACfiNamesExtensionBlock(std::string name, ACfiNamesBlock& base) : ACfiNamesBlock(std::move(name)), base_(base) {}

    bool IsExtension() const override { return true; }
    OgCfiNamesPtr GetNames() override;
    ACfiCfa* FindCfa(const std::string& name) const override;
    ACfiResource* FindResource(const std::string& name) const override;
    ACfiResource* StackResource(const ACfiCfa& cfa) const override { return base_.StackResource(cfa); }
    bool AddStackFrame(const std::string&, const std::string&, std::int32_t) override { return false; }
    bool AddStaticOverlayFrame(const std::string&, const std::string&, std::int32_t) override { return false; }
    bool AddBaseAddress(const std::string& name, std::int32_t space) override;
    bool AddFrameCell(const std::string& name, ACfiCfa* cfa, std::int32_t offset, std::int32_t size) override;
    std::vector<ACfiCfa*> GetCfas() const override;
    std::vector<ACfiResource*> GetResources() const override;

    ACfiNamesBlock& Base() const { return base_; }

private:
    ACfiNamesBlock& base_;
};
