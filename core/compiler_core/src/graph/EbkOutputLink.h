#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quillc {
class PaSymbol;
}
class OgAsmLabel;
class OgSegmentPart;
class EbkPartWriter;

// What the instruction graphs and the target's instructions ask of the output generator: the
// byte count the built-in assembler gives one line, and label symbols by name or by program
// symbol. It is the narrow face of the output generator that code generation sees, so the
// instruction model is tested without an object writer; the output generator connects its
// implementation before any function is generated.
class EbkOutputLink {
public:
    virtual ~EbkOutputLink() = default;

    // Bytes the built-in assembler produces for one assembler line, without emitting it.
    virtual std::uint32_t InstructionSize(const std::string& line) = 0;
    // The external label of a name (runtime-library routines); the same object for every request.
    virtual OgAsmLabel* ExternalLabel(const std::string& name) = 0;
    // The label of a program variable or function.
    virtual OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) = 0;
    // A new label local to the module, named from the given text.
    virtual OgAsmLabel* LocalLabel(const std::string& name) = 0;
    virtual std::string LabelName(const OgAsmLabel* label) = 0;
    // A new part of a code segment for one graph, owned by the output generator. `linkage` 1
    // makes the part's labels public; a pinned graph's part is made without the segment's
    // part information, so it stays next to its neighbours.
    virtual EbkPartWriter* NewCodePart(const std::string& segment, std::uint16_t alignment, int linkage, bool pinned) = 0;
    // Whether the output can put code parts in an order of the graph handler's choosing, so
    // that a graph may be written as soon as it is complete, before the graphs placed ahead of
    // it.
    virtual bool PlacesCodeParts() const { return false; }
    // Puts the given code parts, in the given order, after every other part of the module.
    virtual void PlaceCodeParts(const std::vector<EbkPartWriter*>&) {}

    // The link of the back end's output generator; null disconnects. Answers the previous one.
    static EbkOutputLink* Connect(EbkOutputLink* link);
    // Reports "BeBackend - GetOutputGenerator - No Og connected yet" when none is connected.
    static EbkOutputLink* Get();
    // Changes with every Connect: what a caller remembers of one link's answers it drops when
    // this changes.
    static std::uint64_t Connection();
    // The connected link, or null without a report.
    static EbkOutputLink* Connected();
};

// The segment part a graph's instructions are written into, as the instructions write it.
class EbkPartWriter {
public:
    virtual ~EbkPartWriter() = default;
    // One assembler line that produces `size` bytes; the part checks the size against the
    // assembler's and reports a mismatch as an internal error.
    virtual void AddInstructionLine(const std::string& text, std::uint32_t size) = 0;
    // Inline assembler text of the user, as one line.
    virtual void AddInlineText(const void* source, const std::string& text) = 0;
    // A listing line without bytes.
    virtual void AddComment(const std::string& text) = 0;
    virtual void DefineLabel(OgAsmLabel* label) = 0;
    virtual void ReferenceLabel(OgAsmLabel* label) = 0;
    // Bytes written into the part so far.
    virtual std::uint32_t ByteCount() const = 0;
    // The output generator's part behind the writer, which takes the debug steps; null for a
    // writer without one.
    virtual OgSegmentPart* SegmentPart() { return nullptr; }
};
