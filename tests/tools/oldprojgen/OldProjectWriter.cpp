/*
 * Builds a binary project from a line-based text description in two steps. ParseDescription fills
 * a Description, in which each set, file or nested line belongs to the latest target, group or
 * file before it. WriteOldProject then opens the converter library, lets its option registry
 * create and store the settings, and writes header, targets and groups in a fixed order to a
 * memory stream. Both return false with a message in `error` when they reject their input.
 */
#include "tests/tools/oldprojgen/OldProjectWriter.h"

#include <memory>
#include <sstream>

#include "ide/projectmanager/engine/convert/CTsYtd.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace oldproj {

namespace {

// Splits on any white space; a blank line gives an empty list, which ParseDescription uses to pass
// over it.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The rest of the line after the first `skip` words.
std::string RestAfter(const std::string& line, size_t skip) {
    // Each round passes the blanks before a word and then the word itself, so "set QUILLC Name  a
    // b" with a skip of 3 gives "a b". Blanks inside and at the end of the rest are kept, which
    // rejoining the split words would lose.
    size_t at = 0;
    for (size_t i = 0; i < skip; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// The version numbers in force while parsing. Each target, group and file line copies the current
// ones, so a version line affects only the entries after it, and one project can mix record
// versions.
struct Versions {
    int target = 10, group = 6, container = 2, fileContainer = 2, file = 8, block = 2;
};

// Finds the option by its exact name and hands it the new value through ReadState, as an XML node
// with one "state" value per part. An unknown name throws, which WriteOldProject turns into its
// error message.
void SetOption(COHSettings& settings, const SetLine& line) {
    for (const std::unique_ptr<COHOption>& option : settings.SettingsI().Options()) {
        if (option->GetDescriptor()->GetName() != line.option) continue;
        PxXmlTree tree("option");
        PxXmlNode node = tree.Root();
        size_t start = 0;
        for (;;) {
            // Looks for a backslash followed by the letter n, as typed in the description, not for
            // a line break. A value written as a\nb gives the two states "a" and "b"; an empty
            // value still gives one empty state.
            size_t end = line.value.find("\\n", start);
            node.AddValue("state", line.value.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        option->ReadState(node);
        return;
    }
    throw CGiMessageException("unknown option " + line.tool + " " + line.option);
}

void WriteBlockHeader(CGuMemoryStream& out, int version) { out.WriteInt16(int16_t(version)); }

// Has the same shape as the block of a target in WriteOldProject, but with 0 for the number of
// tool settings and 0 where that block writes 1 ahead of its general settings.
void WriteEmptyBlock(CGuMemoryStream& out, int version) {
    WriteBlockHeader(out, version);
    out.WriteUInt32(0);
    out.WriteInt16(0);
}

// A file record with a chain of `depth` nested records below it.
void WriteFileRecord(CGuMemoryStream& out, const File& file, int depth) {
    out.WriteInt16(int16_t(file.version));
    WriteEmptyBlock(out, file.blockVersion);
    out.WriteString("");
    // The count of nested records is 1 or 0, so the records form a chain and not a tree. With a
    // depth of 2, three records are written: two with count 1 and the innermost with count 0.
    out.WriteUInt32(depth > 0 ? 1 : 0);
    if (depth > 0) WriteFileRecord(out, file, depth - 1);
    // These bytes close the record and therefore come after everything nested in it; a chain of
    // three records ends in nine zero bytes.
    for (int i = 0; i < 3; ++i) out.WriteUChar(0);
}

}  // namespace

bool ParseDescription(const std::string& text, Description& description, std::string& error) {
    std::istringstream in(text);
    Versions versions;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are passed over, so the number in an error
        // message matches the line in the description.
        ++number;
        // Cuts a comment before the line is split, so no name or option value can contain this
        // character.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string& key = words[0];
        // Accepts exactly one value after the keyword; with any other number of words the target
        // keeps its old value and the line is rejected.
        auto integer = [&](int& target) {
            if (words.size() != 2) return false;
            target = std::stoi(words[1]);
            return true;
        };
        bool ok = true;
        if (key == "version") {
            ok = integer(description.version);
        } else if (key == "archive") {
            ok = integer(description.archive);
        } else if (key == "descriptor") {
            description.descriptor = RestAfter(line, 1);
        } else if (key == "targetversion") {
            ok = integer(versions.target);
        } else if (key == "groupversion") {
            ok = integer(versions.group);
        } else if (key == "containerversion") {
            ok = integer(versions.container);
        } else if (key == "filecontainerversion") {
            ok = integer(versions.fileContainer);
        } else if (key == "fileversion") {
            ok = integer(versions.file);
        } else if (key == "blockversion") {
            ok = integer(versions.block);
        } else if (key == "target") {
            // The build kind must be spelled out, since it decides which settings the registry
            // creates. The name is a single word and cannot contain blanks.
            ok = words.size() == 3 && (words[2] == "debug" || words[2] == "release");
            if (ok)
                description.targets.push_back(
                    {words[1], words[2] == "debug", true, {}, versions.target, versions.block});
        } else if (key == "set") {
            // The value may be missing, which sets the option to an empty state, but the tool and
            // option names may not. The names are not checked here; that happens when the project
            // is written.
            ok = words.size() >= 3 && !description.targets.empty();
            if (ok) description.targets.back().settings.push_back({words[1], words[2], RestAfter(line, 3)});
        } else if (key == "nodebugger") {
            ok = !description.targets.empty();
            if (ok) description.targets.back().debugger = false;
        } else if (key == "group") {
            ok = words.size() >= 2;
            if (ok) {
                // All words after the name are target names, and there may be none. They are
                // stored as given, without comparing them to the target lines.
                Group group{words[1],      {words.begin() + 2, words.end()}, {}, versions.container, versions.group,
                            versions.block};
                description.groups.push_back(group);
            }
        } else if (key == "file") {
            ok = words.size() >= 2 && !description.groups.empty();
            if (ok)
                description.groups.back().files.push_back({words[1],
                                                           {words.begin() + 2, words.end()},
                                                           0,
                                                           versions.fileContainer,
                                                           versions.file,
                                                           versions.block});
        } else if (key == "nested") {
            // The order of the tests matters: back() may only be called on a list that is not
            // empty, and the number is read last, straight into the latest file.
            ok = !description.groups.empty() && !description.groups.back().files.empty() &&
                 integer(description.groups.back().files.back().nested);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

bool WriteOldProject(const Description& description, const std::string& converterPath, std::string& bytes,
                     std::string& error) {
    try {
        CTsYtd converter(converterPath, true);
        COHRegistryI& registry = *converter.OptionRegistry();
        std::string linker, debuggerName;
        converter.LinkerName(linker);
        converter.DebuggerName(debuggerName);
        // The linker's name depends on the converter library, so set lines must use the name that
        // library reports. The order here is also the order of the settings in the file.
        const std::vector<std::string> tools = {"QUILLC", "QUILLA", linker};

        CGuMemoryStream out;
        for (uint8_t byte : {0x93, 0x09, 0x06, 0x24, 0x02, 0x01}) out.WriteUChar(byte);
        out.WriteInt16(int16_t(description.version));
        out.WriteString(description.descriptor.c_str());
        // Only version 8 has this field; for other versions an archive line in the description is
        // parsed but has no effect on the output.
        if (description.version == 8) out.WriteInt16(int16_t(description.archive));
        registry.StoreBinary(out);

        out.WriteUInt32(uint32_t(description.targets.size()));
        for (const Target& target : description.targets) {
            std::unique_ptr<COHGeneralSettings> general(
                registry.CreateGeneralSettings(target.debug, target.name + "\\"));
            // Filled in the order of `tools`, so that the same index finds a tool's name and its
            // settings below.
            std::vector<std::unique_ptr<COHToolSettings>> settings;
            for (const std::string& tool : tools)
                settings.emplace_back(registry.CreateToolSettings(tool, target.debug));
            std::unique_ptr<COHToolSettings> debugger;
            // Stays null when the description says nodebugger or the converter names no debugger;
            // the file then carries a 0 and no debugger settings.
            if (target.debugger && !debuggerName.empty())
                debugger.reset(registry.CreateToolSettings(debuggerName, target.debug));
            // Applied in the order of the description to freshly created settings, so options not
            // mentioned keep what the registry gave them.
            for (const SetLine& line : target.settings) {
                COHSettings* owner = nullptr;
                if (line.tool == "General") owner = general.get();
                for (size_t i = 0; i < tools.size(); ++i) {
                    if (line.tool == tools[i]) owner = settings[i].get();
                }
                if (line.tool == debuggerName) owner = debugger.get();
                // Also reached when a line names the debugger of a target that has none, because
                // its pointer is null.
                if (owner == nullptr) throw CGiMessageException("unknown tool " + line.tool);
                SetOption(*owner, line);
            }
            out.WriteInt16(int16_t(target.version));
            WriteBlockHeader(out, target.blockVersion);
            // A reader needs this count to know how many tool settings follow, so it is written
            // before the first of them.
            out.WriteUInt32(uint32_t(settings.size()));
            for (const auto& tool : settings) tool->StoreBinary(out, &registry);
            out.WriteInt16(1);
            general->StoreBinary(out, &registry);
            out.WriteString(target.name.c_str());
            out.WriteInt16(debugger ? 1 : 0);
            if (debugger) debugger->StoreBinary(out, &registry);
            out.WriteUChar(0);
        }

        out.WriteUInt32(uint32_t(description.groups.size()));
        for (const Group& group : description.groups) {
            out.WriteInt16(int16_t(group.containerVersion));
            out.WriteString(group.name.c_str());
            out.WriteUInt32(uint32_t(group.targets.size()));
            // Each target name is followed by a group record with an empty block. The record has
            // its own version, separate from the container version written before the group's
            // name.
            for (const std::string& target : group.targets) {
                out.WriteString(target.c_str());
                out.WriteInt16(int16_t(group.version));
                WriteEmptyBlock(out, group.blockVersion);
            }
            out.WriteUInt32(uint32_t(group.files.size()));
            for (const File& file : group.files) {
                out.WriteInt16(int16_t(file.containerVersion));
                out.WriteString(file.path.c_str());
                out.WriteUInt32(uint32_t(file.targets.size()));
                for (const std::string& target : file.targets) {
                    out.WriteString(target.c_str());
                    // The whole chain is repeated for every target of the file, so a file with 2
                    // targets and a nesting of 1 takes four records.
                    WriteFileRecord(out, file, file.nested);
                }
            }
        }
        // The caller's bytes are assigned only once the stream is complete; after a failure they
        // are as they were.
        bytes = out.Bytes();
        return true;
    } catch (const CGiMessageException& failure) {
        error = failure.GetMessage();
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    return false;
}

}  // namespace oldproj
