#include "window/AboutBox.h"

#include "VersionTexts.h"
#include "desktop/WindowFrame.h"
#include "widgets/Application.h"
#include "widgets/MessageDialog.h"
#include "window/MainWindow.h"

#include <QKeyEvent>
#include <QPixmap>

AboutBox* frmAbout = nullptr;

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // A fixed dialog without system menu, minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("About"));
    // Designed at 120 pixels per inch; scaled to the screen's like the main window.
    const double scale = logicalDpiX() / 120.0;
    auto at = [scale](int v) { return int(v * scale); };
    setFixedSize(at(392), at(88));
    // MS Sans Serif, 13 pixels high; Linux has no such font, so its
    // metric-compatible neighbour stands in.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(qMax(1, qRound(13 * scale)));
    setFont(font);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(at(16), at(16), at(40), at(40));
    // Sized to its picture: the program's icon at 32 x 32.
    const QPixmap picture(QStringLiteral(":/icons/tickora-32.png"));
    Image1->setPixmap(picture);
    Image1->resize(picture.size());

    VersionLabel1 = new VersionLabel(this);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    VersionLabel1->setGeometry(at(108), at(18), at(118), at(16));
    VersionLabel1->setVersionResource(vrFileVersion);
    VersionLabel1->setVersionResourceKey(QStringLiteral("FileVersion"));
    VersionLabel1->setInfoPrefix(QStringLiteral("V"));
    VersionLabel1->setShowInfoPrefix(true);
    VersionLabel1->setLangCharset(QStringLiteral("080904E4"));
    VersionLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label1 = new QLabel(QString::fromUtf8(TICKORA_LEGAL_COPYRIGHT), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(at(104), at(42), at(168), at(16));
    Label1->resize(Label1->sizeHint()); // sized to its text

    btnOk = new LoggedButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(at(304), at(12), at(75), at(25));
    btnOk->setText(tr("&Ok"));
    btnOk->setDefault(true);
    btnOk->setCancel(true);
    btnOk->setModalResult(mrOk);
    btnOk->setFocus();
}

int AboutBox::ShowModal() { return dialogs().showAbout(*this); }

void AboutBox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    runGuarded(this, [this] { FormShow(); });
}

void AboutBox::FormShow()
{
    // Outer sizes: the dialog's frame is known only once the window manager
    // has framed it, so it is centred again then.
    placeWhenFramed(this, [this] {
        if (Form1)
            moveOuter(this, positionOver(outerGeometry(Form1), outerGeometry(this).size()));
    });
}

QPoint AboutBox::positionOver(const QRect& mainFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the rule asks.
    return {mainFrame.left() + (mainFrame.width() - dialogFrame.width()) / 2,
            mainFrame.top() + (mainFrame.height() - dialogFrame.height()) / 2};
}

void AboutBox::keyPressEvent(QKeyEvent* e)
{
    // Escape presses the cancel button, which closes with its own result.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && btnOk->Cancel()) {
        btnOk->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
