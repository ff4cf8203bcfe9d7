#pragma once
// Holds the searches made on a worker (BackgroundFind) at their start, so
// that a test changes the list while one reads its copy.
#include "checklist/BackgroundFind.h"

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds every worker at its start until opened, and counts them.
class FindGate {
public:
    FindGate()
    {
        BackgroundFind::setWorkerHook([this] {
            std::unique_lock lock(m_lock);
            ++m_arrived;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        });
    }
    ~FindGate()
    {
        open();
        QThreadPool::globalInstance()->waitForDone();
        BackgroundFind::setWorkerHook({});
    }
    void open()
    {
        const std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits for the n-th worker to be held (or to pass, once open).
    bool arrived(int n)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_arrived >= n; });
    }
    int count()
    {
        const std::lock_guard lock(m_lock);
        return m_arrived;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};
