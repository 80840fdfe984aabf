/*
 * Makes the segment parts of an output generator and the filter that writes one module in the
 * Tavro format. Each part is built over an adapter that passes its questions on to the assembler,
 * the label finder and the output generator; parts made in the same context share one adapter. The
 * writer owns the adapters, so it has to outlive the parts that refer to them. ModuleFilter takes
 * no part in this and gathers what the module's output reads from the generator.
 */
#include "core/compiler_core/src/output/object/OgTavroObjectWriter.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/object/OgSegmentPartConcrete.h"
#include "core/compiler_core/src/output/object/OgTavroModule.h"
#include "platform/Environment.h"

// What a part asks of the output generator that made it.
class OgTavroPartServices final : public OgSegmentPartServices {
public:
    explicit OgTavroPartServices(const OgObjectWriter::PartContext& context) : context_(context) {}
    // A context may come without an assembler: Services does not check for one, so parts can still
    // be made, and only a part that asks for it here stops at the assertion.
    OgAssemblerInterface& Assembler() override {
        GeAssert(context_.assembler != nullptr, "OgSegmentPart - no built-in assembler");
        return *context_.assembler;
    }
    OgLabelFinder& LabelFinder() override { return *context_.finder; }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override { return context_.output->SymbolLabel(*symbol); }

private:
    OgObjectWriter::PartContext context_;
};

namespace {

// The time a module is written at: SOURCE_DATE_EPOCH when it is set, so that builds can be
// repeated byte for byte, else now.
std::time_t WritingTime() {
    // The text is read as decimal seconds since the epoch, so "86400" means one day after it; text
    // that does not start with a number counts as 0.
    if (const auto fixed = platform::GetEnvironmentValue("SOURCE_DATE_EPOCH"))
        return static_cast<std::time_t>(std::strtoll(fixed->c_str(), nullptr, 10));
    return std::time(nullptr);
}

}  // namespace

// Constructor and destructor are defined here, where OgTavroPartServices is complete, because
// destroying the map of unique_ptr needs the full type and the header only declares it.
OgTavroObjectWriter::OgTavroObjectWriter() = default;
OgTavroObjectWriter::~OgTavroObjectWriter() = default;

OgTavroPartServices& OgTavroObjectWriter::Services(const PartContext& context) {
    GeAssert(context.finder != nullptr && context.output != nullptr, "OgTavroObjectWriter - a part without its output");
    // A new key gets an empty pointer, which the next line fills. The adapter keeps its own copy
    // of the context, so the caller's may be a temporary, and it stays at its address when the map
    // grows.
    auto& services = services_[{context.assembler, context.finder, context.output}];
    if (!services) services = std::make_unique<OgTavroPartServices>(context);
    return *services;
}

std::unique_ptr<OgSegmentPart> OgTavroObjectWriter::NormalPart(const std::string& name, std::uint32_t alignment,
                                                               std::uint8_t segmentType, std::uint8_t weakKind,
                                                               std::uint8_t placement, std::int32_t root,
                                                               const PartContext& context) {
    return std::make_unique<OgNormalSegmentPart>(Services(context), name, alignment, segmentType, weakKind, placement,
                                                 root);
}

std::unique_ptr<OgSegmentPart> OgTavroObjectWriter::AbsolutePart(const std::string& name, std::uint32_t address,
                                                                 std::uint8_t segmentType, std::uint8_t weakKind,
                                                                 std::int32_t root, const PartContext& context) {
    return std::make_unique<OgAbsoluteSegmentPart>(Services(context), name, address, segmentType, weakKind, root);
}

std::unique_ptr<OgSegmentPart> OgTavroObjectWriter::CommonPart(const std::string& name, std::uint32_t alignment,
                                                               std::uint32_t offset, std::uint8_t segmentType,
                                                               std::uint8_t weakKind, std::int32_t root,
                                                               const PartContext& context) {
    return std::make_unique<OgCommonSegmentPart>(Services(context), name, alignment, offset, segmentType, weakKind,
                                                 root);
}

std::unique_ptr<OgVariableLocations> OgTavroObjectWriter::NewVariableLocations() {
    return std::make_unique<OgVariableLocations>();
}

// The context mostly borrows from the output generator, so the filter must not be used after the
// generator is gone. The variable locations are not needed here.
std::unique_ptr<OgOutputFilter> OgTavroObjectWriter::ModuleFilter(OgOutputConcrete& output, OgVariableLocations&,
                                                                  std::ostream& stream) {
    OgTavroModuleContext context;
    context.settings = &output.Settings();
    context.labels = output.Labels();
    context.functions = &output.FunctionsQuery();
    context.runtimeModel = output.RuntimeModel();
    context.finder = &output;
    // The time is taken when the filter is made, not when the module is finished.
    context.now = WritingTime();
    context.sourceLines = output.SourceLines();
    return std::make_unique<OgTavroModule>(std::move(context), stream);
}
