#pragma once
// The About dialog: lives for the whole run, shown modally by About.
#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    int ShowModal() { return exec(); }

private:
    QLabel* m_product;
};

extern TfrmAbout* frmAbout;
