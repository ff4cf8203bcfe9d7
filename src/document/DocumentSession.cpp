/*
 * Decides when a document is written and when its unsaved changes may be dropped, reaching the
 * user and the disk through the callbacks in Ui. mayDiscard leads into save, and save into saveAs
 * while CurrentFile is still Untitled. Both saving paths clear Modified after write returns, so an
 * exception leaves the changes marked unsaved.
 */
#include "document/DocumentSession.h"

#include <QCoreApplication>
#include <QFileInfo>

const QString DocumentSession::Untitled = QStringLiteral("Untitled.tkr");

QString DocumentSession::saveChangesQuestion(const QString& file)
{
    return QCoreApplication::translate("DocumentSession",
                                       "The contents of %1 have changed. Do you want to save the changes?")
        .arg(file);
}

QString DocumentSession::overwriteQuestion(const QString& path)
{
    return QCoreApplication::translate("DocumentSession", "OK to overwrite %1").arg(path);
}

DocumentSession::SaveOutcome DocumentSession::save(const Ui& ui)
{
    // The name compares exactly: a file the user called "untitled.tkr" is a file.
    if (CurrentFile == Untitled)
        return saveAs(ui);
    if (ui.mayOverwrite && !ui.mayOverwrite())
        return SaveOutcome::Cancelled;
    ui.write();
    Modified = false;
    return SaveOutcome::Written;
}

DocumentSession::SaveOutcome DocumentSession::saveAs(const Ui& ui)
{
    const std::optional<QString> path = ui.chooseFileName(CurrentFile);
    if (!path || path->isEmpty())
        return SaveOutcome::Cancelled;
    // A path that does not exist yet skips the question. No counts as Cancel here, and both leave
    // CurrentFile and Modified untouched.
    if (QFileInfo::exists(*path) && ui.askOverwrite(overwriteQuestion(*path)) != Answer::Yes)
        return SaveOutcome::Cancelled;
    // Set before the write, because write takes no path and goes by CurrentFile.
    CurrentFile = *path;
    // A chosen file is never the placeholder name, so this writes.
    ui.write();
    Modified = false;
    return SaveOutcome::Written;
}

bool DocumentSession::mayDiscard(const Ui& ui)
{
    if (!Modified)
        return true;
    switch (ui.askSaveChanges(saveChangesQuestion(CurrentFile))) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        // Yes alone is not enough: a cancelled file dialog or a declined overwrite gives false, so
        // the caller keeps the document.
        return save(ui) == SaveOutcome::Written;
    case Answer::No:
        break;
    }
    return true;
}

void DocumentSession::opened(const QString& path)
{
    CurrentFile = path;
    Modified = false;
}

void DocumentSession::cleared()
{
    CurrentFile = Untitled;
    Modified = false;
}
