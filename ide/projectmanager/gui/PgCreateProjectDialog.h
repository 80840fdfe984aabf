#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class PmProject;
class PmWorkspace;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// Creates a new project in the open workspace: the user picks a tool chain, the empty project
// or one of the tool chain's project templates (a tree of templates and template groups below
// its config\template\project folder), then the new project's file. An empty project gets the
// configurations "Debug" and "Release" here; a template project is made by the workspace
// controller through the engine, which asks itself before it overwrites a file.
class PgCreateProjectDialog : public QDialog {
public:
    class GroupData;
    class ProjTemplateData;
    class EmptyProject;

    // One row of the template tree.
    class RowData {
    public:
        RowData(std::string description, std::string displayName)
            : description(std::move(description)), displayName(std::move(displayName))
        {
        }
        virtual ~RowData() = default;
        virtual GroupData* AsGroup() { return nullptr; }
        virtual ProjTemplateData* AsTemplate() { return nullptr; }
        virtual EmptyProject* AsEmptyProject() { return nullptr; }

        std::string description;
        std::string displayName;
    };
    class EmptyProject : public RowData {
    public:
        EmptyProject();
        EmptyProject* AsEmptyProject() override { return this; }
    };
    class ProjTemplateData : public RowData {
    public:
        ProjTemplateData(std::string description, std::string displayName, std::string file);
        ProjTemplateData* AsTemplate() override { return this; }
        // The template file's path without ".projtempl": the folder the engine copies from.
        std::string templateBase;
        std::string templateFile;
    };
    class GroupData : public RowData {
    public:
        using RowData::RowData;
        GroupData* AsGroup() override { return this; }
        std::vector<std::unique_ptr<RowData>> children;
    };
    using Rows = std::vector<std::unique_ptr<RowData>>;

    // The template or group a file describes; null for a file that does not load, has another
    // root element or lacks its description or display name.
    static std::unique_ptr<RowData> ReadTemplateFile(const std::string& path);
    // Appends the rows of the directory's files of that extension (names beginning with a dot
    // skipped); a group's members are scanned from the folder beside its file, when `groups`.
    static bool ScanDirectory(const std::string& directory, const std::string& extension, bool groups, Rows& rows);

    // The files a template lists to be opened once its project exists, variables expanded.
    static std::vector<std::string> TemplateFiles(const std::string& templateFile);

    // How the dialog asks for the new project's file: the chosen path, empty when cancelled.
    // The framework's file dialog unless a host (a test) sets another.
    using FileChooser = std::function<std::string()>;
    static void SetFileChooser(FileChooser chooser);

    PgCreateProjectDialog(PmWorkspace& workspace, QWidget* parent);
    ~PgCreateProjectDialog() override;

    // After OK: opens a template's files in the editor and answers the created project (null
    // when none was created).
    PmProject* CreatedProject();

    QTreeWidget* Tree() const { return tree_; }
    QComboBox* ToolChains() const { return toolChains_; }
    QPlainTextEdit* Description() const { return description_; }
    QPushButton* OkButton() const { return ok_; }
    const Rows& TopRows() const { return rows_; }

    void accept() override;

private:
    void BuildRows();
    void FillTree();
    void ShowDescription();
    RowData* SelectedRow() const;
    bool CreateProject();
    bool CreateEmptyProject(const std::string& path);
    void OpenTemplateFiles() const;

    QTreeWidget* tree_;
    QComboBox* toolChains_;
    QPlainTextEdit* description_;
    QPushButton* ok_ = nullptr;
    Rows rows_;
    PmWorkspace& workspace_;
    std::vector<std::string> toolChainNames_;
    std::vector<std::string> toolkitDirs_;
    int chosenToolChain_ = -1;
    RowData* chosenRow_ = nullptr;
    PmProject* created_ = nullptr;
};
