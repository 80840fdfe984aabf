#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "platform/xmlkit/PxXmlNode.h"

class PmiArgVarExpander;
class PmiConfiguration;
class PmiNode;
class PmiSettingsOwner;

// The two files of a project: the project file (configurations, tool settings, the tree of
// groups and files) and, beside it with the extension ".ztd", the debugger settings file (each
// configuration's debugger settings and plug-in choices). Both have a "project" root with one
// "configuration" element per configuration; a value is a child element whose text is the value.

inline constexpr int kProjectFileVersion = 2;

// A path written relative to one of two variables: `first` may step upwards with "..\",
// `second` may not and is taken only when its form is strictly shorter. A path neither applies
// to stays as it is.
PLANENGINE_API std::wstring CollapsePath(const std::wstring& first, const std::wstring& second,
                                         const std::wstring& path, PmiArgVarExpander& expander);

// Writes the files whose modified marks are set. 1 both written (or not needed), 2 the project
// file failed, 3 the debugger settings file failed, 4 both failed.
class PLANENGINE_API PmiProjectFileWriter {
public:
    explicit PmiProjectFileWriter(PmiProject& project) : project_(project) {}
    int Write(const std::wstring& path, const PmReporter& reporter);
    // Fills a "project" element for the project file or the debugger settings file.
    void WriteProjectElement(PxXmlNode project, bool debuggerFile);

private:
    void WriteSettingsElements(PmiConfiguration& configuration, PxXmlNode element, PmiNode* node, bool withVersion,
                               bool debuggers);
    void WriteMembers(PxXmlNode element, PmiNode* group);
    void WriteFlags(PxXmlNode element, PmiNode* node, bool excluded, bool mfc);
    void WriteDebuggerPlugins(PmiConfiguration& configuration, PxXmlNode element);

    PmiProject& project_;
};

// Reads the two files into a project, or imports the configurations and members of another
// project file.
class PLANENGINE_API PmiProjectFileReader {
public:
    explicit PmiProjectFileReader(PmiProject& project) : project_(project) {}
    PmiLoadResult Load(const std::wstring& path, const PmReporter& reporter);
    PmiLoadResult Import(const std::wstring& path, const PmReporter& reporter);

    // Copies the debugger settings of each configuration into the project file's configuration
    // of the same name, marking each copied element with an empty "debugtool" child.
    static void MergeDebuggerSettings(PxXmlNode projectRoot, PxXmlNode debuggerRoot);
    // Copies the project file and its debugger settings file to the first free backup name.
    static bool MakeProjectBackup(const std::wstring& path);

private:
    enum class Check { GoOn, TooNew, Failed };

    PmiLoadResult ReadConfigurations(PxXmlNode project, const PmReporter& reporter);
    PmiLoadResult ReadSettingsElements(PmiConfiguration& configuration, PxXmlNode element, PmiNode* node,
                                       const PmReporter& reporter, bool checkVersions);
    Check CheckArchiveVersion(PmiConfiguration& configuration, const std::wstring& name, int version,
                              const PmReporter& reporter);
    Check RecoverSettings(PmiConfiguration& configuration, PmiNode* node, PmiSettingsOwner* owner, bool hadOwn,
                          const std::string& error, const PmReporter& reporter);
    void ReadDebuggerPlugins(PmiConfiguration& configuration, PxXmlNode element);
    void ReadFlags(PxXmlNode element, PmiNode* node, bool mfc);
    void ReadMembers(PxXmlNode element, PmiNode* parent, const PmReporter& reporter, bool import);
    // The members of the whole project, inserted as one batch.
    void ReadMembersInOneBatch(PxXmlNode project, const PmReporter& reporter, bool import);
    void ReadNodeSettings(PxXmlNode element, PmiNode* node, const PmReporter& reporter);

    PmiProject& project_;
    std::wstring path_;
    bool backupMade_ = false;
};
