// The main window: documents, text import and printing.
#include "window/MainWindow.h"

#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "document/ImportCleanup.h"
#include "print/PrintLayout.h"
#include "print/Printer.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "window/DocumentWatcher.h"
#include "window/RecoveryKeeper.h"


void MainWindow::documentLoaded(const QString& path, const FileStamp& before)
{
    FileWatch->loaded(path, before);
    m_recovery->discard();
    dfsMRUFileList1->AddItem(path);
}

void MainWindow::documentSaved(const QString& path)
{
    FileWatch->saved(path);
    m_recovery->saved(recoveryKey());
    dfsMRUFileList1->AddItem(path);
    UpdateView(true);
}

void MainWindow::New1Click()
{
    lvMain->commitEdit(); // a name still being typed belongs to the document
    if (!confirmDiscard())
        return;
    m_document->clear();
    UpdateView(true);
}

void MainWindow::Open1Click()
{
    lvMain->commitEdit();
    if (!confirmDiscard())
        return;
    FileDialogRequest request = m_fileDialogs.OpenDialog1.request();
    if (!dialogs().openFile(this, request))
        return;
    m_document->clear(); // already asked
    UpdateView(true);
    m_document->load(request.fileName);
}

void MainWindow::Save1Click()
{
    lvMain->commitEdit();
    m_document->save(sessionUi());
    UpdateView(true);
}

void MainWindow::Saveas1Click()
{
    lvMain->commitEdit();
    if (m_document->saveAs(sessionUi()))
        UpdateView(true);
}

void MainWindow::dfsMRUFileList1MRUItemClick(const QString& AFilename)
{
    lvMain->commitEdit();
    if (!confirmDiscard()) {
        dfsMRUFileList1->AddItem(AFilename); // the list took it out when it was chosen
        return;
    }
    m_document->load(AFilename);
}

// --------------------------------------------------------------- text import

void MainWindow::Import1Click()
{
    lvMain->commitEdit();
    FileDialogRequest request = m_fileDialogs.opdImport.request();
    request.initialDir = ssImportDir->TheString();
    if (!dialogs().openFile(this, request))
        return;
    // The import replaces the document: unsaved changes are asked about first.
    if (!confirmDiscard())
        return;
    m_document->clear(); // already asked
    UpdateView(true);

    const QString path = request.fileName;
    ImportResult result = readImport(path);
    if (result.outcome != ImportOutcome::Items) {
        DebugLog1->LogMessageDlg(importRefusal(result, path), dkError, dbAbort);
        return;
    }
    // The change events of every new item would each refresh and re-sort;
    // the one refresh of the replaced list shows the same.
    m_document->replaceItems(
        int(result.items.size()),
        [&result](int i, ListItem* item) {
            item->setCaption(std::move(result.items[i]));
            item->setChecked(false);
        },
        [&result] { result.items.clear(); });
    ssImportDir->setTheString(importFolder(path));
}

// ------------------------------------------------------------------ printing

void MainWindow::Print1Click()
{
    lvMain->commitEdit(); // the printout shows the name being typed
    PrintDialogRequest request;
    request.printer = printer().device();
    if (!dialogs().printDialog(this, request))
        return;
    if (m_document->items()->Count() == 0) {
        DebugLog1->LogMessageDlg(QStringLiteral("There are no items to print. The list is empty"), dkError, dbCancel);
        return;
    }
    printCopies(printer(), request.copies, [this](Canvas& canvas) { DrawPrintout(canvas); });
}

void MainWindow::DrawPrintout(Canvas& canvas)
{
    const ListItems* items = m_document->items();
    PrintItems list;
    list.count = items->Count();
    list.caption = [items](int i) { return items->Item(i)->Caption(); };
    list.checked = [items](int i) { return items->Item(i)->Checked(); };
    std::function<void()> newPage;
    if (&canvas == &printer().canvas())
        newPage = [] { printer().NewPage(); };
    drawChecklist(canvas, lvMain->font(), windowTitle(), list, newPage);
}
