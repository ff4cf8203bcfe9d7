#pragma once
// The font dialog: face, style, size and script, without effects (no
// underline, strike-out or colour) and without size limits.
#include <QFont>
#include <QFontDatabase>

class QWidget;

// What the font dialog starts from and what the user chose: the font and,
// where the user picked one, the script (Any otherwise).
struct FontDialogRequest {
    QFont font;
    QFontDatabase::WritingSystem writingSystem = QFontDatabase::Any;
};

// Shows Qt's font dialog modally; true when the user confirmed a font.
bool execFontDialog(QWidget* parent, FontDialogRequest& request);
