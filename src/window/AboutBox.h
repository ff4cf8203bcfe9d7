#pragma once
// The About dialog: the program's icon, its file version and the maker's
// copyright notice. Lives for the whole run, shown modally by About.
#include "controls/VersionLabel.h"
#include "diagnostics/LoggedButton.h"

#include <QDialog>
#include <QLabel>

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // ---- controls, in the order the dialog creates them
    QLabel* Image1;
    VersionLabel* VersionLabel1;
    QLabel* Label1;
    LoggedButton* btnOk;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    // Shows the dialog modally through the dialogs seam; gives its modal result.
    int ShowModal();

    // Places the dialog over the main window, every time it is shown.
    void FormShow();

    // The dialog's outer top-left for the main window's outer frame and the
    // dialog's outer size. Halves truncate toward zero, so a dialog wider than
    // the main window by an odd number of pixels sits one pixel nearer its
    // left edge than half the difference. The result is not kept on a screen.
    static QPoint positionOver(const QRect& mainFrame, const QSize& dialogFrame);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

extern AboutBox* frmAbout;
