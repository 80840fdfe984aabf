#pragma once

class GoCvm;
class GoRootCvm;
class GoSyncCvm;

// A block's statements: one circle of roots reached through its first root. The list owns
// its roots.
class GoCvmList {
public:
    class Iterator {
    public:
        Iterator(const GoCvmList* list, GoRootCvm* root) : list_(list), root_(root) {}
        GoRootCvm* operator*() const { return root_; }
        GoRootCvm* Root() const { return root_; }
        const GoCvmList* List() const { return list_; }
        void SetList(const GoCvmList* list) { list_ = list; }
        void SetRoot(GoRootCvm* root) { root_ = root; }
        Iterator& operator++();
        Iterator& operator--();
        bool operator==(const Iterator& other) const { return root_ == other.root_; }
        bool operator!=(const Iterator& other) const { return root_ != other.root_; }

    private:
        const GoCvmList* list_;
        GoRootCvm* root_;
    };

    GoCvmList() = default;
    explicit GoCvmList(GoRootCvm* head) : head_(head) {}
    GoCvmList(const GoCvmList&) = delete;
    GoCvmList& operator=(const GoCvmList&) = delete;
    ~GoCvmList() { Clear(); }

    bool IsEmpty() const { return head_ == nullptr; }
    GoRootCvm* Head() const { return head_; }
    GoRootCvm* Last() const;
    Iterator Begin() const { return {this, head_}; }
    Iterator End() const { return {this, nullptr}; }

    GoRootCvm* Insert(GoCvm* root);
    void Link(GoRootCvm* position, GoRootCvm* root);
    void AddLast(GoCvm* root);
    void InsertBefore(const Iterator& position, GoCvm* root);
    void CutRange(GoRootCvm* first, GoRootCvm* last);
    void Append(GoCvmList& other, Iterator& first, const Iterator& last);
    void AppendList(GoCvmList& other);
    // Unlinks a root of this list without deleting it.
    void Remove(GoRootCvm* root);
    void Delete(Iterator& position);
    void Clear();
    // Gives the whole circle to the caller; the list becomes empty.
    GoRootCvm* Release();
    // Deletes every continuation sync and inline-call sync.
    void RemoveInlineSyncs();

private:
    GoRootCvm* head_ = nullptr;
};

// The one sync node that precedes a root in execution, searched back through the root's block
// and its predecessors.
GoSyncCvm* FindPrecedingSync(GoRootCvm* root);
