#pragma once
#include <cstdint>

#include "core/compiler_core/src/ir/PaInitializerBasicType.h"

// Counts the bytes of an initializer and its non-zero units without writing anything: the
// variable emitter sends an object whose initializer is all zero to the zeroed class, which the
// start-up code clears instead of copying. An address counts as non-zero even at offset 0.
class BeInitializerAnalyzer final : public quillc::PaInitializerBasicType {
public:
    std::uint64_t Total() const { return total_; }
    std::uint64_t Count() const { return count_; }
    // Adds a value of the type's size; each non-zero byte, or every byte with a symbol, counts.
    void CountValue(const quillc::PaType& type, const SsValue& value, const quillc::PaSymbol* symbol);

    void Begin() override {}
    bool End() override { return true; }
    void Zero(std::uint64_t count) override { total_ += count; }
    void Skip(std::uint64_t count) override { total_ += count; }
    void String(std::uint64_t length, const char* characters, std::uint16_t characterBits) override;
    void WideString(std::uint64_t length, const char* characters, std::uint16_t bytesPerCharacter,
                    std::uint16_t wideSize) override;
    void AddressAsInteger(const quillc::PaType& integerType, int, const quillc::PaSymbol* symbol,
                          const SsValue& value) override {
        CountValue(integerType, value, symbol);
    }
    void Integer(const quillc::PaType& integerType, const SsValue& value) override {
        CountValue(integerType, value, nullptr);
    }
    void Float(const quillc::PaType& floatType, const SsValue& value) override { CountValue(floatType, value, nullptr); }
    void FixedPoint(const quillc::PaType& fixedPointType, const SsValue& value) override {
        CountValue(fixedPointType, value, nullptr);
    }
    void Address(const quillc::PaType& pointerType, int, const quillc::PaSymbol* symbol,
                 const SsValue& value) override {
        CountValue(pointerType, value, symbol);
    }
    void IntegerAsPointer(const quillc::PaType& pointerType, const SsValue& value) override {
        CountValue(pointerType, value, nullptr);
    }

private:
    std::uint64_t total_ = 0;
    std::uint64_t count_ = 0;
};
