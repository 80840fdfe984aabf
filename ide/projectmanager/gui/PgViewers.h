#pragma once
#include <memory>
#include <string>
#include <vector>

// One file viewer association: the extensions it applies to (".c;.h", separated by spaces,
// commas or semicolons, each with its dot) and what opens such a file: "Built-in Editor",
// "Explorer Default" (the desktop's default program) or a command line with argument variables.
struct PgViewerAssociation {
    std::string extensions;
    std::string action;
};

// One association file, "FileViewerAssociations.xml", in memory: the general one in the
// user's settings folder or a tool chain's in a folder named after the chain below it.
class PgViewerAssociations {
public:
    static constexpr const char* kBuiltInEditor = "Built-in Editor";
    static constexpr const char* kExplorerDefault = "Explorer Default";
    static constexpr const char* kFileName = "FileViewerAssociations.xml";

    explicit PgViewerAssociations(std::string path = {}) : path_(std::move(path)) {}

    // Appends the file's associations; a missing or malformed file gives none. Always true.
    bool Load();
    // Writes every association when something changed since the store was made.
    void Save();
    size_t Count() const { return associations_.size(); }
    bool IsEmpty() const { return associations_.empty(); }
    void Get(size_t index, std::string& extensions, std::string& action) const;
    void Set(size_t index, const std::string& extensions, const std::string& action);
    void Remove(size_t index);
    void Add(const std::string& extensions, const std::string& action);
    // Appends the action of every association that names the file's extension (letter case
    // aside); the size of `actions` afterwards.
    size_t FindActions(const std::string& fileName, std::vector<std::string>& actions) const;

    const std::string& Path() const { return path_; }
    bool IsModified() const { return modified_; }

private:
    std::vector<PgViewerAssociation> associations_;
    std::string path_;
    bool modified_ = false;
};

// Owns one store, read at construction: the general file, or the tool chain's.
class PgViewerAssociationsHolder {
public:
    PgViewerAssociationsHolder();
    explicit PgViewerAssociationsHolder(const std::string& toolChainName);
    PgViewerAssociationsHolder(const PgViewerAssociationsHolder& other);
    PgViewerAssociationsHolder& operator=(const PgViewerAssociationsHolder& other);
    PgViewerAssociations& operator*() const { return *store_; }
    PgViewerAssociations* operator->() const { return store_.get(); }

private:
    std::unique_ptr<PgViewerAssociations> store_;
};

// Starts a command-line viewer: the command line is split into words and each word expanded by
// itself, so that a file name with blanks or quotes reaches the viewer as one argument. The
// viewer gets no descriptor of the IDE and is not watched; the IDE collects it when it ends.
enum class PgViewerStart { Started, ExpandFailed, StartFailed };
PgViewerStart PgStartViewerCommand(const std::string& commandLine, std::string& expanded);
// Lets the desktop open the file with its default program.
bool PgOpenWithDefaultProgram(const std::string& path);
