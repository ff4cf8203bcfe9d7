#pragma once
// Message dialog kinds, button sets and answers, and the seam through which
// every modal dialog of the program is shown. Tests install a scripted
// double with setDialogs(); the program uses the Qt implementation.
#include "widgets/FontDialog.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>

class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

enum TDialogKind : std::uint8_t { dkWarning = 0, dkError = 1, dkInformation = 2, dkConfirmation = 3, dkCustom = 4 };

// A 16-bit set: bit n for member n.
using TDialogButtons = std::uint16_t;
enum TDialogButton : std::uint16_t {
    dbYes = 1u << 0,
    dbNo = 1u << 1,
    dbOK = 1u << 2,
    dbCancel = 1u << 3,
    dbAbort = 1u << 4,
    dbRetry = 1u << 5,
    dbIgnore = 1u << 6,
    dbAll = 1u << 7,
    dbNoToAll = 1u << 8,
    dbYesToAll = 1u << 9,
    dbHelp = 1u << 10,
};

// Answers of a message dialog.
using TModalResult = std::uint16_t;
enum : TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Caption of a dialog kind ("Warning", "Error", "Information", "Confirm"; empty
// for dkCustom), in the program's language; the name is always the English one.
QString dialogKindCaption(TDialogKind kind);
QString dialogKindName(TDialogKind kind);
// Caption and answer of button member n (0..10); answer 0 for Help.
QString dialogButtonCaption(int member);
TModalResult dialogButtonAnswer(int member);
// The button Enter presses / Escape presses, as a member number, or -1.
int defaultButtonMember(TDialogButtons buttons);
int cancelButtonMember(TDialogButtons buttons);

// What a file dialog is asked to do and what it answers.
struct FileDialogRequest {
    QString title;
    QString fileName;    // proposed name (in), chosen path (out)
    QString filter;      // "Checklist files|*.tkr|All files|*.*"
    int filterIndex = 1; // 1-based, as the design counts them (in), the one chosen (out)
    QString defaultExt;  // ".tkr" or empty
    QString initialDir;
    bool fileMustExist = false;
};

// A file dialog's settings as a form keeps them, and the request they make.
struct FileDialogSettings {
    QString filter;
    QString defaultExt;
    int filterIndex = 1;
    bool fileMustExist = false;
    FileDialogRequest request() const
    {
        FileDialogRequest r;
        r.filter = filter;
        r.filterIndex = filterIndex;
        r.defaultExt = defaultExt;
        r.fileMustExist = fileMustExist;
        return r;
    }
};

// What the print dialog sets up and answers.
struct PrintDialogRequest {
    QPrinter* printer = nullptr; // the printer it sets up (in)
    int copies = 1;              // the number of copies asked for (out)
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal message dialog; returns the answer (1..10; 2 when closed with the close box).
    virtual TModalResult messageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons) = 0;
    // File dialogs: true when the user confirmed a file (request.fileName holds it).
    virtual bool openFile(QWidget* parent, FileDialogRequest& request) = 0;
    virtual bool saveFile(QWidget* parent, FileDialogRequest& request) = 0;
    // Font dialog: true when the user confirmed a font.
    virtual bool chooseFont(QWidget* parent, QFont& font)
    {
        (void)parent;
        (void)font;
        return false;
    }
    // The About dialog, shown modally; returns its modal result.
    virtual int showAbout(QDialog& about);
    // Font dialog that also says which script the user picked.
    virtual bool fontDialog(QWidget* parent, FontDialogRequest& request) { return chooseFont(parent, request.font); }
    // Print dialog: true when the user confirmed it.
    virtual bool printDialog(QWidget* parent, PrintDialogRequest& request)
    {
        (void)parent;
        (void)request;
        return false;
    }
    // A context menu at a point on the screen; returns the item chosen (and
    // run), or nullptr when the menu was dismissed.
    virtual QAction* popupMenu(QMenu& menu, const QPoint& globalPos);
};

// The dialogs in force. Never null: the Qt dialogs unless a test installed others.
Dialogs& dialogs();
// Installs a replacement (not owned); nullptr puts the Qt dialogs back.
void setDialogs(Dialogs* replacement);

// Turns a filter in the pipe-separated notation ("Name|*.a|Other|*.*") into Qt's
// ("Name (*.a);;Other (*.*)").
QString qtFilterFromPipes(const QString& filter);
// Adds the default extension to a chosen name that has none.
QString withDefaultExtension(const QString& path, const QString& defaultExt);

// The platform's modal message dialog (title from the kind, icon, buttons in
// member order, centred on the screen). Shows through dialogs().
inline TModalResult MessageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons)
{
    return dialogs().messageDlg(message, kind, buttons);
}
