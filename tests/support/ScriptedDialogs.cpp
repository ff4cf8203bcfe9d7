/*
 * Answers dialogs from queues the test fills beforehand, one entry from the front for each dialog,
 * and records what was asked. When a needed answer is missing, the test is marked as failed but
 * runs on, so the caller gets a cancelling result instead of waiting for a user. Context menus
 * differ: with no choice left they are simply dismissed. The About dialog is handed to the test's
 * own function.
 */
#include "ScriptedDialogs.h"

#include <QMenu>

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() { setDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { setDialogs(nullptr); }

TModalResult ScriptedDialogs::messageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons)
{
    // Recorded before the script is consulted, so an unexpected question is listed too.
    questions.push_back({message, kind, buttons});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << message.toStdString();
        return mrCancel;
    }
    TModalResult answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedDialogs::nextFile(FileDialogRequest& request)
{
    // A copy of the request as the caller made it, before the scripted answer changes it.
    fileRequests.push_back(request);
    if (files.empty()) {
        ADD_FAILURE() << "unexpected file dialog";
        return false;
    }
    auto answer = files.front();
    files.pop_front();
    // A cancelled dialog leaves the request as it was and takes nothing from filterIndexes, which
    // therefore needs entries for confirmed dialogs only.
    if (!answer)
        return false;
    request.fileName = *answer;
    if (!filterIndexes.empty()) {
        request.filterIndex = filterIndexes.front();
        filterIndexes.pop_front();
    }
    return true;
}

bool ScriptedDialogs::openFile(QWidget*, FileDialogRequest& request) { return nextFile(request); }
bool ScriptedDialogs::saveFile(QWidget*, FileDialogRequest& request) { return nextFile(request); }

bool ScriptedDialogs::chooseFont(QWidget*, QFont& font)
{
    if (fonts.empty()) {
        ADD_FAILURE() << "unexpected font dialog";
        return false;
    }
    auto answer = fonts.front();
    fonts.pop_front();
    if (!answer)
        return false;
    font = *answer;
    return true;
}

QAction* ScriptedDialogs::popupMenu(QMenu& menu, const QPoint& globalPos)
{
    // Emitted before the captions are read, so that handlers that update the items on opening have
    // already run.
    emit menu.aboutToShow();
    QStringList shown;
    for (QAction* a : menu.actions())
        if (a->isVisible() && !a->isSeparator())
            shown << (a->isEnabled() ? a->text() : QLatin1Char('[') + a->text() + QLatin1Char(']'));
    menusShown.push_back(shown);
    menuPositions.push_back(globalPos);
    QString name;
    if (!menuChoices.empty()) {
        name = menuChoices.front();
        menuChoices.pop_front();
    }
    QAction* chosen = nullptr;
    // Looks at the menu's own actions, not those inside submenus; if two share the name, the last
    // one is taken.
    for (QAction* a : menu.actions())
        if (!name.isEmpty() && a->objectName() == name)
            chosen = a;
    // The menu announces its closing before the chosen action is triggered below, and also when
    // nothing was chosen.
    emit menu.aboutToHide();
    if (!name.isEmpty() && !chosen)
        ADD_FAILURE() << "the menu has no item " << name.toStdString();
    if (chosen && !(chosen->isEnabled() && chosen->isVisible())) {
        ADD_FAILURE() << "a disabled or hidden item cannot be chosen: " << name.toStdString();
        return nullptr;
    }
    if (chosen)
        chosen->trigger();
    return chosen;
}

int ScriptedDialogs::showAbout(QDialog& dialog)
{
    ++aboutShown;
    if (!about) {
        ADD_FAILURE() << "unexpected About dialog";
        return 0;
    }
    return about(dialog);
}

bool ScriptedDialogs::fontDialog(QWidget* parent, FontDialogRequest& request)
{
    fontRequests.push_back(request.font);
    // The font answer comes from the same queue as chooseFont; a cancelled one uses up no entry of
    // fontScripts.
    if (!chooseFont(parent, request.font))
        return false;
    request.writingSystem = QFontDatabase::Any;
    if (!fontScripts.empty()) {
        request.writingSystem = fontScripts.front();
        fontScripts.pop_front();
    }
    return true;
}

bool ScriptedDialogs::printDialog(QWidget*, PrintDialogRequest& request)
{
    ++printDialogsShown;
    if (prints.empty()) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    auto answer = prints.front();
    prints.pop_front();
    if (!answer)
        return false;
    request.copies = *answer;
    return true;
}
