#include "checklist/BackgroundFind.h"

#include "checklist/ListItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

namespace {
QMutex hookLock;
std::function<void()>& workerHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

struct BackgroundFind::Captions {
    std::vector<CaptionStore::Text> texts;
    CaptionStore::Hold held; // keeps `texts` valid whatever the list does
    quint64 generation = 0;
    quint64 order = 0;
};

void BackgroundFind::setWorkerHook(std::function<void()> hook)
{
    const QMutexLocker lock(&hookLock);
    workerHook() = std::move(hook);
}

BackgroundFind::BackgroundFind(ListItems* items, QObject* parent) : QObject(parent), m_items(items)
{
    // Whatever the list tells its views may have moved items: a copy taken
    // before it no longer shows the list's order.
    const auto moved = [this] { ++m_order; };
    connect(items, &QAbstractItemModel::dataChanged, this, moved);
    connect(items, &QAbstractItemModel::rowsInserted, this, moved);
    connect(items, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(items, &QAbstractItemModel::rowsMoved, this, moved);
    connect(items, &QAbstractItemModel::layoutChanged, this, moved);
    connect(items, &QAbstractItemModel::modelReset, this, moved);
    m_release.setSingleShot(true);
    m_release.setInterval(10'000);
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (!m_running) {
            m_captions.reset();
            m_copy.reset();
        }
    });
    m_deferred.setSingleShot(true);
    m_deferred.setInterval(0);
    connect(&m_deferred, &QTimer::timeout, this, [this] { launch(); });
}

void BackgroundFind::start(const CaptionMatcher& matcher, int from, bool forward, bool count)
{
    m_matcher = matcher;
    m_from = from;
    m_forward = forward;
    m_counting = count;
    m_hit = {};
    m_count = {};
    m_running = true;
    launch();
}

void BackgroundFind::cancel()
{
    m_running = false;
    m_release.start(); // a copy begun is let go in a while, unless a search goes on with it
    m_deferred.stop();
    ++m_run;
}

bool BackgroundFind::current(const Captions& copy) const
{
    return !m_items->Updating() && int(copy.texts.size()) == m_items->Count()
        && copy.generation == m_items->CaptionGeneration() && copy.order == m_order;
}

bool BackgroundFind::copyCaptions()
{
    if (m_captions && current(*m_captions))
        return true;
    if (!m_copy || !current(*m_copy)) {
        m_captions.reset(); // its memory first, before the next copy's
        m_copy = std::make_shared<Captions>();
        m_copy->held = m_items->HoldTexts();
        m_copy->generation = m_items->CaptionGeneration();
        m_copy->order = m_order;
        m_copy->texts.resize(std::size_t(m_items->Count()));
        m_copied = 0;
    }
    // A slice at a time: ten million items take longer than a frame. The
    // list stays as it was between slices, or the copy starts over.
    constexpr int kStep = 16384;
    constexpr qint64 kSliceNs = 4'000'000;
    QElapsedTimer clock;
    clock.start();
    const int count = int(m_copy->texts.size());
    CaptionStore::Text* out = m_copy->texts.data();
    while (m_copied < count && clock.nsecsElapsed() < kSliceNs) {
        const int end = std::min(count, m_copied + kStep);
        for (int i = m_copied; i < end; ++i) {
            if (i + 16 < count)
                __builtin_prefetch(m_items->Item(i + 16));
            out[i] = m_items->Item(i)->StoredText();
        }
        m_copied = end;
    }
    if (m_copied < count)
        return false;
    m_captions = std::move(m_copy);
    return true;
}

void BackgroundFind::launch()
{
    if (!m_running)
        return;
    if (m_items->Updating()) { // the items are not where the views show them: later
        m_deferred.start();
        return;
    }
    if (!copyCaptions()) {
        m_deferred.start(); // the rest of the copy on the next turn of the event loop
        return;
    }
    const quint64 run = ++m_run;
    const std::shared_ptr<const Captions> copy = m_captions;
    m_release.start();
    const QPointer<BackgroundFind> self(this);
    QThreadPool::globalInstance()->start([self, run, copy, matcher = m_matcher, from = m_from, forward = m_forward,
                                          counting = m_counting] {
        {
            std::function<void()> hook;
            {
                const QMutexLocker lock(&hookLock);
                hook = workerHook();
            }
            if (hook)
                hook();
        }
        const std::vector<CaptionStore::Text>& texts = copy->texts;
        const auto textAt = [&](int i) { return texts[std::size_t(i)].view(); };
        const auto ahead = [&](int i, int end) {
            if (i + 8 < end)
                __builtin_prefetch(texts[std::size_t(i + 8)].data);
        };
        const int count = int(texts.size());
        const FindHit hit = findItemIn(count, textAt, matcher, from, forward, ahead);
        const MatchCount matches = counting && hit.index >= 0 ? countMatchesIn(count, textAt, matcher, hit.index, ahead)
                                                              : MatchCount{};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, hit, matches, copy] {
                if (self)
                    self->take(run, hit, matches, copy);
            },
            Qt::QueuedConnection);
    });
}

void BackgroundFind::take(quint64 run, FindHit hit, MatchCount count, const std::shared_ptr<const Captions>& copy)
{
    if (!m_running || run != m_run)
        return; // a later search replaced this one
    if (!current(*copy)) {
        launch(); // the list changed meanwhile: search it as it is now
        return;
    }
    m_running = false;
    m_hit = hit;
    m_count = count;
    emit finished();
}
