#pragma once
// A dialog double for tests: records every question and answers from a
// script the test sets up. An unscripted question fails the test.
#include "widgets/MessageDialog.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

struct RecordedQuestion {
    QString message;
    TDialogKind kind;
    TDialogButtons buttons;
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // puts the real dialogs back

    // Answers for the next message dialogs, in order.
    std::deque<TModalResult> answers;
    // Results for the next file dialogs: a path, or nullopt for Cancel.
    std::deque<std::optional<QString>> files;
    // The file type chosen in the next file dialogs (1-based); none left: as asked.
    std::deque<int> filterIndexes;
    std::deque<std::optional<QFont>> fonts;
    // Scripts picked with the next confirmed fonts; Any when none is left.
    std::deque<QFontDatabase::WritingSystem> fontScripts;
    // Results for the next print dialogs: the copies asked for, or nullopt for Cancel.
    std::deque<std::optional<int>> prints;
    int printDialogsShown = 0;

    std::vector<RecordedQuestion> questions;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<QFont> fontRequests; // the font each font dialog started from

    TModalResult messageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons) override;
    bool openFile(QWidget* parent, FileDialogRequest& request) override;
    bool saveFile(QWidget* parent, FileDialogRequest& request) override;
    bool chooseFont(QWidget* parent, QFont& font) override;
    bool fontDialog(QWidget* parent, FontDialogRequest& request) override;

    // The About dialog: the test shows it without a modal loop, drives it
    // and returns what the dialog answered. Unset, About fails the test.
    std::function<int(QDialog&)> about;
    int aboutShown = 0;
    int showAbout(QDialog& dialog) override;
    bool printDialog(QWidget* parent, PrintDialogRequest& request) override;

    // Context menus: the object name of the item to choose in each menu
    // shown, in order; an empty name, or none left, dismisses the menu.
    std::deque<QString> menuChoices;
    // The menus shown: each with the captions of its visible items as they
    // stood when it opened, a disabled one in brackets.
    std::vector<QStringList> menusShown;
    std::vector<QPoint> menuPositions;
    QAction* popupMenu(QMenu& menu, const QPoint& globalPos) override;

private:
    bool nextFile(FileDialogRequest& request);
};
