/*
 * Builds two framed panels at the left and a hidden note at the right, which each call for a note
 * fills and a timer hides again.
 */
#include "window/StatusBar.h"

#include <QCoreApplication>

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setContentsMargins(3, 0, 3, 0);
    }
    m_panels[0]->setAccessibleDescription(QCoreApplication::translate("StatusBar", "Document state"));
    m_panels[1]->setAccessibleDescription(QCoreApplication::translate("StatusBar", "Checked items"));
    addWidget(m_panels[0]);
    addWidget(m_panels[1], 1); // the last panel reaches the right edge
    setPanelWidth(0, 50);
    m_note = new NoticeLabel(this);
    m_note->setObjectName(QStringLiteral("Note"));
    addPermanentWidget(m_note);
    m_note->hide();
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    connect(m_noteTimer, &QTimer::timeout, m_note, &QWidget::hide);
}

void StatusBar::showNote(const QString& text, int ms, const QString& detail)
{
    // Set even when empty, so the detail of an earlier note does not linger.
    m_note->setToolTip(detail);
    m_note->setAccessibleDescription(detail);
    m_note->announce(text);
    // Starting a running timer begins its wait anew, so a second note is not cut short by the
    // first one's timeout.
    m_noteTimer->start(ms);
}

// `panel` is 0 or 1; the width then holds whatever the text's length.
void StatusBar::setPanelWidth(int panel, int width) { m_panels[panel]->setFixedWidth(width); }
