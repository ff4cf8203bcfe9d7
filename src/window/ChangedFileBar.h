#pragma once
// The bar above the list that says the document's file was changed, or
// deleted or moved, by another program, with what the user can do about it.
// It takes no keyboard focus when it appears: typing goes on in the list.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class ChangedFileBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Changed, Gone };

    explicit ChangedFileBar(QWidget* parent = nullptr);
    void showFor(Kind kind);
    Kind kind() const { return m_kind; }
    QString Text() const { return m_label->text(); }

    QPushButton* btnReload;   // drops ours for theirs
    QPushButton* btnKeepMine; // the next Save writes over theirs
    QPushButton* btnSave;     // writes a deleted file back
    QPushButton* btnSaveAs;

    static const QString ChangedText;
    static const QString GoneText;

private:
    QLabel* m_label;
    Kind m_kind = Kind::Changed;
};
