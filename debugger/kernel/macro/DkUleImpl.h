#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeOperator.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/DuStatement.h"

class DuSymbol;

// A user location expression: the text by which a user names a place for a breakpoint or a
// run-to request, parsed into one of three kinds, resolved to code locations on demand and
// printed back. Each carries a size in bytes (the extent of the place, for data breakpoints).
class DkUleImpl {
public:
    enum Kind : std::uint32_t { kSource = 0, kAbsolute = 1, kExpression = 2 };

    virtual ~DkUleImpl() = default;
    virtual std::unique_ptr<DkUleImpl> Clone() const = 0;
    virtual Kind GetKind() const = 0;
    // The places the expression names; `lookup` lets name lookups ask the client resolver.
    virtual std::vector<DcLocation> GetLocations(bool lookup);
    virtual std::string Text() const { return text_; }
    // The size, or 1 when none is given.
    virtual std::uint32_t Size() { return size_ ? size_ : 1; }
    virtual std::uint32_t Evaluate() { return 1; }

    // The text with the size suffix "@n" when a size is given.
    std::string LongText() { return size_ ? Text() + "@" + std::to_string(size_) : Text(); }
    std::uint32_t StoredSize() const { return size_; }
    void SetSize(std::uint32_t size) { size_ = size; }

    // Parses a text; null after a message to the clients' logs when it is not one (Part of the
    // kernel's table: zone and pointer kind say where a plain number lies).
    static std::unique_ptr<DkUleImpl> Parse(const std::string& text, const DuContext& context, bool zoneGiven,
                                            std::uint32_t zone, std::uint32_t pointerKind);

protected:
    DkUleImpl(std::string text, std::uint32_t size) : text_(std::move(text)), size_(size) {}

private:
    std::string text_;
    std::uint32_t size_;
};

// A zone and address.
class DkAbsoluteUleImpl final : public DkUleImpl {
public:
    DkAbsoluteUleImpl(std::string text, std::uint32_t size, const DcLocation& location)
        : DkUleImpl(std::move(text), size), location_(location) {}
    // The location printed by the processor descriptor, without a size.
    static std::unique_ptr<DkAbsoluteUleImpl> ForLocation(const DcLocation& location);
    std::unique_ptr<DkUleImpl> Clone() const override { return std::make_unique<DkAbsoluteUleImpl>(*this); }
    Kind GetKind() const override { return kAbsolute; }
    std::vector<DcLocation> GetLocations(bool) override { return {location_}; }
    const DcLocation& Location() const { return location_; }

private:
    DcLocation location_;
};

// A source position, optionally limited to the statements of one function; resolved lazily
// against the current debug information.
class DkSourceUleImpl final : public DkUleImpl {
public:
    DkSourceUleImpl(std::string text, std::uint32_t size, DuSourceLocation position, std::string scope)
        : DkUleImpl(std::move(text), size), position_(std::move(position)), scope_(std::move(scope)) {}
    // The object for a position, text "{file}.line.column".
    static std::unique_ptr<DkSourceUleImpl> ForPosition(const std::string& file, std::uint32_t line,
                                                        std::uint32_t column);
    std::unique_ptr<DkUleImpl> Clone() const override { return std::make_unique<DkSourceUleImpl>(*this); }
    Kind GetKind() const override { return kSource; }
    std::vector<DcLocation> GetLocations(bool lookup) override;
    std::string Text() const override;

    const DuSourceLocation& Position() {
        Resolve();
        return position_;
    }
    const std::vector<DuStatementPtr>& Statements() {
        Resolve();
        return statements_;
    }
    const std::string& ScopeName() const { return scope_; }
    // A new scope name: the statements are resolved again.
    void SetScopeName(const std::string& name);
    const DuSymbol* ScopeFunction() {
        Resolve();
        return scopeFunction_;
    }

private:
    void Resolve();
    void SnapColumn(const std::string& debugName);
    void SettleOnOneRange(const std::string& debugName);

    bool resolved_ = false;
    DuSourceLocation position_;
    std::vector<DuStatementPtr> statements_;
    std::string scope_;
    const DuSymbol* scopeFunction_ = nullptr;
};

// A C expression whose value denotes a place, or a single word not known yet (looked up by
// name when asked).
class DkExpressionUleImpl final : public DkUleImpl {
public:
    DkExpressionUleImpl(std::string text, std::uint32_t size, std::shared_ptr<const DeOperator> tree, bool zoneGiven,
                        std::uint32_t zone, std::uint32_t pointerKind)
        : DkUleImpl(std::move(text), size), tree_(std::move(tree)), zoneGiven_(zoneGiven), zone_(zone),
          pointerKind_(pointerKind) {}
    std::unique_ptr<DkUleImpl> Clone() const override { return std::make_unique<DkExpressionUleImpl>(*this); }
    Kind GetKind() const override { return kExpression; }
    std::vector<DcLocation> GetLocations(bool lookup) override;
    std::uint32_t Size() override;
    std::uint32_t Evaluate() override;
    // Evaluates the expression now in the current context into `out`: the evaluator's status,
    // the failure status when the text does not compile yet.
    std::uint16_t ValueNow(DeValue& out);
    // The value of the last evaluation; none before the first.
    const std::optional<DeValue>& LastValue() const { return value_; }

private:
    // The parsed tree; a word that named nothing when it was parsed is compiled again, since a
    // program loaded since may have it.
    const DeOperator* Tree();
    // Evaluates the tree into the last value and turns it into a place (of one unit at least);
    // false with the error text when either fails.
    bool Place(DcLocation& location, std::uint64_t& size, std::string& error);

    // Copies share the parsed tree.
    std::shared_ptr<const DeOperator> tree_;
    std::optional<DeValue> value_;
    bool zoneGiven_;
    std::uint32_t zone_;
    std::uint32_t pointerKind_;
};
