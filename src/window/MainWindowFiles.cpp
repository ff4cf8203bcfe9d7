// The main window: documents, text import and printing.
#include "window/MainWindow.h"

#include "document/DocumentFormat.h"
#include "document/ImportCleanup.h"
#include "checklist/ItemHistory.h"
#include "diagnostics/DebugLog.h"
#include "print/PrintLayout.h"
#include "print/Printer.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "window/DocumentWatcher.h"
#include "window/RecoveryKeeper.h"

#include <QScopeGuard>

void MainWindow::LoadDocument(const QString& FileName)
{
    const FileStamp before = FileStamp::of(FileName); // to tell a write during the read
    DocumentTexts document;
    try {
        document = readDocumentTexts(FileName);
    } catch (...) {
        // A failed load keeps the document as it was; the path still goes
        // to the top of the recent files, where the user looked for it.
        dfsMRUFileList1->AddItem(FileName);
        throw;
    }
    replaceItems(
        int(document.captions.size()),
        [&document](int i, ListItem* item) {
            item->setStoredCaption(document.captions[std::size_t(i)]);
            item->setChecked(document.checked[std::size_t(i)]);
        },
        [&document] { document = {}; }, // freed before the sort needs its memory
        std::move(document.texts));
    m_session.opened(FileName);
    FileWatch->loaded(FileName, before);
    m_recovery->discard();
    dfsMRUFileList1->AddItem(FCurrentFile);
    UpdateView(false);
}

void MainWindow::replaceItems(int count, const std::function<void(int, ListItem*)>& fill, const std::function<void()>& filled,
                          CaptionStore texts)
{
    // Filled as a load fills: no refresh and no change of the document per item.
    FLoading = true;
    const auto loaded = qScopeGuard([this] { FLoading = false; });
    ListItems* items = lvMain->Items();
    BulkUpdate update(items);
    items->Clear();
    items->TakeTexts(std::move(texts));
    items->Reserve(count);
    for (int i = 0; i < count; ++i)
        fill(i, items->Add());
    if (filled)
        filled();
    update.end();
}

void MainWindow::SaveDocument()
{
    const ListItems* items = lvMain->Items();
    try {
        const int count = items->Count();
        writeDocument(FCurrentFile, count, [items, count](qsizetype i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(count), [items](std::size_t j) { return items->Item(int(j)); });
            const ListItem* item = items->Item(int(i));
            return DocumentItem{item->Text(), item->Checked()};
        });
    } catch (...) {
        dfsMRUFileList1->AddItem(FCurrentFile);
        UpdateView(true);
        throw;
    }
    FileWatch->saved(FCurrentFile);
    m_recovery->saved(recoveryKey());
    m_history->setClean();
    dfsMRUFileList1->AddItem(FCurrentFile);
    UpdateView(true);
}

void MainWindow::New1Click()
{
    lvMain->commitEdit(); // a name still being typed belongs to the document
    if (!confirmDiscard())
        return;
    lvMain->Items()->Clear();
    m_session.cleared();
    FileWatch->forget();
    m_recovery->discard();
    UpdateView(true);
}

void MainWindow::Open1Click()
{
    lvMain->commitEdit();
    if (!confirmDiscard())
        return;
    FileDialogRequest request = OpenDialog1.request();
    if (!dialogs().openFile(this, request))
        return;
    FModified = false; // already asked
    New1Click();
    LoadDocument(request.fileName);
}

void MainWindow::Save1Click()
{
    lvMain->commitEdit();
    m_session.save(sessionUi());
    UpdateView(true);
}

void MainWindow::Saveas1Click()
{
    lvMain->commitEdit();
    if (m_session.saveAs(sessionUi()) == DocumentSession::SaveOutcome::Written)
        UpdateView(true);
}

void MainWindow::dfsMRUFileList1MRUItemClick(const QString& AFilename)
{
    lvMain->commitEdit();
    if (!confirmDiscard()) {
        dfsMRUFileList1->AddItem(AFilename); // the list took it out when it was chosen
        return;
    }
    LoadDocument(AFilename);
}

// --------------------------------------------------------------- text import

void MainWindow::Import1Click()
{
    lvMain->commitEdit();
    FileDialogRequest request = opdImport.request();
    request.initialDir = ssImportDir->TheString();
    if (!dialogs().openFile(this, request))
        return;
    // The import replaces the document: unsaved changes are asked about first.
    if (!confirmDiscard())
        return;
    FModified = false; // already asked
    New1Click();

    const QString path = request.fileName;
    ImportResult result = readImport(path);
    if (result.outcome != ImportOutcome::Items) {
        DebugLog1->LogMessageDlg(importRefusal(result, path), dkError, dbAbort);
        return;
    }
    // The change events of every new item would each refresh and re-sort;
    // one refresh at the end shows the same.
    replaceItems(
        int(result.items.size()),
        [&result](int i, ListItem* item) {
            item->setCaption(std::move(result.items[i]));
            item->setChecked(false);
        },
        [&result] { result.items.clear(); });
    ssImportDir->setTheString(importFolder(path));
    UpdateView(false);
}

// ------------------------------------------------------------------ printing

void MainWindow::Print1Click()
{
    lvMain->commitEdit(); // the printout shows the name being typed
    PrintDialogRequest request;
    request.printer = printer().device();
    if (!dialogs().printDialog(this, request))
        return;
    if (lvMain->Items()->Count() == 0) {
        DebugLog1->LogMessageDlg(QStringLiteral("There are no items to print. The list is empty"), dkError, dbCancel);
        return;
    }
    printCopies(printer(), request.copies, [this](Canvas& canvas) { DrawPrintout(canvas); });
}

void MainWindow::DrawPrintout(Canvas& canvas)
{
    const ListItems* items = lvMain->Items();
    PrintItems list;
    list.count = items->Count();
    list.caption = [items](int i) { return items->Item(i)->Caption(); };
    list.checked = [items](int i) { return items->Item(i)->Checked(); };
    std::function<void()> newPage;
    if (&canvas == &printer().canvas())
        newPage = [] { printer().NewPage(); };
    drawChecklist(canvas, lvMain->font(), windowTitle(), list, newPage);
}
