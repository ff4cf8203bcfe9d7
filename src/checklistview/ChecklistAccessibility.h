#pragma once
// What screen readers are told about our own widgets where Qt's own
// presentation falls short: a top-level window is a frame, not a filler, and
// the items of a ChecklistView are check boxes that say whether they are ticked.

// Installs the interfaces with Qt's accessibility; once per application
// (the first checklist view does).
void installAccessibility();
