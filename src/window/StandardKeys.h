#pragma once
// The desktop's own keys for the standard commands (Ctrl+S to save, Ctrl+F
// to find ...), so they follow the desktop the program runs on.
#include <QKeySequence>
#include <QList>

// The desktop's keys for `key`, and `also` after them where it is not among
// them; keys the window gives to commands of its own (F1, F2, Ins,
// Shift+Del) are left out.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& also = {});
