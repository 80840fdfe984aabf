#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/backtrace/BtRowBuilder.h"

// A row builder that also moves along the code: rows described after an advance start that
// many bytes after the previous position.
class BtTableBuilder : public virtual BtRowBuilder {
public:
    virtual void Advance(std::int32_t bytes) = 0;
};

// Discards the table: used where only the row at the end of a walk matters.
class BtNullTableBuilder : public BtTableBuilder {
public:
    void Advance(std::int32_t) override {}
    void SetValid(bool) override {}
    void SetCfa(const OgCfiFrameRef&, const OgCfiResourceRef&, std::int32_t) override {}
    void SetCfaExpression(const OgCfiFrameRef&, const OgLocationExprPtr&) override {}
    void SetUndefined(const OgCfiResourceRef&) override {}
    void SetValue(const OgCfiResourceRef&, const BtValue*) override {}
    void SetConcat(const OgCfiResourceRef&) override {}
};
