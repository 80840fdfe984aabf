#include "core/compiler_core/src/optimizer/GoCvmList.h"

#include <set>
#include <vector>

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/ir/DiStatement.h"

GoCvmList::Iterator& GoCvmList::Iterator::operator++() {
    if (root_ != nullptr)
        root_ = root_->Next(list_->Head());
    return *this;
}

GoCvmList::Iterator& GoCvmList::Iterator::operator--() {
    root_ = root_ == nullptr ? list_->Last() : root_->Previous(list_->Head());
    return *this;
}

GoRootCvm* GoCvmList::Last() const { return head_ != nullptr ? head_->RawPrevious() : nullptr; }

GoRootCvm* GoCvmList::Insert(GoCvm* node) {
    GoRootCvm* root = node->RootCvm();
    if (root != nullptr && root->IsAttached())
        GoInternalError("GoCvmList::Insert", "CVM already inserted");
    return root;
}

void GoCvmList::Link(GoRootCvm* position, GoRootCvm* root) {
    if (head_ == nullptr) {
        head_ = root;
        return;
    }
    (position != nullptr ? position : head_)->LinkBefore(root);
}

void GoCvmList::AddLast(GoCvm* node) {
    GoRootCvm* root = Insert(node);
    if (root != nullptr)
        Link(nullptr, root);
}

void GoCvmList::InsertBefore(const Iterator& position, GoCvm* node) {
    GoRootCvm* root = Insert(node);
    if (position.List() != this)
        GoInternalError("GoCvmList::InsertBefore", "Iterator into wrong list");
    if (root != nullptr)
        Link(position.Root(), root);
}

void GoCvmList::CutRange(GoRootCvm* first, GoRootCvm* last) {
    if (first == head_)
        head_ = last->RawNext() == first ? nullptr : last->RawNext();
    first->CutRange(last);
}

void GoCvmList::Append(GoCvmList& other, Iterator& first, const Iterator& last) {
    if (first.List() != &other || last.List() != &other) {
        GoInternalError("GoCvmList::Append", "Iterator into wrong list");
        return;
    }
    if (first == last)
        return;
    GoRootCvm* from = first.Root();
    GoRootCvm* to = last.Root() != nullptr ? last.Root()->RawPrevious() : other.Last();
    other.CutRange(from, to);
    Link(nullptr, from);
    first.SetList(this);
}

void GoCvmList::AppendList(GoCvmList& other) {
    if (other.head_ == nullptr)
        return;
    GoRootCvm* circle = other.head_;
    other.head_ = nullptr;
    Link(nullptr, circle);
}

void GoCvmList::Remove(GoRootCvm* root) {
    if (root == head_)
        head_ = root->RawNext() == root ? nullptr : root->RawNext();
    root->Unlink();
}

void GoCvmList::Delete(Iterator& position) {
    if (position.List() != this) {
        GoInternalError("GoCvmList::Delete", "Iterator into wrong list");
        return;
    }
    GoRootCvm* root = position.Root();
    Remove(root);
    delete root;
    position.SetRoot(nullptr);
}

void GoCvmList::Clear() {
    while (head_ != nullptr) {
        GoRootCvm* root = head_;
        Remove(root);
        delete root;
    }
}

GoRootCvm* GoCvmList::Release() {
    GoRootCvm* head = head_;
    head_ = nullptr;
    return head;
}

void GoCvmList::RemoveInlineSyncs() {
    std::vector<GoRootCvm*> doomed;
    for (GoRootCvm* root = head_; root != nullptr; root = root->Next(head_)) {
        GoSyncCvm* sync = root->AsSync();
        if (sync != nullptr && (sync->AsSyncInlineCall() != nullptr ||
                                (sync->Statement() != nullptr && sync->Statement()->IsContinuation())))
            doomed.push_back(root);
    }
    for (GoRootCvm* root : doomed) {
        Remove(root);
        delete root;
    }
}

namespace {

class SyncSearch {
public:
    void Visit(GoRootCvm* root, bool fromEnd) {
        GoBasicBlock* block = root->Owner();
        if (block != nullptr && !visited_.insert(block).second)
            return;
        GoRootCvm* head = block != nullptr ? block->Statements().Head() : nullptr;
        GoRootCvm* current = fromEnd ? root : root->Previous(head);
        for (; current != nullptr; current = current->Previous(head)) {
            if (GoSyncCvm* sync = current->AsSync()) {
                if (sync->Statement() != nullptr && sync->Statement()->IsContinuation() && sync->InlineCall() != nullptr)
                    found_.insert(sync->InlineCall());
                else
                    found_.insert(sync);
                return;
            }
            if (current == head)
                break;
        }
        if (block == nullptr)
            return;
        GoPredecessorIterator predecessors(block);
        while (GoBasicBlock* predecessor = predecessors.Next()) {
            if (GoRootCvm* last = predecessor->Statements().Last())
                Visit(last, true);
        }
    }
    const std::set<GoSyncCvm*>& Found() const { return found_; }

private:
    std::set<GoBasicBlock*> visited_;
    std::set<GoSyncCvm*> found_;
};

}  // namespace

GoSyncCvm* FindPrecedingSync(GoRootCvm* root) {
    SyncSearch search;
    search.Visit(root, false);
    if (search.Found().size() == 1)
        return *search.Found().begin();
    GoInternalError("FindPrecedingSync", "cannot find unique sync node");
    return search.Found().empty() ? nullptr : *search.Found().begin();
}
