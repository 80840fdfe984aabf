#pragma once
#include <QIcon>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/editor/EdMfcDocument.h"
#include "ide/editor/core/EdAbstractView.h"

// How the marks of one type are drawn: background and text colour (kind 0 none, 1 solid, 2 a
// tint), the priority among the types of a character, an icon in the marker margin, and
// whether a mark stays with the old name when its document is saved under a new one.
struct EdMarkType {
    int32_t backgroundKind = 0;
    uint32_t backgroundColour = 0;  // 0x00BBGGRR
    int32_t textKind = 0;
    uint32_t textColour = 0;
    int16_t priority = 0;
    uint16_t flags = 0;  // low byte set: stays with the old file name
    QIcon icon;
    int32_t number = 0;
};

// The process's mark types: the built-ins 0 (invisible positions), 1 (bookmarks), 2, 3, 4 (the
// matching-bracket highlight) and 5, then the types other modules register. Numbers are never
// reused.
class EdMarkTypeTable {
public:
    enum : int32_t { kInvisible = 0, kBookmark = 1, kBracketMatch = 4 };
    static EdMarkTypeTable& Instance();
    int32_t Register(EdMarkType type);
    void Remove(int32_t number);
    // A number never registered is entered with every field zero.
    const EdMarkType& Lookup(int32_t number);
    bool Has(int32_t number) const { return types_.count(number) != 0; }
    // Ascending priority; among equal priorities the higher number first.
    const std::vector<EdMarkType>& Ordered() const { return ordered_; }

private:
    EdMarkTypeTable();
    void Reorder();
    std::map<int32_t, EdMarkType> types_;
    int32_t next_ = 0;
    std::vector<EdMarkType> ordered_;
};

// A line and a column of a file: the column in bytes of the narrow form (UTF-8), both from 0.
struct EdMarkPos {
    int32_t line = 0, column = 0;
    bool operator==(const EdMarkPos&) const = default;
};

// A range of a file that stays on its text while the file is edited and waits, by file name,
// while it is closed: bookmarks, the matching-bracket highlight, the navigation history's
// positions and other modules' marks. It follows the documents' events.
class EdTextMark : private EdMfcDocument::DocEvent::Handler {
public:
    EdTextMark(const std::string& fileName, EdMarkPos start, EdMarkPos end, int32_t type);
    EdTextMark(EdMfcDocument* document, EdMarkPos start, EdMarkPos end, int32_t type);
    EdTextMark(const EdTextMark& other);
    EdTextMark& operator=(const EdTextMark&) = delete;
    ~EdTextMark() override;

    EdMarkPos GetStart() const;
    EdMarkPos GetEnd() const;
    std::string GetFileName() const;
    EdMfcDocument* GetDocument() const { return document_; }
    int32_t GetType() const { return type_; }
    bool IsBound() const { return document_ && start_; }
    void Bind(EdMfcDocument* document);
    void Unbind();
    void SavePositions();
    void RestorePositions();
    void UpdateFileName();
    // The live start and end offsets (bound marks only).
    EdOffset StartOffset() const;
    EdOffset EndOffset() const;

private:
    void HandleEvent(const EdDocEvent& event) override;
    std::unique_ptr<EdTrackedPosition> Register(EdMarkPos pos) const;
    EdMarkPos Live(const EdTrackedPosition& pos) const;

    EdMfcDocument* document_ = nullptr;
    std::unique_ptr<EdTrackedPosition> start_, end_;
    EdMarkPos savedStart_, savedEnd_;
    std::string fileName_;
    int32_t type_ = 0;
};

// What the marks tell the documents: kind 0 created, 1 destroyed, 2 bound, 3 unbound.
struct EdTextMarkChange {
    int kind = 0;
    EdTextMark* mark = nullptr;
};
using EdTextMarkEvent = GeEvent<EdTextMarkChange>;

// The module's bookmarks, for every document, in the order they were made.
std::list<EdTextMark>& EdBookmarks();
