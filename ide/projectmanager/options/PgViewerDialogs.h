#pragma once
#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// What the viewer dialogs edit: a list of (extensions, viewer) associations. The project
// manager's association store is one (PgViewerStoreOf adapts it).
class PgViewerStore {
public:
    virtual ~PgViewerStore() = default;
    virtual size_t Count() const = 0;
    virtual void Get(size_t index, std::string& extensions, std::string& viewer) const = 0;
    virtual void Set(size_t index, const std::string& extensions, const std::string& viewer) = 0;
    virtual void Add(const std::string& extensions, const std::string& viewer) = 0;
    // An index out of range is ignored.
    virtual void Remove(size_t index) = 0;
};

template <typename Store>
class PgViewerStoreOf : public PgViewerStore {
public:
    explicit PgViewerStoreOf(Store& store) : store_(store) {}
    size_t Count() const override { return store_.Count(); }
    void Get(size_t index, std::string& extensions, std::string& viewer) const override
    {
        store_.Get(index, extensions, viewer);
    }
    void Set(size_t index, const std::string& extensions, const std::string& viewer) override
    {
        store_.Set(index, extensions, viewer);
    }
    void Add(const std::string& extensions, const std::string& viewer) override { store_.Add(extensions, viewer); }
    void Remove(size_t index) override { store_.Remove(index); }

private:
    Store& store_;
};

// One association: the extensions and what opens them -- the built-in editor, the desktop's
// default program, or a command line.
class PgViewerExtEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBuiltInEditor = "Built-in Editor";
    static constexpr const char* kExplorerDefault = "Explorer Default";

    explicit PgViewerExtEditDlg(QWidget* parent = nullptr);
    void SetAssociation(const std::string& extensions, const std::string& viewer);
    void GetAssociation(std::string& extensions, std::string& viewer) const;
    int Choice() const { return choice_; }
    QLineEdit* ExtensionsEdit() const { return extensions_; }
    QLineEdit* CommandEdit() const { return command_; }
    QRadioButton* ChoiceButton(int choice) const { return buttons_[choice]; }
    QPushButton* BrowseButton() const { return browse_; }

public slots:
    void accept() override;

private:
    void Choose(int choice);

    std::string extensionsText_;
    std::string viewerText_;
    int choice_ = 1;
    QRadioButton* buttons_[3];
    QPushButton* browse_;
    QPushButton* arguments_;
    QLineEdit* command_;
    QLineEdit* extensions_;
};

// The associations of a store: add, edit and remove, directly on the store.
class PgViewerExtOverviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit PgViewerExtOverviewDlg(QWidget* parent = nullptr);
    void SetStore(PgViewerStore* store, const std::string& scope);
    QTreeWidget* List() const { return list_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* RemoveButton() const { return remove_; }
    void OnAdd();
    void OnEdit();
    void OnRemove();

private:
    void Fill();
    void SelectRow(int row);

    PgViewerStore* store_ = nullptr;
    QString captionSuffix_;
    QTreeWidget* list_;
    QPushButton* edit_;
    QPushButton* remove_;
};
