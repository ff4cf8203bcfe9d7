#pragma once
// A timer with Enabled, Interval and OnTimer. Its handler runs guarded;
// one-shot use means the handler disables the timer first.
#include <QObject>
#include <QTimer>
#include <functional>

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* owner = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void setInterval(int ms);

    std::function<void()> OnTimer;

private:
    void restart();
    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};
