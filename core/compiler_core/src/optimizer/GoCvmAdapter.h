#pragma once
#include <cstdint>

namespace quillc {
class PaType;
}

class GoCvm;

// A handle on an optimizer node through which target code looks at trees: operations in the
// back end's numbering, front-end types, and navigation into new handles.
class GoCvmAdapter {
public:
    explicit GoCvmAdapter(GoCvm* node = nullptr) : node_(node) {}
    GoCvm* Node() const { return node_; }
    int Operation() const;
    quillc::PaType* Type() const;
    bool HasOp1() const;
    bool HasOp2() const;
    void Op1(GoCvmAdapter& out) const;
    void Op2(GoCvmAdapter& out) const;
    void Parent(GoCvmAdapter& out) const;
    // Payload word `index` of a constant.
    std::uint32_t Constant(unsigned index) const;

private:
    GoCvm* node_;
};
