#pragma once
// NoticeLabel: a label whose texts a screen reader announces as they come,
// though it never has the keyboard (a count beside a search box, the bar
// that says another program changed the file, a note in the status bar).
// Readers speak a name change only on the object in focus; what they speak
// of an object out of focus is a notification that appears. So the label is
// a notification to them, hidden while it has nothing to say, and every new
// text is a notification that appears anew.
#include <QLabel>

class NoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLabel(QWidget* parent = nullptr);
    // Shows `text` and has it announced; an empty text hides the label.
    // The same text again is announced again (a search repeated).
    void announce(const QString& text);
};
