#pragma once
// The call list editor and the call editor, opened from their pick lists. The call list
// editor takes the list index from 0; the call editor the call index from 0 and, as its
// context, the index of its call list. Both return their form result: 1 NEXT, 2 PREVIOUS,
// 1000 saved, 1001 CANCEL, -1 Esc.

namespace kova {

int call_list_editor(int index, int context = 0);
int call_editor(int index, int list);

// The pager address rule of POCSAG calls: exactly seven digits, 0000009 to 2097151.
bool pocsag_capcode_valid(const char* capcode);

} // namespace kova
