#pragma once
#include <string>
#include <vector>

// Writes projects of the earlier IDE generation's binary format from a short description, with
// the settings made and stored by the converter library's own option registry. No earlier
// project exists to copy: the engine's tests and the fuzz seeds are made with this.
//
// The description, one statement a line ('#' starts a comment):
//   version N                     file version (5 to 8; default 8)
//   archive N                     settings archive version, written for version 8 (default 2)
//   descriptor PATH               the earlier descriptor that wrote the file (default
//                                 C:\Norvik\sam8\bin\tdsam8.dll)
//   target NAME debug|release     a build target, its settings at their factory values
//     set TOOL OPTION VALUE       an option of the target (TOOL General, QUILLC, QUILLA, JOINEX,
//                                 PROBIX, PACKO); VALUE in the option's stored state form, "\n"
//                                 between the lines of a multi-line text
//     nodebugger                  no debugger settings
//   group NAME TARGET...          a group container with a group record per target
//     file PATH TARGET...         a member file with a file record per target
//     nested N                    a chain of N nested records below each file record of the
//                                 last file
// Record versions, for files that must not convert: "targetversion N", "groupversion N",
// "containerversion N", "filecontainerversion N", "fileversion N", "blockversion N" set the
// version word of every record of that kind that follows.
namespace oldproj {

struct SetLine {
    std::string tool;
    std::string option;
    std::string value;
};

struct Target {
    std::string name;
    bool debug = false;
    bool debugger = true;
    std::vector<SetLine> settings;
    int version = 10;
    int blockVersion = 2;
};

struct File {
    std::string path;
    std::vector<std::string> targets;
    int nested = 0;
    int containerVersion = 2;
    int version = 8;
    int blockVersion = 2;
};

struct Group {
    std::string name;
    std::vector<std::string> targets;
    std::vector<File> files;
    int containerVersion = 2;
    int version = 6;
    int blockVersion = 2;
};

struct Description {
    int version = 8;
    int archive = 2;
    std::string descriptor = "C:\\Norvik\\sam8\\bin\\tdsam8.dll";
    std::vector<Target> targets;
    std::vector<Group> groups;
};

// False with `error` set on a malformed description.
bool ParseDescription(const std::string& text, Description& description, std::string& error);

// The file's bytes, the settings made by the converter library at `converterPath` (projconv or
// projconvlib); false with `error` set when the library cannot be loaded or a setting names an
// unknown tool or option.
bool WriteOldProject(const Description& description, const std::string& converterPath, std::string& bytes,
                     std::string& error);

}  // namespace oldproj
