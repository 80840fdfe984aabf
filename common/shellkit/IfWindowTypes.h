#pragma once

// The window geometry that settings streams store: a point, a rectangle and a window's
// placement (its show state and its minimised, maximised and normal positions). The GUI fills
// them from its windows; the framework only writes and reads them.
struct tagPOINT {
    long x = 0;
    long y = 0;
};

struct tagRECT {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

struct tagWINDOWPLACEMENT {
    unsigned length = sizeof(tagWINDOWPLACEMENT);
    unsigned flags = 0;
    unsigned showCmd = 0;
    tagPOINT ptMinPosition;
    tagPOINT ptMaxPosition;
    tagRECT rcNormalPosition;
};
