#pragma once
#include <string>

class IEditorView;
struct EdIfPos;

// The values the editor shows under the mouse while debugging: the expression at a point of a
// source line, and its hover text "type expression = value;" with structures and arrays unfolded
// two levels deep and at most ten lines of members, cut to 1023 characters.

// The expression around a 0-based index of a line: the identifier at (or up to two characters
// beside) it, with the member, pointer and subscript parts to its left and the subscripts to its
// right. Empty when there is none.
std::string DgExpressionAt(const std::string& line, int index);
// The hover text of an expression in the current context; empty when it does not evaluate.
std::string DgHoverText(const std::string& expression);
// The hover text at an editor position (1-based line and column): of the selection when the
// position lies in it, else of the expression at the position.
std::string DgEditorHoverText(IEditorView& view, const EdIfPos& position);
// The expression for the source driver's commands: the selected text, else the expression at
// the selection's start.
std::string DgEditorExpressionAtCaret(IEditorView& view);
