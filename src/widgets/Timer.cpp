/*
 * Runs a QTimer while enabled with an interval above zero and passes on its timeouts; each
 * setInterval() call begins the wait anew.
 */
#include "widgets/Timer.h"

Timer::Timer(QObject* owner) : QObject(owner) { connect(&m_timer, &QTimer::timeout, this, &Timer::timeout); }

void Timer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::setInterval(int ms)
{
    m_interval = ms;
    restart();
}

void Timer::restart()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
