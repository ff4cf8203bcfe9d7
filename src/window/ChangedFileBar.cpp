#include "window/ChangedFileBar.h"

#include <QHBoxLayout>

const QString ChangedFileBar::ChangedText = QStringLiteral("The file was changed by another program.");
const QString ChangedFileBar::GoneText = QStringLiteral("The file was deleted or moved by another program.");

ChangedFileBar::ChangedFileBar(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    auto button = [this](const QString& text) {
        auto* b = new QPushButton(text, this);
        // Reached with Tab or its letter; a click leaves the keyboard in the list.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    btnReload = button(QStringLiteral("&Reload"));
    btnKeepMine = button(QStringLiteral("&Keep mine"));
    btnSave = button(QStringLiteral("&Save"));
    btnSaveAs = button(QStringLiteral("Save &as\u2026"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_label, 1);
    for (QPushButton* b : {btnReload, btnKeepMine, btnSave, btnSaveAs})
        layout->addWidget(b);
    // The colours of a tool tip, which every theme makes stand out from the
    // window and readable, dark themes included.
    setBackgroundRole(QPalette::ToolTipBase);
    m_label->setForegroundRole(QPalette::ToolTipText);
    hide();
}

void ChangedFileBar::showFor(Kind kind)
{
    m_kind = kind;
    const bool changed = kind == Kind::Changed;
    m_label->setText(changed ? ChangedText : GoneText);
    setAccessibleName(m_label->text());
    btnReload->setVisible(changed);
    btnKeepMine->setVisible(changed);
    btnSave->setVisible(!changed);
    show();
}
