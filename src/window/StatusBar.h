#pragma once
#include <QLabel>
#include <QStatusBar>

// The two-panel status bar.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    QString PanelText(int panel) const { return m_panels[panel]->text(); }
    void setPanelText(int panel, const QString& text) { m_panels[panel]->setText(text); }
    int PanelWidth(int panel) const { return m_panels[panel]->width(); }
    void setPanelWidth(int panel, int width);

private:
    QLabel* m_panels[2];
};
