#pragma once
#include <list>
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

class COHGeneralSettings;
class COHSettings;
class CPgBuildOptionsDlg;
class PgOptionsDialog;
class PmiSettings;

// The exported handle of one tool's settings of a configuration or node. It does not own the
// settings, except between CreateOverride and the configuration's SetSettings or
// RevokeOverride: the GUI edits a private copy and then commits or drops it.
class PLANENGINE_API PmSettings {
public:
    explicit PmSettings(PmiSettings* settings) : settings_(settings) {}
    operator const void*() const { return settings_; }
    // Both handles must hold settings.
    bool Equal(const PmSettings* other) const;
    PmiSettings* Imp() const { return settings_; }

    class PLANENGINE_API ClassicAccessor {
    public:
        explicit ClassicAccessor(PmSettings* handle) : handle_(handle) {}
        // Null for an empty handle and for settings of another kind.
        ::COHSettings* COHSettings() const;
        ::COHGeneralSettings* COHGeneralSettings() const;

    private:
        PmSettings* handle_;
    };

    // The handle must hold custom settings (for all but RevokeOverride).
    class PLANENGINE_API CustomAccessor {
    public:
        explicit CustomAccessor(PmSettings* handle) : handle_(handle) {}
        std::string Extensions() const;
        std::string CommandLine() const;
        void SetExtensions(const std::string& extensions);
        void SetCommandLine(const std::string& commandLine);
        void SetOutputs(const std::list<std::string>& outputs);
        void SetDependencies(const std::list<std::string>& inputs);
        // Append; the number appended.
        int GetOutputs(std::list<std::string>* outputs) const;
        int GetInputs(std::list<std::string>* inputs) const;

    private:
        friend class CPgBuildOptionsDlg;
        friend class PgOptionsDialog;
        void CreateOverride();
        void RevokeOverride();

        PmSettings* handle_;
    };

    // The handle must hold build-action settings (for all but RevokeOverride).
    class PLANENGINE_API BuildActionAccessor {
    public:
        explicit BuildActionAccessor(PmSettings* handle) : handle_(handle) {}
        std::string PreBuild() const;
        std::string PostBuild() const;
        void SetPreBuild(const std::string& command);
        void SetPostBuild(const std::string& command);

    private:
        friend class CPgBuildOptionsDlg;
        friend class PgOptionsDialog;
        void CreateOverride();
        void RevokeOverride();

        PmSettings* handle_;
    };

private:
    PmiSettings* settings_;
};
