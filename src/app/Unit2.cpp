/*
 * Lays out a fixed-size dialog with the icon, the product and version text and an OK button that
 * closes it; main makes the one instance and points the global at it while the event loop runs.
 */
#include "Unit2.h"

#include "Icons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // Made without a parent: once the rows join the dialog's own layout below, the dialog owns
    // these widgets and deletes them.
    auto* icon = new QLabel;
    icon->setPixmap(appIcon().pixmap(48, 48));
    m_product = new QLabel(QStringLiteral("<b>Tickora</b><br>Version %1").arg(QStringLiteral(TICKORA_VERSION)));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_product, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
