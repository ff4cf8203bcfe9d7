#pragma once
// Counts the events of one type that an object receives, installed as its
// event filter.
#include <QEvent>
#include <QObject>

class EventCounter : public QObject {
public:
    // With programOnly, events the window system reports (spontaneous ones)
    // are not counted: only those the program itself causes.
    explicit EventCounter(QEvent::Type type, bool programOnly = false) : m_type(type), m_programOnly(programOnly) {}

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_type && !(m_programOnly && e->spontaneous()))
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_programOnly;
};
