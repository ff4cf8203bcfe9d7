/*
 * Shows the program's modal dialogs through one replaceable object. dialogs() gives the
 * replacement set with setDialogs(), or else a QtDialogs built on first use, which puts up Qt's
 * file, font and print dialogs and a MessageDialog for questions. A button set is a bit mask whose
 * bit numbers index kButtons, so captions, answers and the default and cancel buttons all go by
 * one member number. Request structs carry settings in, and results are written to them only after
 * the user accepts. The helpers at the end convert filter notation and complete file names.
 */
#include "widgets/MessageDialog.h"

#include "widgets/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <array>

namespace {
// Qt's dialog on a CUPS system shows its page range even when the options
// leave it out (CUPS would pick the pages); the whole list always prints.
class PrintDialog : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;
    // Showing the dialog, also from exec(), comes through here. The box is looked up by object
    // name, and where there is none nothing is hidden.
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (visible)
            if (auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange")))
                range->hide();
    }
};

// The system's print dialog on request.printer: the choice of printer (Qt's
// PDF file output among them) and the number of copies; no page range, no
// selection. The copies asked for go to request.copies, and the printer's
// own copy count goes back to one.
bool runPrintDialog(QWidget* parent, PrintDialogRequest& request)
{
    // Without a printer the request counts as cancelled.
    if (!request.printer)
        return false;
    PrintDialog dlg(request.printer, parent);
    // No collation choice either: copies are separate jobs, so there is nothing to collate.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Read before the reset: with 3 copies asked for, request.copies becomes 3 and the printer is
    // left at one. After a cancel, request.copies keeps the caller's value.
    request.copies = request.printer->copyCount();
    request.printer->setCopyCount(1);
    request.printer->setPrintRange(QPrinter::AllPages);
    return true;
}

struct ButtonInfo {
    const char* caption;
    TModalResult answer;
};

// The index is the member number, so entry n must stay in step with bit n of TDialogButton:
// dbRetry is 1u << 5, and kButtons[5] holds its caption and mrRetry. The captions are only marked
// for translation here and translated on each use.
constexpr std::array<ButtonInfo, 11> kButtons{{
    {QT_TRANSLATE_NOOP("MessageDialog", "&Yes"), mrYes},
    {QT_TRANSLATE_NOOP("MessageDialog", "&No"), mrNo},
    {QT_TRANSLATE_NOOP("MessageDialog", "OK"), mrOk},
    {QT_TRANSLATE_NOOP("MessageDialog", "Cancel"), mrCancel},
    {QT_TRANSLATE_NOOP("MessageDialog", "&Abort"), mrAbort},
    {QT_TRANSLATE_NOOP("MessageDialog", "&Retry"), mrRetry},
    {QT_TRANSLATE_NOOP("MessageDialog", "&Ignore"), mrIgnore},
    {QT_TRANSLATE_NOOP("MessageDialog", "&All"), mrAll},
    {QT_TRANSLATE_NOOP("MessageDialog", "N&o to All"), mrNoToAll},
    {QT_TRANSLATE_NOOP("MessageDialog", "Y&es to All"), mrYesToAll},
    {QT_TRANSLATE_NOOP("MessageDialog", "&Help"), mrNone},
}};

// Turns a one-bit value into its bit number: dbCancel is 8, so the loop stops at n = 3. Exactly
// one bit must be set, or no n matches.
constexpr int memberOf(TDialogButton b)
{
    int n = 0;
    while ((1u << n) != b)
        ++n;
    return n;
}

// The order of the list decides, not that of the bits: with Yes and OK both present, {dbOK, dbYes,
// dbRetry} gives 2, although Yes is member 0.
int firstPresent(TDialogButtons buttons, std::initializer_list<TDialogButton> order)
{
    for (TDialogButton b : order)
        if (buttons & b)
            return memberOf(b);
    return -1;
}

// The key of the letter a caption underlines ("N&o to All": Key_O), or 0.
int mnemonicKey(const QString& caption)
{
    // Ends one character early because caption[i + 1] is read; an & at the very end underlines
    // nothing.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        // A doubled & is shown as a plain one. Both are skipped, so "A && &B" gives Key_B.
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Qt's key codes for letters and digits equal their upper-case character codes, so the
        // result compares directly with QKeyEvent::key().
        return caption[i + 1].toUpper().unicode();
    }
    return 0;
}

// The window a question belongs to: the active one, else a shown window
// that stays on top, which would cover a dialog of no window.
QWidget* questionOwner()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return w;
    return nullptr;
}

// The modal message dialog: icon, wrapped message, buttons in member order.
class MessageDialog : public QDialog {
public:
    MessageDialog(const QString& message, TDialogKind kind, TDialogButtons buttons) : QDialog(questionOwner())
    {
        // Above its window when that stays on top, also where the window
        // manager does not keep dialogs over their window.
        if (parentWidget() && parentWidget()->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setWindowTitle(kind == dkCustom ? Application::instance().Title : dialogKindCaption(kind));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* top = new QHBoxLayout;
        // SP_CustomBase serves as "no icon"; dkCustom leaves it in place, and no icon label is
        // made.
        QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
        switch (kind) {
        case dkWarning:
            icon = QStyle::SP_MessageBoxWarning;
            break;
        case dkError:
            icon = QStyle::SP_MessageBoxCritical;
            break;
        case dkInformation:
            icon = QStyle::SP_MessageBoxInformation;
            break;
        case dkConfirmation:
            icon = QStyle::SP_MessageBoxQuestion;
            break;
        case dkCustom:
            break;
        }
        if (icon != QStyle::SP_CustomBase) {
            auto* iconLabel = new QLabel;
            int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
            iconLabel->setAlignment(Qt::AlignTop);
            top->addWidget(iconLabel);
        }
        auto* text = new QLabel(message);
        text->setObjectName(QStringLiteral("message"));
        text->setWordWrap(true);
        // Plain text shows a message holding < or & as it is written, not as markup.
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A message 100 pixels wide asks for 108. From 412 pixels on the minimum stays at 420, so
        // a long message does not force a dialog as wide as its text.
        text->setMinimumWidth(qMin(420, text->fontMetrics().horizontalAdvance(message) + 8));
        top->addWidget(text, 1);

        auto* row = new QHBoxLayout;
        row->addStretch(1);
        const int def = defaultButtonMember(buttons);
        m_cancelMember = cancelButtonMember(buttons);
        for (int n = 0; n < int(kButtons.size()); ++n) {
            if (!(buttons & (1u << n)))
                continue;
            auto* b = new QPushButton(QCoreApplication::translate("MessageDialog", kButtons[n].caption));
            b->setObjectName(QStringLiteral("button%1").arg(n));
            // A focused button is the one Enter presses; the default takes
            // Enter back while no other button has the focus.
            b->setAutoDefault(true);
            if (n == def) {
                b->setDefault(true);
                b->setFocus();
            }
            // done(answer) makes the answer the return value of exec(), which messageDlg() passes
            // on.
            const TModalResult answer = kButtons[n].answer;
            if (answer == mrNone) // Help leaves the dialog open
                connect(b, &QPushButton::clicked, this, [] {});
            else
                connect(b, &QPushButton::clicked, this, [this, answer] { done(answer); });
            // Slots of buttons outside the set stay null, so code that walks the array has to
            // check.
            m_buttons[n] = b;
            row->addWidget(b);
        }
        row->addStretch(1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addSpacing(8);
        layout->addLayout(row);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void showEvent(QShowEvent* e) override
    {
        // Centred by the outer frame on the primary screen at each show, wherever the owner window
        // is.
        QDialog::showEvent(e);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            // The cancel member comes from the set itself, so its slot is filled. The click gives
            // that button's own answer: with only Yes and No, Escape answers mrNo.
            if (m_cancelMember >= 0)
                m_buttons[m_cancelMember]->click();
            return; // no cancel button: Escape does nothing
        }
        // The underlined letter presses its button: alone while a button has
        // the focus, as in the desktop's own message boxes, and with Alt.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        // Shift+Y and a digit on the keypad count as plain, since mods leaves both modifiers out.
        // Ctrl stays in it, so Ctrl+Y presses nothing.
        const bool plain = mods == Qt::NoModifier && qobject_cast<QPushButton*>(focusWidget());
        // The range starts above 0, the value mnemonicKey() gives for a caption without an
        // underlined letter, so such a button never matches.
        if ((plain || mods == Qt::AltModifier) && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_Z) {
            for (QPushButton* b : m_buttons) {
                if (b && b->isEnabled() && mnemonicKey(b->text()) == e->key()) {
                    b->click();
                    return;
                }
            }
        }
        QDialog::keyPressEvent(e);
    }
    // QDialog's own reject() would end with 0, which is mrNone. The answer is mrCancel even when
    // the set has no Cancel button.
    void reject() override { done(mrCancel); } // the close box answers Cancel

private:
    std::array<QPushButton*, 11> m_buttons{};
    int m_cancelMember = -1;
};

class QtDialogs : public Dialogs {
public:
    TModalResult messageDlg(const QString& message, TDialogKind kind, TDialogButtons buttons) override
    {
        MessageDialog dlg(message, kind, buttons);
        const auto answer = TModalResult(dlg.exec());
        giveBackFocus(dlg.parentWidget());
        return answer;
    }

    bool openFile(QWidget* parent, FileDialogRequest& r) override { return run(parent, r, QFileDialog::AcceptOpen); }
    bool saveFile(QWidget* parent, FileDialogRequest& r) override { return run(parent, r, QFileDialog::AcceptSave); }

    bool chooseFont(QWidget* parent, QFont& font) override
    {
        // Works on a copy, so a cancel leaves the caller's font alone; the script picked is
        // dropped.
        FontDialogRequest request{font};
        if (!execFontDialog(parent, request))
            return false;
        font = request.font;
        return true;
    }
    bool fontDialog(QWidget* parent, FontDialogRequest& request) override { return execFontDialog(parent, request); }

    bool printDialog(QWidget* parent, PrintDialogRequest& r) override { return runPrintDialog(parent, r); }

private:
    // The window the dialog came from is active again, so its focused
    // control (the list) takes the keys, whatever the window manager does.
    static void giveBackFocus(QWidget* owner)
    {
        if (owner && owner->isVisible())
            owner->window()->activateWindow();
    }

    static bool run(QWidget* parent, FileDialogRequest& r, QFileDialog::AcceptMode mode)
    {
        QFileDialog dlg(parent, r.title);
        dlg.setAcceptMode(mode);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true); // the program asks itself
        // Only opening with fileMustExist insists on an existing file; otherwise a new name is
        // accepted too.
        dlg.setFileMode(mode == QFileDialog::AcceptOpen && r.fileMustExist ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
        // An empty filter must give an empty list here, not a list with one empty entry, for the
        // check below to skip it.
        const QStringList filters = qtFilterFromPipes(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // filterIndex counts from 1: 2 selects filters[1], while 0 or less falls back to the
            // first entry.
            dlg.selectNameFilter(filters.value(qMax(0, r.filterIndex - 1)));
        }
        if (!r.defaultExt.isEmpty())
            dlg.setDefaultSuffix(r.defaultExt.startsWith(QLatin1Char('.')) ? r.defaultExt.mid(1) : r.defaultExt);
        // initialDir wins over the folder of the proposed name, which counts only when that path
        // is absolute. Just the last part of the path is preselected.
        QFileInfo proposed(r.fileName);
        if (!r.initialDir.isEmpty())
            dlg.setDirectory(r.initialDir);
        else if (proposed.isAbsolute())
            dlg.setDirectory(proposed.absolutePath());
        if (!r.fileName.isEmpty())
            dlg.selectFile(proposed.fileName());
        const bool accepted = dlg.exec() == QDialog::Accepted;
        giveBackFocus(parent);
        if (!accepted || dlg.selectedFiles().isEmpty())
            return false;
        r.fileName = dlg.selectedFiles().constFirst();
        // Compared in Qt's notation, as the list was set. Without a match filterIndex keeps its
        // value.
        if (const qsizetype chosen = filters.indexOf(dlg.selectedNameFilter()); chosen >= 0)
            r.filterIndex = int(chosen) + 1;
        return true;
    }
};

QtDialogs& qtDialogs()
{
    static QtDialogs d;
    return d;
}

Dialogs* g_dialogs = nullptr;

} // namespace

QString dialogKindName(TDialogKind kind)
{
    switch (kind) {
    case dkWarning:
        return QStringLiteral(QT_TRANSLATE_NOOP("MessageDialog", "Warning"));
    case dkError:
        return QStringLiteral(QT_TRANSLATE_NOOP("MessageDialog", "Error"));
    case dkInformation:
        return QStringLiteral(QT_TRANSLATE_NOOP("MessageDialog", "Information"));
    case dkConfirmation:
        return QStringLiteral(QT_TRANSLATE_NOOP("MessageDialog", "Confirm"));
    case dkCustom:
        break;
    }
    return QString();
}

QString dialogKindCaption(TDialogKind kind)
{
    // An empty name, as for dkCustom, is returned as it is; otherwise the English name is the key
    // for the translation.
    const QString name = dialogKindName(kind);
    return name.isEmpty() ? name : QCoreApplication::translate("MessageDialog", name.toLatin1().constData());
}

QString dialogButtonCaption(int member)
{
    return member >= 0 && member < int(kButtons.size())
             ? QCoreApplication::translate("MessageDialog", kButtons[member].caption)
             : QString();
}

TModalResult dialogButtonAnswer(int member)
{
    return member >= 0 && member < int(kButtons.size()) ? kButtons[member].answer : TModalResult(mrNone);
}

// Yes, No and Cancel together give 0 (Yes) for Enter and 3 (Cancel) for Escape; OK alone gives 2
// for both.
int defaultButtonMember(TDialogButtons buttons) { return firstPresent(buttons, {dbOK, dbYes, dbRetry}); }
int cancelButtonMember(TDialogButtons buttons) { return firstPresent(buttons, {dbCancel, dbNo, dbOK}); }

// This and popupMenu() are not overridden by QtDialogs, so they are what the program runs. A
// replacement that leaves them out opens the real dialog or menu.
int Dialogs::showAbout(QDialog& about) { return about.exec(); }

QAction* Dialogs::popupMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

Dialogs& dialogs() { return g_dialogs ? *g_dialogs : static_cast<Dialogs&>(qtDialogs()); }
// Only the pointer is kept: a replacement must live until another call takes it out.
void setDialogs(Dialogs* replacement) { g_dialogs = replacement; }

QString qtFilterFromPipes(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes name and pattern in pairs: "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All
    // (*.*)". A last name without a pattern is dropped, and an empty filter gives an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        // "Text files (*.txt)" already names its patterns.
        if (name.contains(QLatin1Char('(')))
            name = name.left(name.indexOf(QLatin1Char('('))).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString withDefaultExtension(const QString& path, const QString& defaultExt)
{
    // Whatever suffix the name has is kept: with ".tkr", "list" becomes "list.tkr" and "list.txt"
    // stays. An extension given without its dot gets one.
    if (defaultExt.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + (defaultExt.startsWith(QLatin1Char('.')) ? defaultExt : QLatin1Char('.') + defaultExt);
}
