#pragma once
#include <QIcon>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/session/ISrcDriver.h"

// The icons of the debugger's marks, drawn by the module (16 by 13 pixels): the built-in
// enabled and disabled breakpoint, the current position and another frame's position.
enum class DgIcon { kBreakpoint = 1836, kCurrentPosition = 1837, kDisabledBreakpoint = 1838, kFramePosition = 1839 };
QIcon DgLoadIcon(DgIcon icon);

// The editor's markers of one break category: for enabled and for disabled breakpoints, the
// line-highlight marker (a breakpoint on code) and the icon-only marker (a source position
// without code), each with the icon the category shows.
struct DgBreakpointIconEntry {
    static constexpr std::uint32_t kHighlightColour = 255;  // pure red (0x00BBGGRR)
    static constexpr std::int16_t kEnabledStyle = 1, kDisabledStyle = 2, kPlainStyle = 0;
    std::int32_t enabledMarkers[2] = {0, 0};   // highlight, icon only
    std::int32_t disabledMarkers[2] = {0, 0};  // highlight, icon only
    QIcon enabledIcon;
    QIcon disabledIcon;
    std::int32_t Marker(bool enabled, bool highlight) const {
        return (enabled ? enabledMarkers : disabledMarkers)[highlight ? 0 : 1];
    }
};

// The module's table of breakpoint icons by break category name: every category that supports
// code breakpoints gets an entry when the table is made, with the category's own icons or the
// built-in ones. The source driver lets it register its markers with the editor and releases it
// at its end.
class DgBreakpointIconTable {
public:
    // Made on first use from the kernel's categories.
    static DgBreakpointIconTable& Get();
    // Releases the markers from the editor they were registered with, and the table.
    static void Release();

    // Four markers per entry: enabled highlight, enabled icon only, disabled highlight,
    // disabled icon only. The editor is kept (not referenced) until Release.
    void RegisterMarkers(IScribepad* editor);
    const DgBreakpointIconEntry* Find(const std::string& category) const;
    std::size_t Size() const { return entries_.size(); }

private:
    DgBreakpointIconTable();
    void UnregisterMarkers();

    std::map<std::string, DgBreakpointIconEntry> entries_;
    IScribepad* editor_ = nullptr;
};

// One breakpoint mark handed to the editor: the range, the file and the breakpoint identifier.
class DgBreakpoint final : public IBreakpoint {
public:
    DgBreakpoint(const std::string& file, EdIfPos start, EdIfPos end, std::uint32_t value);

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return ++references_; }
    unsigned long Release() override;
    bool GetPositions(EdIfPos* start, EdIfPos* end) override;
    bool GetFile(char* buffer) override;
    std::uint32_t GetValue() override { return value_; }

private:
    ~DgBreakpoint() = default;
    unsigned long references_ = 1;
    EdIfPos start_, end_;
    char file_[kFileSize];
    std::uint32_t value_;
};

// The enumerator of the source driver's breakpoint marks; it holds one reference to each.
class DgEnumBreakpoints final : public IEnumBreakpoints {
public:
    struct Mark {
        std::string file;
        EdIfPos start, end;
        std::uint32_t value;
    };
    // Made with one reference.
    explicit DgEnumBreakpoints(const std::vector<Mark>& marks);

    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return ++references_; }
    unsigned long Release() override;
    std::uint32_t Next(std::uint32_t count, IfUnknown** elements, std::uint32_t* fetched) override;
    std::uint32_t Skip(std::uint32_t count) override;
    std::uint32_t Reset() override;
    std::uint32_t Clone(IfUnknown** out) override;

private:
    DgEnumBreakpoints() = default;
    ~DgEnumBreakpoints();
    unsigned long references_ = 1;
    std::vector<DgBreakpoint*> elements_;
    std::size_t cursor_ = 0;
};
