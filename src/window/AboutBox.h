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

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

extern AboutBox* frmAbout;
