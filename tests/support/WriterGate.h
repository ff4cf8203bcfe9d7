#pragma once
// Holds every write of a document's background save before it begins,
// until open() (or the gate's end, so that a failed check never leaves the
// worker waiting): a test sees the window and the document while the write
// is under way, without waiting for time to pass.
#include "document/ChecklistDocument.h"

#include <atomic>
#include <future>

class WriterGate {
public:
    explicit WriterGate(ChecklistDocument& doc) : m_doc(doc), m_opened(m_open.get_future().share())
    {
        doc.OnWriter = [opened = m_opened] { opened.wait(); };
    }
    ~WriterGate()
    {
        open();
        m_doc.OnWriter = nullptr;
    }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;

    // Lets the writes go, the one held and those after it.
    void open()
    {
        if (!m_isOpen.exchange(true))
            m_open.set_value();
    }

private:
    ChecklistDocument& m_doc;
    std::promise<void> m_open;
    std::shared_future<void> m_opened;
    std::atomic<bool> m_isOpen{false};
};
