#pragma once
// A timer with Enabled and Interval that announces each interval passed
// (the OnTimer event). One-shot use means the handler disables the timer
// first; connect the handler through the guard (widgets/Application.h).
#include <QObject>
#include <QTimer>

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* owner = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void setInterval(int ms);

signals:
    void timeout();

private:
    void restart();
    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};
