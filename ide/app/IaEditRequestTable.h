#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ide/editor/IScribepad.h"

// The requests to show a place in a file that modules made through the editor dispatch,
// whichever editor serves them: path, positions and value under an id. A request gets the
// built-in editor's mark when that editor serves it (at once, or when the user switches back
// to the built-in editor). One table per process, made and ended by the dispatch.
class IaEditRequestTable {
public:
    struct Request {
        std::string path;
        EdIfPos start, end;
        int32_t value = 0;
        EdTextMark* mark = nullptr;
    };
    static constexpr uint16_t kNoRequest = 4;

    IaEditRequestTable();
    ~IaEditRequestTable();
    // Null while no dispatch exists.
    static IaEditRequestTable* Instance();

    uint32_t Register(const std::string& path, const EdIfPos& start, const EdIfPos& end, int32_t value);
    uint32_t RegisterWithMark(const std::string& path, const EdIfPos& start, const EdIfPos& end, int32_t value);
    const Request* Query(uint32_t id) const;
    // Removes the request and its editor mark; kNoRequest when there is none.
    uint16_t Remove(uint32_t id);
    // The request's editor mark, made when it has none yet; null without the request or editor.
    EdTextMark* EditorMarkOf(uint32_t id);
    void CreateMissingMarks();
    // Deletes the editor's marks of every request and keeps the requests (the editor is about
    // to go: its marks would outlive it).
    void ReleaseEditorMarks();
    // Forgets every request and leaves the editor's marks alone.
    void Clear() { requests_.clear(); }

    // The built-in editor's interface (a reference the caller releases), or null.
    static IScribepad* TextEditor();

private:
    uint32_t next_ = 1435;
    std::map<uint32_t, Request> requests_;
};
