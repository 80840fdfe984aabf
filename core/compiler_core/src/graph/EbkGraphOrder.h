#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

class EbkGraph;

// The order in which a module's graphs are laid out in their segments. A public function
// graph gets a group of its own; the other graphs of a segment share one. In placement order
// the public graphs of a segment come first, in the order they were entered.
class EbkGraphOrder {
public:
    struct Group {
        std::string segment;
        std::vector<EbkGraph*> members;     // in layout order
        std::vector<EbkGraph*> allMembers;  // in the order they were added
    };

    void InsertGraph(EbkGraph* graph);
    // A new subroutine graph right after `after` (and after the graphs `after` refers to that
    // follow it, unless `keepRight`).
    void InsertGraphAfter(EbkGraph* graph, EbkGraph* after, bool keepRight);
    void RemoveGraph(EbkGraph* graph);
    Group* GroupOf(const EbkGraph* graph);
    Group* GroupOfOrNull(const EbkGraph* graph);
    EbkGraph* NextMember(const Group& group, const EbkGraph* graph) const;

    const std::list<std::unique_ptr<Group>>& Groups() const { return groups_; }
    const std::vector<EbkGraph*>& Placement() const { return placement_; }
    const std::vector<EbkGraph*>& Graphs() const { return graphs_; }

    // The graphs ordered so that each comes after every graph of the list whose code jumps or
    // calls into it or falls through into it; otherwise in the list's order.
    std::vector<EbkGraph*> SortPredecessorsFirst(const std::vector<EbkGraph*>& graphs) const;

    // A function graph whose function has external linkage.
    static bool IsPublic(const EbkGraph& graph);

private:
    std::list<std::unique_ptr<Group>> groups_;
    std::vector<EbkGraph*> placement_;
    std::vector<EbkGraph*> graphs_;
};
