// The main window: showing and closing it, the questions before a document
// is dropped, and the window options (list font, stay on top, help).
#include "window/MainWindow.h"

#include "core/TextReplace.h"
#include "desktop/CommandLine.h"
#include "desktop/DesktopLauncher.h"
#include "desktop/WindowStyle.h"
#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "settings/FormSettings.h"
#include "settings/ListFont.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"
#include "widgets/Application.h"
#include "widgets/Timer.h"
#include "window/AboutBox.h"
#include "window/RecoveryKeeper.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

namespace {
// The recent-file list's key: the window's name and this.
const QString kRecentFilesKeySuffix = QStringLiteral("_MRU");

DocumentSession::Answer sessionAnswer(TModalResult answer)
{
    switch (answer) {
    case mrYes:
        return DocumentSession::Answer::Yes;
    case mrNo:
        return DocumentSession::Answer::No;
    default: // Cancel, and the close box
        return DocumentSession::Answer::Cancel;
    }
}
} // namespace

void MainWindow::FormCreate()
{
    setWindowTitle(QStringLiteral("Tickora"));
    // Each sort button's hint is its menu item's caption without the "&".
    for (const SortModeControls& c : sortModes())
        setHint(c.button, ReplaceAll(QStringLiteral("&"), c.menuItem->text(), QString()));
    AppDir = Application::instance().ExeDir();
    FRestyling = false;
    m_fontRegistry.FFontWriter = std::make_unique<Registry>();
    m_fontRegistry.FFontReader = std::make_unique<Registry>();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) // not a restore from the task bar
        runGuarded(this, [this] { FormShow(); });
}

void MainWindow::FormShow()
{
    if (frmAbout)
        frmAbout->setCaption(QStringLiteral("Tickora"));
    const Actions& a = m_actions;
    a.Import1->setVisible(false);
    a.mnubar1Import->setVisible(a.Import1->isVisible());
    a.mnubar2Import->setVisible(a.Import1->isVisible());
    // The first-show sequence runs once per window: later shows (a restyle,
    // the error report lifting a stay-on-top window) must not reload the
    // settings, the recent files or the document over the user's edits.
    if (FRestyling || m_firstShown)
        return;
    m_firstShown = true;

    if (!canStayOnTop(windowPlatform())) {
        DebugLog1->Log(QStringLiteral("Stay on top has no effect here: the %1 platform cannot keep a window above others")
                           .arg(windowPlatform()));
    }
    FormSettings1->LoadSettings();
    dfsMRUFileList1->setAutoSaveName(FormSettings1->RegistryPath());
    dfsMRUFileList1->setAutoSaveKey(objectName() + kRecentFilesKeySuffix);
    LoadListFont();
    m_fileDialogs.SaveDialog1.filter = m_fileDialogs.OpenDialog1.filter;
    m_fileDialogs.SaveDialog1.defaultExt = m_fileDialogs.OpenDialog1.defaultExt;
    m_document->setFile(DocumentSession::Untitled);

    const QString argument = commandLineDocument(m_arguments);
    if (!argument.isEmpty()) {
        if (QFileInfo(argument).isFile())
            m_document->load(argument);
        tmrRefresh->setEnabled(true);
        fmrStayOnTopUpdate->setEnabled(true);
    }
    OfferRecovery(argument);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    bool failed = true;
    runGuarded(this, [&] {
        FormCloseQuery(canClose);
        failed = false;
    });
    if (failed || !canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void MainWindow::FormCloseQuery(bool& CanClose)
{
    // The name being typed first: it makes the document modified, so the
    // question below knows of it.
    lvMain->commitEdit();
    CanClose = false;
    if (!m_document->isModified()) {
        CanClose = true;
        return;
    }
    CanClose = confirmDiscard();
}

void MainWindow::FormClose()
{
    // A failed save of the settings is reported, and the window still closes.
    runGuarded(FormSettings1, [this] { FormSettings1->SaveSettings(); });
    // A font that cannot be stored is noted in the log; the window closes all the same.
    runGuarded(this, [this] {
        try {
            SaveListFont();
        } catch (const Exception& e) {
            DebugLog1->Log(QStringLiteral("The list font was not stored: ") + e.Message());
        }
    });
    m_fontRegistry.FFontReader.reset();
    m_fontRegistry.FFontWriter.reset();
    // Closed: saved, or the changes were dropped on purpose.
    m_recovery->discard();
}

void MainWindow::Exit1Click() { close(); }

void MainWindow::About1Click()
{
    if (frmAbout)
        frmAbout->ShowModal();
}

DocumentSession::Ui MainWindow::sessionUi()
{
    DocumentSession::Ui ui;
    // The save-changes question goes straight to the dialog and is not logged.
    ui.askSaveChanges = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkWarning, dbYes | dbNo | dbCancel));
    };
    ui.chooseFileName = [this](const QString& proposed) -> std::optional<QString> {
        FileDialogRequest request = m_fileDialogs.SaveDialog1.request();
        request.fileName = proposed;
        if (!dialogs().saveFile(this, request))
            return std::nullopt;
        return withDefaultExtension(request.fileName, m_fileDialogs.SaveDialog1.defaultExt);
    };
    ui.askOverwrite = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkConfirmation, dbYes | dbNo | dbCancel));
    };
    ui.mayOverwrite = [this] { return MayOverwriteOnDisk(); };
    return ui;
}

bool MainWindow::confirmDiscard()
{
    DocumentSession::Ui ui = sessionUi();
    bool saving = false;
    ui.askSaveChanges = [ask = ui.askSaveChanges, &saving](const QString& question) {
        const DocumentSession::Answer answer = ask(question);
        saving = answer == DocumentSession::Answer::Yes;
        return answer;
    };
    const bool mayGoOn = m_document->mayDiscard(ui);
    if (saving)
        UpdateView(true); // shows the outcome of the save
    return mayGoOn;
}

// ------------------------------------------------------------ window options

LogFont MainWindow::listFontRecord() const
{
    return LogFont::fromQFont(lvMain->font(), lvMain->logicalDpiY(), m_listFontRecord);
}

void MainWindow::Font1Click()
{
    FontDialogRequest request{lvMain->font()};
    if (!dialogs().fontDialog(this, request))
        return;
    LogFont record = LogFont::fromQFont(request.font, lvMain->logicalDpiY(), m_listFontRecord);
    record.lfCharSet = charSetForWritingSystem(request.writingSystem, record.lfCharSet);
    m_listFontRecord = record;
    lvMain->setFont(request.font);
    RelayoutList();
}

void MainWindow::LoadListFont()
{
    Registry& reader = *m_fontRegistry.FFontReader;
    if (const std::optional<LogFont> record = readListFont(reader, FormSettings1->RegistryPath(), listFontRecord())) {
        m_listFontRecord = *record;
        lvMain->setFont(record->toQFont(lvMain->logicalDpiY()));
    }
}

void MainWindow::SaveListFont()
{
    writeListFont(*m_fontRegistry.FFontWriter, FormSettings1->RegistryPath(), listFontRecord());
}

void MainWindow::chkStayOnTopClick() { fmrStayOnTopUpdate->setEnabled(true); }

void MainWindow::fmrStayOnTopUpdateTimer()
{
    fmrStayOnTopUpdate->setEnabled(false);
    ApplyStayOnTop();
}

void MainWindow::ApplyStayOnTop()
{
    // Making the window anew would only make it flicker where it cannot stay on top.
    if (!canStayOnTop(windowPlatform()))
        return;
    FRestyling = true;
    try {
        setStayOnTop(this, m_toolBar.chkStayOnTop->isChecked());
    } catch (...) {
        FRestyling = false;
        throw;
    }
    FRestyling = false;
}

void MainWindow::Viewhelp1Click()
{
    const QString folder = AppDir + QStringLiteral("Help");
    // The user is not told; the log says why help did not open.
    const int result = ShellOpenDocument(QStringLiteral("Help.pdf"), QString(), folder, SW_SHOWNORMAL);
    if (result <= 32)
        DebugLog1->Log(QStringLiteral("Help.pdf in %1 did not open (%2)").arg(QDir::toNativeSeparators(folder)).arg(result));
}
