#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbLocation.h"

class PxXmlTree;
class PxXmlNode;
class PbOutputFormat;

// What an entity fills to describe itself to an output format: its kind, its location and
// its attributes ("name", "parent"), kept in ascending key order.
class PbOutputItem {
public:
    explicit PbOutputItem(int kind) : kind_(kind) {}
    void SetAttribute(const std::string& key, const std::string& value) { attributes_[key] = value; }
    void SetLocation(const PbLocation& location) { location_ = location; }
    void SendTo(PbOutputFormat* format) const;

    int Kind() const { return kind_; }
    const PbLocation& Location() const { return location_; }
    const std::map<std::string, std::string>& Attributes() const { return attributes_; }

private:
    int kind_;
    PbLocation location_;
    std::map<std::string, std::string> attributes_;
};

// Prints the entities a query finds, and free-standing messages, to the stream it is bound
// to. Nothing is written until Finish, which may be called again to write everything again.
class PbOutputFormat {
public:
    explicit PbOutputFormat(std::ostream& stream) : stream_(stream) {}
    virtual ~PbOutputFormat() = default;
    virtual void Finish() = 0;
    virtual void AddEntity(int kind, const PbLocation& location, const PbOutputItem& item) = 0;
    virtual void AddMessage(const std::string& file, int line, int column, const std::string& text) = 0;

    void Close()
    {
        Finish();
        stream_.flush();
    }

    // The operation that sends every entity it is applied to to a format.
    class AddItem : public PbOperation {
    public:
        explicit AddItem(PbOutputFormat& format) : format_(format) {}
        void Apply(const std::string& key, PbInfo* entity) override;

    private:
        PbOutputFormat& format_;
    };

protected:
    std::ostream& stream_;
};

// The file name and extension of a path, without drive and directories.
std::string FileNamePart(const std::string& path);

struct PbTextLine {
    std::string file;
    std::string text;
    int line = -1;
    int column = -1;
};

// One line per entity or message, "file:line:column: text", sorted by file name, line,
// column and text.
class PbTextFormat : public PbOutputFormat {
public:
    using PbOutputFormat::PbOutputFormat;
    void Finish() override;
    void AddEntity(int kind, const PbLocation& location, const PbOutputItem& item) override;
    void AddMessage(const std::string& file, int line, int column, const std::string& text) override;

    // The line an entity prints as, with its base name as the name.
    static PbTextLine LineFor(const PbInfo& entity, bool fileNameOnly);
    static std::string KindWord(int kind);

private:
    std::vector<PbTextLine> lines_;
};

// An XML document with one element per entity or message under the root "browseInfo", in
// the order they came.
class PbXmlFormat : public PbOutputFormat {
public:
    explicit PbXmlFormat(std::ostream& stream);
    ~PbXmlFormat() override;
    void Finish() override;
    void AddEntity(int kind, const PbLocation& location, const PbOutputItem& item) override;
    void AddMessage(const std::string& file, int line, int column, const std::string& text) override;

    static std::string ElementName(int kind);

private:
    std::unique_ptr<PxXmlTree> document_;
};
