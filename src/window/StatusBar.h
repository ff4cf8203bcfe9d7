#pragma once
#include "controls/NoticeLabel.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

// The two-panel status bar.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    QString PanelText(int panel) const { return m_panels[panel]->text(); }
    void setPanelText(int panel, const QString& text) { m_panels[panel]->setText(text); }
    int PanelWidth(int panel) const { return m_panels[panel]->width(); }
    void setPanelWidth(int panel, int width);
    // A note at the right for `ms` milliseconds; the panels stay as they are.
    // `detail`, if any, is its tool tip (what would not fit beside the panels).
    void showNote(const QString& text, int ms, const QString& detail = {});
    QString Note() const { return m_note->isHidden() ? QString() : m_note->text(); }

private:
    QLabel* m_panels[2];
    NoticeLabel* m_note; // announced to a screen reader as it appears
    QTimer* m_noteTimer;
};
