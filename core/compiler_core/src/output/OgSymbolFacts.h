#pragma once
#include <string>

namespace quillc {
class PaSymbol;
}

// What the module labels ask of a program symbol to name and classify its label. The front
// end answers for the symbols it made (OgFrontEndSymbolFacts); tests give their own answers.
class OgSymbolFacts {
public:
    virtual ~OgSymbolFacts() = default;
    // Linked by name across modules: its label is public when defined here, external otherwise.
    virtual bool IsGlobal(const quillc::PaSymbol& symbol) const = 0;
    virtual bool IsDefinedHere(const quillc::PaSymbol& symbol) const = 0;
    virtual bool IsFunction(const quillc::PaSymbol& symbol) const = 0;
    // The text the label's name is made from.
    virtual std::string LabelName(const quillc::PaSymbol& symbol) const = 0;
    // A name that the linker does not see as written (a decorated name).
    virtual bool HasDecoratedName(const quillc::PaSymbol& symbol) const = 0;
    // A local symbol whose name may repeat in the module (a static inside a function).
    virtual bool UniqueLabelMark(const quillc::PaSymbol& symbol) const = 0;
    // Entity mark set and the link name equal to the name.
    virtual bool MarkedWithPlainLinkName(const quillc::PaSymbol& symbol) const = 0;
    // 0 for an ordinary symbol; 1, 2, 3 for the begin, end and size operators of a segment.
    virtual int SegmentOperator(const quillc::PaSymbol& symbol) const = 0;
    virtual std::string SegmentName(const quillc::PaSymbol& symbol) const = 0;
};

// The answers for the symbols of this compiler's C front end.
class OgFrontEndSymbolFacts final : public OgSymbolFacts {
public:
    bool IsGlobal(const quillc::PaSymbol& symbol) const override;
    bool IsDefinedHere(const quillc::PaSymbol& symbol) const override;
    bool IsFunction(const quillc::PaSymbol& symbol) const override;
    std::string LabelName(const quillc::PaSymbol& symbol) const override;
    bool HasDecoratedName(const quillc::PaSymbol& symbol) const override;
    bool UniqueLabelMark(const quillc::PaSymbol& symbol) const override;
    bool MarkedWithPlainLinkName(const quillc::PaSymbol& symbol) const override;
    int SegmentOperator(const quillc::PaSymbol& symbol) const override;
    std::string SegmentName(const quillc::PaSymbol& symbol) const override;
};
