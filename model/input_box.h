#pragma once

#include <string_view>

namespace banyan {

// The exercise's network input boxes: editable lists of the items "0" to
// "7" whose text is only ever empty (no input, -1) or an item. The window's
// boxes and the page's follow these rules.

// The item that text typed or pasted into a box names: the first item that
// begins with it; -1 for an empty text. Nothing (-2) when it names none,
// and the box stays as it was.
inline constexpr int kNoSuchItem = -2;
int InputItemNamed(std::string_view text);
// Up (-1) or Down (+1) in a box: the previous or next item, within the
// list; an empty box goes to its first item.
int InputItemStepped(int index, int delta);
// The two inputs exclude each other: the other box's index once one box
// has taken `taken`.
int OtherInputAfter(int taken, int other);

}  // namespace banyan
