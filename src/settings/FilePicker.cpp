#include "settings/FilePicker.h"

#include "widgets/Application.h"
#include "widgets/MessageDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FilePicker::FilePicker(QWidget* parent)
    : QFrame(parent), m_button(new QPushButton(this)), m_edit(new QLineEdit(this)), m_label(new QLabel(this))
{
    setFrameShape(QFrame::NoFrame);

    // Placed by hand, as the panel was designed; Loaded() fits the widths.
    m_edit->resize(m_edit->sizeHint());
    m_edit->move(12, 36);
    const int side = m_edit->height();
    m_button->setGeometry(m_edit->x() + width(), m_edit->y(), side, side);
    m_label->resize(m_label->sizeHint());
    m_label->move(m_edit->x(), m_edit->y() - m_label->height() - 3);

    connect(m_button, &QPushButton::clicked, this, guarded(this, [this] { BrowseClick(); }));
}

FilePicker::~FilePicker()
{
    // The button and the edit box go first, then the panel with the label.
    delete m_button;
    delete m_edit;
}

QString FilePicker::Caption() const { return m_label->text(); }

void FilePicker::setCaption(const QString& caption)
{
    // The label sizes itself to its text and keeps its bottom 3 pixels above the edit box.
    m_label->setText(caption);
    m_label->resize(m_label->sizeHint());
    m_label->move(m_edit->x(), m_edit->y() - m_label->height() - 3);
}

QString FilePicker::Text() const { return m_edit->text(); }

void FilePicker::setText(const QString& text) { m_edit->setText(text); }

void FilePicker::setButtonIcon(const QPixmap& icon)
{
    m_buttonIcon = icon;
    m_button->setIcon(QIcon(icon));
}

void FilePicker::Loaded()
{
    m_edit->resize(width() - m_button->width() - 17, m_edit->height());
    m_button->move(m_edit->x() + m_edit->width() + 6, m_edit->y());
}

void FilePicker::BrowseClick()
{
    FileDialogRequest request;
    request.fileName = m_edit->text();
    request.filter = m_filter;
    if (dialogs().openFile(this, request))
        m_edit->setText(request.fileName);
}
