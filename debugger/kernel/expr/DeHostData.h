#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeHostValue.h"

class DeValueStorage;
namespace dbginfo { class PaType; }

// A string of the macro language: bytes, no terminating zero counted.
class DeHostStringData final : public DeHostData {
public:
    explicit DeHostStringData(std::string text) : text_(std::move(text)) {}
    const DeHostStringData& AsString() const override { return *this; }
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    std::uint32_t Size() const override { return static_cast<std::uint32_t>(text_.size()); }
    bool Compare(int code, const DeHostData& other) const override;

    const std::string& Text() const { return text_; }
    void Append(const std::string& more) { text_ += more; }

private:
    std::string text_;
};

// A pointer to a macro variable or local (or a place in it), made by `&`. It shares ownership of
// the storage, so a pointer that outlives the function whose local it points to stays valid.
class DeHostPointerData final : public DeHostData {
public:
    static constexpr std::uint64_t kWhole = ~std::uint64_t{0};

    DeHostPointerData(std::shared_ptr<DeValueStorage> storage, std::uint64_t offset, const dbginfo::PaType* targetType,
                      const DeHostType* hostType)
        : storage_(std::move(storage)), offset_(offset), targetType_(targetType), hostType_(hostType) {}
    const DeHostPointerData& AsPointer() const override { return *this; }
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    bool Compare(int code, const DeHostData& other) const override;

    const std::shared_ptr<DeValueStorage>& Storage() const { return storage_; }
    std::uint64_t Offset() const { return offset_; }
    // Exactly one is set: the pointee's target type, or its host type.
    const dbginfo::PaType* TargetType() const { return targetType_; }
    const DeHostType* HostType() const { return hostType_; }

private:
    std::shared_ptr<DeValueStorage> storage_;
    std::uint64_t offset_;
    const dbginfo::PaType* targetType_;
    const DeHostType* hostType_;
};

// A file of the macro language. Copies share one open stream: closing through one closes it for
// all, and the stream is closed when the last copy goes.
class DeHostFileData final : public DeHostData {
public:
    // Opens `name` (argument variables expanded, relative names taken in the project folder)
    // with a C library mode. A bad mode or a failed open is logged and leaves the value not open.
    DeHostFileData(const std::string& name, const std::string& mode);
    const DeHostFileData& AsFile() const override { return *this; }
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    bool IsTrue() const override { return IsOpen(); }

    bool IsOpen() const;
    // Each raises error 14 on a value that is not open.
    void Close() const;
    void Rewind() const;
    void WriteText(const std::string& text) const;
    void WriteBytes(const std::uint8_t* data, std::size_t count) const;
    // 0 with the number read, -1 at the end or when no hexadecimal number comes next.
    int ReadHexValue(std::uint32_t& value) const;
    // 0 with the byte read; 0xffff at the end (the byte untouched).
    std::uint32_t ReadByte(std::uint8_t& byte) const;

    // True when the text is a mode the macro language accepts (r, w or a, then at most two of
    // b, t and + where a pair holds + and no letter twice).
    static bool IsValidMode(const std::string& mode);

private:
    struct State;
    explicit DeHostFileData(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::FILE* Stream() const;

    std::shared_ptr<State> state_;
};

// A value that can be called: a macro function, a built-in function or a client's function.
class DeHostFunctionData : public DeHostData {
public:
    const DeHostFunctionData& AsFunction() const override { return *this; }
    virtual std::uint32_t ParamCount() const = 0;
    virtual std::string ParamText() const = 0;
    // The caller has checked the number of arguments and read them.
    virtual void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const = 0;
};

// A function defined in a macro file. The definition is shared, so a function value taken
// before its file was unloaded still runs.
class DeMacroFunction {
public:
    virtual ~DeMacroFunction() = default;
    virtual const std::string& Name() const = 0;
    virtual const std::vector<std::string>& Parameters() const = 0;
    virtual void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const = 0;
};

class DeHostMacroFunctionData final : public DeHostFunctionData {
public:
    explicit DeHostMacroFunctionData(std::shared_ptr<const DeMacroFunction> function) : function_(std::move(function)) {}
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    std::uint32_t ParamCount() const override;
    std::string ParamText() const override;
    void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const override;

private:
    std::shared_ptr<const DeMacroFunction> function_;
};

// One entry of the built-in function table.
struct DeBuiltinEntry {
    const char* name;
    const char* paramText;
    std::uint32_t paramCount;
    void (*handler)(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope);
};

class DeHostBuiltinFunctionData final : public DeHostFunctionData {
public:
    explicit DeHostBuiltinFunctionData(const DeBuiltinEntry& entry) : entry_(&entry) {}
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    std::uint32_t ParamCount() const override { return entry_->paramCount; }
    std::string ParamText() const override { return entry_->paramText; }
    void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const override;

private:
    const DeBuiltinEntry* entry_;
};

// A function a client registered: the kernel calls the client back with copies of the
// arguments and the client's cookie.
class DeHostPluginFunctionData final : public DeHostFunctionData {
public:
    DeHostPluginFunctionData(std::uint32_t clientId, std::string name, std::string paramText, std::uint32_t argCount,
                             std::uintptr_t cookie)
        : clientId_(clientId), name_(std::move(name)), paramText_(std::move(paramText)), argCount_(argCount),
          cookie_(cookie) {}
    std::unique_ptr<DeHostData> Clone() const override;
    std::string ToText(bool quoted) const override;
    std::uint32_t ParamCount() const override { return argCount_; }
    std::string ParamText() const override { return paramText_; }
    void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const override;

private:
    std::uint32_t clientId_;
    std::string name_;
    std::string paramText_;
    std::uint32_t argCount_;
    std::uintptr_t cookie_;
};
