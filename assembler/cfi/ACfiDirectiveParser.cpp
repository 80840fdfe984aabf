/*
 * Reads the call-frame directives and fills the names, common and data blocks from them. Parse
 * sends a directive to whichever kind of block is open; with none open, it must start one. Names
 * blocks come first, since common blocks look them up by name, and data blocks in turn look up
 * common blocks. The front end's current token is shared state: TokenAsName only looks at it,
 * while ParseName and NextToken move on. A closing directive refused for its name or the block's
 * contents leaves the block open.
 */
#include "assembler/cfi/ACfiDirectiveParser.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "assembler/cfi/AcfiAfe.h"
#include "assembler/cfi/ACfiExprParser.h"
#include "assembler/cfi/ACfiText.h"

namespace {

// A missing word never matches, so callers can pass the result of TokenAsName without testing it
// first.
bool Is(const std::optional<std::string>& word, const char* keyword) { return word && ACfiSameName(*word, keyword); }

}  // namespace

// ---- names blocks

ACfiNamesBlock* ACfiNamesBuilder::Find(const std::string& name) const {
    auto found = registry_.find(name);
    return found == registry_.end() ? nullptr : found->second.get();
}

bool ACfiNamesBuilder::ExtendBlock(AcfiAfe& afe, const std::string& name, const std::string& baseName) {
    ACfiNamesBlock* base = Find(baseName);
    if (base == nullptr) {
        afe.ReportText("Trying to extend a name block that hasn't been defined");
        return false;
    }
    auto block = std::make_unique<ACfiNamesExtensionBlock>(name, *base);
    // The raw pointer is taken before the registry becomes the owner. It stays valid because
    // moving a unique_ptr doesn't move the block. The caller has already refused a duplicate name.
    current_ = block.get();
    registry_.emplace(name, std::move(block));
    defining_ = true;
    return true;
}

bool ACfiNamesParser::Fail(const std::string& message) {
    afe_.ReportText(message);
    return false;
}

// Reads NAMES name, optionally followed by EXTENDS base. The block is registered here rather than
// at ENDNAMES, so its name is taken from this point on.
bool ACfiNamesParser::Open() {
    afe_.NextToken();  // NAMES
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    if (Find(*name) != nullptr)
        return Fail("A name block with this name exist already");
    const auto extends = afe_.TokenAsName();
    if (extends) {
        if (!Is(extends, "EXTENDS"))
            return Fail("Expected EXTENDS");
        afe_.NextToken();
        const auto base = afe_.ParseName("Expected a name");
        if (!base)
            return false;
        if (!ExtendBlock(afe_, *name, *base))
            return false;
    } else {
        auto block = std::make_unique<ACfiNamesBlock>(*name);
        current_ = block.get();
        registry_.emplace(*name, std::move(block));
        defining_ = true;
    }
    return afe_.EndOfDirective();
}

// Runs the item reader on each element of a comma-separated list and checks for the end of the
// directive after the last one. An item that fails ends the list, but the items before it stay in
// the block.
template <class Item>
bool ACfiNamesParser::Items(Item item) {
    for (;;) {
        if (!item())
            return false;
        if (!afe_.IsComma())
            return afe_.EndOfDirective();
        afe_.NextToken();
    }
}

bool ACfiNamesParser::Directive() {
    const auto word = afe_.TokenAsName();
    if (!word)
        return Fail("Expected a directive");
    const bool extension = current_->IsExtension();
    // Reports and answers false in an extension, so the && at its uses keeps the list from being
    // read. BASEADDRESS is taken in both kinds of block, FRAMECELL only in an extension.
    auto ordinaryOnly = [&]() {
        return extension ? Fail("This directive is not usable in an extended names block") : true;
    };
    if (Is(word, "NAMES"))
        return Fail("Already defining a names block");
    if (Is(word, "ENDNAMES")) {
        afe_.NextToken();
        return Close();
    }
    if (Is(word, "STACKFRAME")) {
        afe_.NextToken();
        return ordinaryOnly() && Items([this] { return StackFrameItem(); });
    }
    if (Is(word, "STATICOVERLAYFRAME")) {
        afe_.NextToken();
        return ordinaryOnly() && Items([this] { return StaticOverlayFrameItem(); });
    }
    if (Is(word, "BASEADDRESS")) {
        afe_.NextToken();
        return Items([this] { return BaseAddressItem(); });
    }
    if (Is(word, "RESOURCE") || Is(word, "VIRTUALRESOURCE")) {
        const bool isVirtual = Is(word, "VIRTUALRESOURCE");
        afe_.NextToken();
        return ordinaryOnly() && Items([this, isVirtual] { return ResourceItem(isVirtual); });
    }
    if (Is(word, "RESOURCEPARTS")) {
        afe_.NextToken();
        return ordinaryOnly() && ResourceParts();
    }
    if (Is(word, "FRAMECELL")) {
        afe_.NextToken();
        if (!extension)
            return Fail("This directive is not usable in an non-extended names block");
        return Items([this] { return FrameCellItem(); });
    }
    return Fail("Unknown directive for a names block");
}

bool ACfiNamesParser::StackFrameItem() {
    const auto cfa = afe_.ParseName("Expected a name");
    if (!cfa)
        return false;
    const auto resource = afe_.ParseName("Expected a resource name");
    if (!resource)
        return false;
    std::int32_t kind = 0;
    if (!afe_.Expect(afe_.SegmentKindKeyword(kind), "Expected a segment kind"))
        return false;
    // CFAs and resources share one set of names within a block, because a rule starts with a bare
    // name that is looked up first as a resource and then as a CFA. A failing Add call is reported
    // as a clash with another CFA, so resources are tested separately.
    if (current_->FindResource(*cfa) != nullptr)
        return Fail("Already defined " + *cfa + " as a resource");
    if (!current_->AddStackFrame(*cfa, *resource, address_space_of_segment_type(kind)))
        return Fail("Already defined " + *cfa + " as a CFA");
    return true;
}

bool ACfiNamesParser::StaticOverlayFrameItem() {
    const auto cfa = afe_.ParseName("Expected a name");
    if (!cfa)
        return false;
    const auto segment = afe_.TokenAsName();
    std::int32_t type = 0;
    if (!segment || !afe_.SegmentTypeOf(*segment, type))
        return Fail("Expected a segment");
    afe_.NextToken();
    if (current_->FindResource(*cfa) != nullptr)
        return Fail("Already defined " + *cfa + " as a resource");
    if (!current_->AddStaticOverlayFrame(*cfa, *segment, address_space_of_segment_type(type)))
        return Fail("Already defined " + *cfa + " as a cfa");
    return true;
}

// Unlike a stack frame, a base address names no resource; the segment kind supplies its address
// space.
bool ACfiNamesParser::BaseAddressItem() {
    const auto cfa = afe_.ParseName("Expected a name");
    if (!cfa)
        return false;
    std::int32_t kind = 0;
    if (!afe_.Expect(afe_.SegmentKindKeyword(kind), "Expected a segment kind"))
        return false;
    if (current_->FindResource(*cfa) != nullptr)
        return Fail("Already defined " + *cfa + " as a resource");
    if (!current_->AddBaseAddress(*cfa, address_space_of_segment_type(kind)))
        return Fail("Already defined " + *cfa + " as a cfa");
    return true;
}

bool ACfiNamesParser::ResourceItem(bool isVirtual) {
    const auto name = afe_.TokenAsName();
    if (!name)
        return Fail("Expected a name");
    // TakeColon is called while the name is still the current token, so no NextToken comes before
    // it; FrameCellItem does the same after its closing parenthesis.
    if (!afe_.Expect(afe_.TakeColon(), "Expected a colon ':'"))
        return false;
    std::int32_t size = 0;
    if (!afe_.Expression(size))
        return false;
    if (size < 1)
        return Fail("Expected a size larger than zero");
    if (current_->FindCfa(*name) != nullptr)
        return Fail("Already defined " + *name + " as a cfa");
    const bool added = isVirtual ? current_->AddVirtualResource(*name, size) : current_->AddResource(*name, size);
    if (!added)
        return Fail("Already defined " + *name + " as a resource");
    return true;
}

// Reads name cfa(offset):size. For example, C1 F1(4):2 defines the cell C1 of size 2 with offset 4
// on the CFA F1. Only the size has a lower limit; the offset may be zero or negative.
bool ACfiNamesParser::FrameCellItem() {
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    const auto cfaName = afe_.TokenAsName();
    if (!cfaName)
        return Fail("Expected a cfa name");
    ACfiCfa* cfa = current_->FindCfa(*cfaName);
    if (cfa == nullptr)
        return Fail("The cfa " + *cfaName + " is not defined");
    afe_.NextToken();
    if (!afe_.Expect(afe_.IsOpenParen(), "Expected a left parenthesis '('"))
        return false;
    std::int32_t offset = 0;
    if (!afe_.ExpressionBeforeParen(offset))
        return false;
    if (!afe_.IsCloseParen())
        return Fail("Expected a right parenthesis ')'");
    if (!afe_.Expect(afe_.TakeColon(), "Expected a colon ':'"))
        return false;
    std::int32_t size = 0;
    if (!afe_.Expression(size))
        return false;
    if (size < 1)
        return Fail("Expected a size larger than zero");
    if (current_->FindCfa(*name) != nullptr)
        return Fail("Already defined " + *name + " as a cfa");
    if (!current_->AddFrameCell(*name, cfa, offset, size))
        return Fail("Already defined " + *name + " as a resource");
    return true;
}

// Splits one resource into others, all of which must be defined already. Nothing is stored until
// the whole list has passed, so a refused list leaves the resource without parts and the directive
// can be given again.
bool ACfiNamesParser::ResourceParts() {
    const auto name = afe_.TokenAsName();
    if (!name)
        return Fail("Expected a name");
    ACfiResource* parted = current_->FindResource(*name);
    if (parted == nullptr)
        return Fail("The resource " + *name + " is not defined");
    if (!parted->parts.empty())
        return Fail("The resource " + *name + " already has a resourceparts definition");
    afe_.NextToken();
    std::vector<ACfiResource*> parts;
    for (;;) {
        const auto partName = afe_.TokenAsName();
        if (!partName)
            return Fail("Expected a name");
        ACfiResource* part = current_->FindResource(*partName);
        if (part == nullptr)
            return Fail("The resource " + *partName + " is not defined");
        afe_.NextToken();
        parts.push_back(part);
        if (!afe_.IsComma())
            break;
        afe_.NextToken();
    }
    if (parts.size() < 2)
        return Fail("Must have two or more resource parts");
    // The parts must add up to the whole exactly: 16 and 16 make a resource of 32, while 16 and 8
    // give 24 and are refused.
    std::int32_t sum = 0;
    for (const ACfiResource* part : parts)
        sum += part->size;
    if (sum != parted->size)
        return Fail("The size of the sum of the resource parts doesn't match the parted resource size");
    current_->SetParts(*parted, parts);
    return afe_.EndOfDirective();
}

bool ACfiNamesParser::Close() {
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    // Block names are compared with ==, keywords with ACfiSameName. On a mismatch or a failed
    // CheckEnd, current_ and defining_ keep their values, so the following directives still belong
    // to this block.
    if (*name != current_->Name())
        return Fail("Wrong name used to close this name block");
    std::string message;
    if (!current_->CheckEnd(message))
        return Fail(message);
    defining_ = false;
    current_ = nullptr;
    return afe_.EndOfDirective();
}

// ---- common blocks

bool ACfiCommonParser::Fail(const std::string& message) {
    afe_.ReportText(message);
    return false;
}

ACfiCommonBlock* ACfiCommonParser::Find(const std::string& name) const {
    for (const auto& block : blocks_) {
        if (block->Name() == name)
            return block.get();
    }
    return nullptr;
}

// Takes two forms: COMMON name USING names, and COMMON name EXTENDS common USING names. The
// lookups come before blocks_ grows, so a name that is refused adds neither a block nor a tracer.
bool ACfiCommonParser::Open() {
    afe_.NextToken();  // COMMON
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    const auto form = afe_.TokenAsName();
    if (!Is(form, "USING") && !Is(form, "EXTENDS"))
        return Fail("Expected USING or EXTENDS");
    afe_.NextToken();
    if (Is(form, "USING")) {
        const auto namesName = afe_.ParseName("Expected a name");
        if (!namesName)
            return false;
        if (Find(*name) != nullptr)
            return Fail("The common block " + *name + " has already been defined");
        ACfiNamesBlock* names = names_.Find(*namesName);
        if (names == nullptr)
            return Fail("The names block " + *namesName + " hasn't been defined");
        blocks_.push_back(std::make_unique<ACfiCommonBlock>(*name, *names, afe_));
        // The tracer records which CFAs and resources have had their initial setup, and Close asks
        // it whether the set is complete. For a plain block it covers the full lists of the names
        // block.
        tracer_ = std::make_unique<ACfiLineTracer>(names->GetCfas(), names->GetResources());
    } else {
        const auto extendedName = afe_.ParseName("Expected a name");
        if (!extendedName)
            return false;
        if (!Is(afe_.TokenAsName(), "USING"))
            return Fail("Expected USING");
        afe_.NextToken();
        const auto namesName = afe_.ParseName("Expected a name");
        if (!namesName)
            return false;
        if (Find(*name) != nullptr)
            return Fail("The common block " + *name + " has already been defined");
        ACfiCommonBlock* extended = Find(*extendedName);
        if (extended == nullptr)
            return Fail("The common block that is to be extended " + *extendedName + " hasn't been defined");
        ACfiNamesBlock* names = names_.Find(*namesName);
        if (names == nullptr)
            return Fail("The extended names block " + *namesName + " hasn't been defined");
        if (!names->IsExtension())
            return Fail("The extended names block " + *namesName + " isn't extended");
        blocks_.push_back(std::make_unique<ACfiCommonExtensionBlock>(*name, *names, *extended, afe_));
        // Only what the extension's names add needs a setup.
        const std::vector<ACfiCfa*> baseCfas = extended->NamesBlock().GetCfas();
        const std::vector<ACfiResource*> baseResources = extended->NamesBlock().GetResources();
        std::vector<ACfiCfa*> cfas;
        std::vector<ACfiResource*> resources;
        // Entries are compared by pointer, so this relies on the extension's lists handing out the
        // base's own objects. If the base has A and B and the extension lists A, B and C, only C
        // reaches the tracer.
        for (ACfiCfa* cfa : names->GetCfas()) {
            if (std::find(baseCfas.begin(), baseCfas.end(), cfa) == baseCfas.end())
                cfas.push_back(cfa);
        }
        for (ACfiResource* resource : names->GetResources()) {
            if (std::find(baseResources.begin(), baseResources.end(), resource) == baseResources.end())
                resources.push_back(resource);
        }
        tracer_ = std::make_unique<ACfiLineTracer>(cfas, resources);
    }
    // Blocks are held by unique_ptr, so this pointer, and the references that extensions and data
    // blocks keep, stay valid when blocks_ grows.
    current_ = blocks_.back().get();
    defining_ = true;
    return afe_.EndOfDirective();
}

bool ACfiCommonParser::Directive() {
    const auto word = afe_.TokenAsName();
    if (!word)
        return Fail("Expected a directive");
    const bool extension = current_->IsExtension();
    if (Is(word, "COMMON"))
        return Fail("Already defining a common block");
    // An extension shares these three settings with the block it extends, and its own setters
    // raise an internal error, so they have to be stopped here.
    if (Is(word, "CODEALIGN") || Is(word, "DATAALIGN") || Is(word, "RETURNADDRESS")) {
        if (extension)
            return Fail("Directive not usable in an extended common block");
    }
    if (Is(word, "CODEALIGN")) {
        afe_.NextToken();
        std::int32_t value = 0;
        if (!afe_.Expression(value))
            return false;
        if (value < 1 || value > 256)
            return Fail("Expected a code-alignment in range [1, 256]");
        if (!current_->SetCodeAlign(static_cast<std::uint32_t>(value)))
            return Fail("Code alignment already set or has been used");
        return afe_.EndOfDirective();
    }
    if (Is(word, "DATAALIGN")) {
        afe_.NextToken();
        std::int32_t value = 0;
        if (!afe_.Expression(value))
            return false;
        if (value < -256 || value > 256 || value == 0)
            return Fail("Expected a data-alignment in range [-256, 256] and not 0");
        if (!current_->SetDataAlign(value))
            return Fail("Data alignment already set or has been used");
        return afe_.EndOfDirective();
    }
    if (Is(word, "RETURNADDRESS")) {
        afe_.NextToken();
        const auto name = afe_.ParseName("Expected a name");
        if (!name)
            return false;
        std::int32_t kind = 0;
        if (!afe_.Expect(afe_.SegmentKindKeyword(kind), "Expected a segment kind"))
            return false;
        if (!current_->SetReturnAddress(*name, address_space_of_segment_type(kind)))
            return Fail("Already defined return address resource or " + *name +
                        " isn't a resource defined in the names block");
        return afe_.EndOfDirective();
    }
    if (Is(word, "VALID") || Is(word, "INVALID")) {
        afe_.NextToken();
        if (Is(word, "VALID"))
            current_->InitialRow().Valid();
        else
            current_->InitialRow().Invalid();
        return afe_.EndOfDirective();
    }
    if (Is(word, "ENDCOMMON")) {
        afe_.NextToken();
        return Close();
    }
    // Keywords have been tested by now, so they win over a resource or CFA spelled the same. A
    // name that belongs to the base block may be found here too; the setup methods then refuse it
    // with a message of their own.
    if (ACfiResource* resource = current_->NamesBlock().FindResource(*word)) {
        afe_.NextToken();
        return ResourceSetup(*resource);
    }
    if (ACfiCfa* cfa = current_->NamesBlock().FindCfa(*word)) {
        afe_.NextToken();
        return CfaSetup(*cfa);
    }
    return Fail("Expected a name");
}

// Reads the rule into a scratch row so that a refused or repeated rule leaves the initial row
// untouched. The outcome is then recorded twice: in the tracer, which guards against repeats and
// gaps, and in the part states, which each data block copies as its starting point.
bool ACfiCommonParser::ResourceSetup(ACfiResource& resource) {
    if (current_->FindOwnResource(resource.name) != &resource)
        return Fail("Resource " + resource.name + " has already been setup in the original common block");
    OgCallFrameInfoData scratch(current_->NamesBlock().GetNames());
    ACfiResourceRuleParser rule(afe_, *current_, scratch);
    const bool read = rule.Parse(resource);
    if (tracer_->IsResourceTaken(&resource)) {
        const int state = tracer_->ResourceStateOf(&resource);
        // A resource already taken may be named again if the rule says the same thing. Once a
        // stack frame CFA has claimed its resource, the state is kSetByCfa, and an undefined rule
        // for that resource is accepted without being written. A second value rule is refused.
        const bool repeated =
            ((state == ACfiLineTracer::kUndefined || state == ACfiLineTracer::kSetByCfa) && rule.IsUndefined()) ||
            (state == ACfiLineTracer::kConcat && rule.IsConcat());
        if (!repeated)
            return Fail("Initial setup for resource " + resource.name + " already inserted (or one of it's part)");
        return read && afe_.EndOfDirective();
    }
    if (!read)
        return false;
    scratch.ReplaySingleRow(current_->InitialRow());
    if (rule.IsConcat()) {
        tracer_->MarkConcat(&resource);
        current_->PartConcat(&resource);
    } else if (rule.IsUndefined()) {
        tracer_->MarkUndefined(&resource);
        current_->PartUndefined(&resource);
    } else {
        tracer_->MarkValue(&resource);
        current_->PartValue(&resource);
    }
    return afe_.EndOfDirective();
}

bool ACfiCommonParser::CfaSetup(ACfiCfa& cfa) {
    if (current_->FindOwnCfa(cfa.name) != &cfa)
        return Fail("Cfa " + cfa.name + " has already been setup in the original common block");
    if (tracer_->IsCfaSet(&cfa))
        return Fail("Initial setup for CFA " + cfa.name + " already inserted");
    // The rule goes straight into the initial row, without a scratch row, which is why the clash
    // below has to overwrite it.
    ACfiCfaRuleParser rule(afe_, *current_, current_->InitialRow(), true);
    if (!rule.Parse(cfa))
        return false;
    tracer_->MarkCfaSet(&cfa);
    // A stack frame CFA that is in use also settles its underlying resource. If that resource
    // already has a setup, the CFA is turned back to not used and the directive fails. Otherwise
    // the resource is marked as set by the CFA, so a later value rule for it is refused.
    if (cfa.kind == ACfiCfa::kStackFrame && !rule.IsNotUsed()) {
        ACfiResource* resource = current_->NamesBlock().StackResource(cfa);
        if (resource != nullptr && tracer_->IsStackResourceBusy(resource)) {
            current_->InitialRow().CfaNotUsed(cfa.frame);
            return Fail("Initial setup for CFA " + cfa.name +
                        " failed, associated resource already assigned a value (or one of it's part)");
        }
        if (resource != nullptr) {
            tracer_->MarkSetByCfa(resource);
            current_->PartsUndefined(resource);
        }
    }
    return afe_.EndOfDirective();
}

bool ACfiCommonParser::Close() {
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    if (*name != current_->Name())
        return Fail("Wrong name used to close this common block");
    // The tracer is given the front end to report through, so no message is added here.
    if (!tracer_->CheckComplete(afe_))
        return false;
    const std::string message = current_->EndMessage();
    if (!message.empty())
        return Fail(message);
    // The tracer serves one block only; the next Open makes its own.
    tracer_.reset();
    defining_ = false;
    current_ = nullptr;
    return afe_.EndOfDirective();
}

// ---- data blocks

bool ACfiDataParser::Fail(const std::string& message) {
    afe_.ReportText(message);
    return false;
}

// Each call makes one position arrive later through OnPosition, and a block is complete when it
// has one position more than rows. So Open asks once for the start, and each RowData call needs
// exactly one request to go with it. The callback keeps a raw pointer, which relies on blocks_
// owning the block until the positions have come.
void ACfiDataParser::RequestPosition(ACfiDataBlock& block) {
    ACfiDataBlock* target = &block;
    afe_.RequestPositionCallback([target](std::int32_t, std::uint32_t offset) { target->OnPosition(offset); });
}

bool ACfiDataParser::Open() {
    afe_.NextToken();  // BLOCK
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    if (!Is(afe_.TokenAsName(), "USING"))
        return Fail("Expected USING");
    afe_.NextToken();
    const auto commonName = afe_.ParseName("Expected a name");
    if (!commonName)
        return false;
    for (const auto& block : blocks_) {
        if (block->Name() == *name)
            return Fail("The data block " + *name + " has already been defined");
    }
    ACfiCommonBlock* common = commons_.Find(*commonName);
    if (common == nullptr)
        return Fail("The common block " + *commonName + " hasn't been defined");
    const auto segment = afe_.CurrentSegmentName();
    if (!segment)
        return Fail("Not in a segment that can have cfi information");
    // One saved segment is enough for all open blocks: a nested BLOCK gets here through Directive,
    // which has already checked that the segment is the same.
    segmentName_ = *segment;
    segmentCount_ = afe_.SegmentCount();
    blocks_.push_back(std::make_unique<ACfiDataBlock>(*name, *common, afe_.ModuleCount(), afe_, collection_));
    current_ = blocks_.back().get();
    open_.push_back(current_);
    // This request has no row. It yields the block's start, the origin from which MyBlock measures
    // distances.
    RequestPosition(*current_);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::CheckModule() {
    // With several blocks open, current_ is null after the selected one has been closed. Directive
    // therefore checks again once SelectBlock has chosen.
    if (current_ != nullptr && current_->ModuleNumber() != afe_.ModuleCount())
        return Fail("Not in same module that we started this data block in");
    return true;
}

bool ACfiDataParser::CheckSegmentAndModule() {
    const auto segment = afe_.CurrentSegmentName();
    if (!segment)
        return Fail("Not in a segment that can have cfi information");
    if (!ACfiSameName(*segment, segmentName_) || afe_.SegmentCount() != segmentCount_)
        return Fail("Not in same segment that we started this data block in");
    return CheckModule();
}

bool ACfiDataParser::Directive() {
    if (!CheckSegmentAndModule())
        return false;
    auto word = afe_.TokenAsName();
    // BLOCK and ENDBLOCK are handled before a block is selected, so they take no parenthesised
    // block name in front; ENDBLOCK names its block itself.
    if (Is(word, "BLOCK"))
        return Open();
    if (Is(word, "ENDBLOCK")) {
        afe_.NextToken();
        return Close();
    }
    // Directives come here only with a block open, so a size other than 1 means several. The text
    // then starts with a parenthesis and word may be empty; SelectBlock reads it anew, which is
    // why the test for a missing word follows.
    if (open_.size() != 1 && !SelectBlock(word))
        return false;
    if (!word)
        return Fail("Expected a directive");
    if (!CheckModule())
        return false;
    ACfiDataBlock& block = *current_;
    const BlockDirective* directive = FindBlockDirective(*word);
    if (directive != nullptr && directive->beforeFunction)
        return (this->*directive->handler)(block, *word);
    // Setting an empty function marks it as set, so the error appears once and the block's
    // following directives are read normally.
    if (!block.HasFunction()) {
        block.SetFunction(std::nullopt);
        return Fail("Function must be set prior to any data directives");
    }
    if (directive != nullptr)
        return (this->*directive->handler)(block, *word);
    return Rule(*word);
}

// The directives about the block itself rather than a rule; those that set the function are
// the only ones a block takes before its function is known.
const ACfiDataParser::BlockDirective* ACfiDataParser::FindBlockDirective(const std::string& word) {
    static const BlockDirective kDirectives[] = {
        {"FUNCTION", true, &ACfiDataParser::FunctionDirective},
        {"NOFUNCTION", true, &ACfiDataParser::NoFunctionDirective},
        {"VALID", false, &ACfiDataParser::ValidityDirective},
        {"INVALID", false, &ACfiDataParser::ValidityDirective},
        {"REMEMBERSTATE", false, &ACfiDataParser::RememberStateDirective},
        {"RESTORESTATE", false, &ACfiDataParser::RestoreStateDirective},
        {"PICKER", false, &ACfiDataParser::PickerDirective},
        {"CONDITIONAL", false, &ACfiDataParser::ConditionalDirective},
    };
    // A null result makes Directive try the word as a resource or CFA name. VALID and INVALID
    // share a handler, which tells them apart by the word passed to it.
    for (const BlockDirective& d : kDirectives)
        if (ACfiSameName(word, d.name))
            return &d;
    return nullptr;
}

// With more than one block open a directive names its block first: "(" name ")".
bool ACfiDataParser::SelectBlock(std::optional<std::string>& word) {
    if (!afe_.Expect(afe_.IsOpenParen(), "Expected a left parenthesis '('"))
        return false;
    const auto name = afe_.TokenAsName();
    if (!name)
        return Fail("Expected a name");
    auto found = std::find_if(open_.begin(), open_.end(), [&](ACfiDataBlock* b) { return b->Name() == *name; });
    if (found == open_.end())
        return Fail("Missing a data block reference for the directive");
    afe_.NextToken();
    if (!afe_.Expect(afe_.IsCloseParen(), "Expected a right parenthesis ')'"))
        return false;
    current_ = *found;
    word = afe_.TokenAsName();
    return true;
}

bool ACfiDataParser::FunctionDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    const auto label = afe_.FunctionLabelName();
    if (!label)
        return Fail("Not a function label");
    // HasFunction is also true after NOFUNCTION, so the two directives exclude each other as well
    // as a repeat of themselves.
    if (block.HasFunction())
        return Fail("Function already set for this data-block");
    afe_.NextToken();
    block.SetFunction(*label);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::NoFunctionDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    if (block.HasFunction())
        return Fail("Function already set for this data-block");
    block.SetFunction(std::nullopt);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::ValidityDirective(ACfiDataBlock& block, const std::string& word) {
    afe_.NextToken();
    // Each call of RowData starts a row, so the builder is fetched once and kept.
    OgCallFrameInfoRowBuilder& rows = block.RowData();
    if (ACfiSameName(word, "VALID"))
        rows.Valid();
    else
        rows.Invalid();
    RequestPosition(block);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::RememberStateDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    // Rows and part states are remembered separately, so both must be saved here and both restored
    // in RESTORESTATE; otherwise later part checks would judge states that the rows no longer
    // describe.
    block.RowData().RememberState();
    block.RememberParts();
    RequestPosition(block);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::RestoreStateDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    // Tested before RowData, so a refused RESTORESTATE starts no row that would wait for a
    // position.
    if (!block.HasRemembered())
        return Fail("Restoring state when there is no remebered state");
    block.RowData().RestoreState();
    block.RestoreParts();
    RequestPosition(block);
    return afe_.EndOfDirective();
}

bool ACfiDataParser::PickerDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    if (block.IsConditional())
        return Fail("Can't both be a picker and a conditional data block");
    // This only sets a flag that Finish looks at. No row is started and so no position is
    // requested.
    block.SetPicker();
    return afe_.EndOfDirective();
}

bool ACfiDataParser::ConditionalDirective(ACfiDataBlock& block, const std::string&) {
    afe_.NextToken();
    if (block.IsPicker())
        return Fail("Can't both be a picker and a conditional");
    for (;;) {
        const auto label = afe_.ParseName("Expected a label");
        if (!label)
            return false;
        // The block is conditional from the first label on, so a bad entry later in the list
        // leaves the earlier ones in place. Labels are kept as text until Finish looks up their
        // positions.
        block.SetConditional({*label});
        if (!afe_.IsComma())
            return afe_.EndOfDirective();
        afe_.NextToken();
    }
}

bool ACfiDataParser::Rule(const std::string& word) {
    ACfiDataBlock& block = *current_;
    ACfiNamesBlock& names = block.NamesBlock();
    if (ACfiResource* resource = names.FindResource(word)) {
        afe_.NextToken();
        // RowData runs before the rule is parsed, so the row's snapshot holds the part states
        // without this rule; they are updated only once it has been read. A rule that fails has
        // started a row yet requests no position, so the block never reaches its count and Finish
        // isn't run.
        ACfiResourceRuleParser rule(afe_, block, block.RowData());
        if (!rule.Parse(*resource))
            return false;
        if (rule.IsConcat())
            block.PartConcat(resource);
        else if (rule.IsUndefined())
            block.PartUndefined(resource);
        else
            block.PartValue(resource);
        RequestPosition(block);
        return afe_.EndOfDirective();
    }
    if (ACfiCfa* cfa = names.FindCfa(word)) {
        afe_.NextToken();
        ACfiCfaRuleParser rule(afe_, block, block.RowData(), false);
        if (!rule.Parse(*cfa))
            return false;
        RequestPosition(block);
        return afe_.EndOfDirective();
    }
    return Fail("Expected a name");
}

bool ACfiDataParser::Close() {
    const auto name = afe_.ParseName("Expected a name");
    if (!name)
        return false;
    ACfiDataBlock* previous = current_;
    ACfiDataBlock* closing = nullptr;
    // A single open block is also the current one, so ENDBLOCK only confirms its name. With
    // several open, the name picks the block, which needn't be the one opened last.
    if (open_.size() == 1) {
        if (current_ == nullptr || *name != current_->Name())
            return Fail("Wrong name used to close this data block");
        closing = current_;
    } else {
        auto found = std::find_if(open_.begin(), open_.end(), [&](ACfiDataBlock* b) { return b->Name() == *name; });
        if (found == open_.end())
            return Fail("No data block with name " + *name + " open");
        closing = *found;
    }
    if (!closing->HasFunction()) {
        closing->SetFunction(std::nullopt);
        return Fail("Function must be set prior to any data directives");
    }
    if (closing->HasRemembered())
        return Fail("Unmatched RememberState encountered");
    // The closing row holds no rules. Its position marks the end of the code, from which MyBlock
    // gets the length: with 16 first and 30 last, that is 14. It also takes the snapshot by which
    // the part states after the last rule are checked.
    closing->RowData();
    RequestPosition(*closing);
    auto at = std::find(open_.begin(), open_.end(), closing);
    if (at == open_.end()) {
        GeInternalError("Can't come here. Ooops did it. What do I know of programming.");
        return false;
    }
    open_.erase(at);
    // A single remaining block becomes current, and directives need no block name again. With more
    // left, the selection is kept unless the selected block was the one closed; then there is none
    // until a directive names its block.
    if (open_.size() == 1)
        current_ = open_.front();
    else if (previous != nullptr && previous != closing)
        current_ = previous;
    else
        current_ = nullptr;
    return afe_.EndOfDirective();
}

void ACfiDataParser::ModuleEnd() {
    for (ACfiDataBlock* block : open_)
        afe_.ReportText("Data block " + block->Name() + " not closed (ENDBLOCK missing) at the end of the module");
    // Only the list of open blocks is emptied. blocks_ still owns them, so position callbacks
    // already requested keep a valid target.
    open_.clear();
    current_ = nullptr;
}

// ---- dispatch

bool ACfiDirectiveParser::Parse() {
    // At most one of these three is active, because a block is opened only when none of them is,
    // apart from data blocks nesting among themselves. An open block sees the directive first, so
    // COMMON inside a names block gets that block's own error.
    if (names_.Defining())
        return names_.Directive();
    if (commons_.Defining())
        return commons_.Directive();
    if (data_.OpenCount() > 0)
        return data_.Directive();
    const auto word = afe_->TokenAsName();
    if (!word) {
        afe_->ReportText("Expected a directive");
        return false;
    }
    if (Is(word, "NAMES"))
        return names_.Open();
    if (Is(word, "COMMON"))
        return commons_.Open();
    if (Is(word, "BLOCK"))
        return data_.Open();
    afe_->ReportText("Expected a block definition");
    return false;
}

void ACfiDirectiveParser::RunEnd() {
    // Data blocks don't appear here because ModuleEnd reports them. The opening and closing code
    // changes defining_ and current_ together, so a block being defined has a name to report.
    if (names_.Defining())
        afe_->ReportText("Names block " + names_.Current()->Name() + " not closed (ENDNAMES missing) at the end of the source");
    if (commons_.Defining())
        afe_->ReportText("Common block " + commons_.Current()->Name() +
                         " not closed (ENDCOMMON missing) at the end of the source");
}
