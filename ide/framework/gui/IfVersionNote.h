#pragma once
#include <cstdint>

// The build version every deliverable of the IDE carries in an ELF note of its own, so that
// the installation check reads a file's version without loading it: the note named "Zentrio"
// of type 1 in section ".note.zentrio.version", whose descriptor is four 16-bit numbers
// (major, minor, build, revision). Shared libraries have no version resource here; this note
// stands in for it.
struct IfVersionNote {
    uint32_t nameSize;
    uint32_t descSize;
    uint32_t type;
    char name[8];
    uint16_t version[4];
};

inline constexpr const char* kIfVersionNoteSection = ".note.zentrio.version";
inline constexpr const char* kIfVersionNoteName = "Zentrio";
inline constexpr uint32_t kIfVersionNoteType = 1;

// Placed once in one source file of each deliverable. The numbers come from the build
// (ZT_VERSION_MAJOR, _MINOR, _BUILD, _REVISION, defined for every user of the framework).
#define IF_DEFINE_VERSION_NOTE()                                                                              \
    [[gnu::section(".note.zentrio.version"), gnu::used, gnu::aligned(4)]] static const IfVersionNote        \
        kIfBuildVersionNote = {8, 8, kIfVersionNoteType, "Zentrio",                                           \
                               {ZT_VERSION_MAJOR, ZT_VERSION_MINOR, ZT_VERSION_BUILD, ZT_VERSION_REVISION}}
