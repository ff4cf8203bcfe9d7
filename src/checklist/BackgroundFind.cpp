#include "checklist/BackgroundFind.h"

#include "checklist/ListItems.h"

#include <QCoreApplication>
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
        if (!m_running)
            m_captions.reset();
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
    m_deferred.stop();
    ++m_run;
}

bool BackgroundFind::current(const Captions& copy) const
{
    return !m_items->Updating() && int(copy.texts.size()) == m_items->Count()
        && copy.generation == m_items->CaptionGeneration() && copy.order == m_order;
}

auto BackgroundFind::captions() -> std::shared_ptr<const Captions>
{
    if (m_captions && current(*m_captions))
        return m_captions;
    m_captions.reset(); // its memory first, before the next copy's
    auto copy = std::make_shared<Captions>();
    const int count = m_items->Count();
    copy->held = m_items->HoldTexts();
    copy->generation = m_items->CaptionGeneration();
    copy->order = m_order;
    copy->texts.resize(std::size_t(count));
    CaptionStore::Text* out = copy->texts.data();
    for (int i = 0; i < count; ++i) {
        if (i + 16 < count)
            __builtin_prefetch(m_items->Item(i + 16));
        out[i] = m_items->Item(i)->StoredText();
    }
    m_captions = std::move(copy);
    return m_captions;
}

void BackgroundFind::launch()
{
    if (!m_running)
        return;
    if (m_items->Updating()) { // the items are not where the views show them: later
        m_deferred.start();
        return;
    }
    const quint64 run = ++m_run;
    const std::shared_ptr<const Captions> copy = captions();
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
