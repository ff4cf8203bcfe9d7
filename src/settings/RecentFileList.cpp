#include "settings/RecentFileList.h"

#include "storage/Registry.h"
#include "widgets/Application.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>

namespace {
// The entries are stored as the values F0, F1, …, most recent first.
const QString kValuePrefix = QStringLiteral("F");

// Adds the entries stored under the open key that `items` does not hold yet
// (letter case aside), in their stored order, until it has `maximum`.
void appendStored(Registry& reg, QStringList& items, int maximum)
{
    for (int i = 0; i < maximum && items.size() < maximum; ++i) {
        const QString name = kValuePrefix + QString::number(i);
        if (!reg.ValueExists(name))
            continue;
        const QString path = reg.ReadStringValue(name);
        if (!path.isEmpty() && !items.contains(path, Qt::CaseInsensitive))
            items << path;
    }
}
} // namespace

RecentFileList::RecentFileList(QObject* owner) : QObject(owner) {}

RecentFileList::~RecentFileList()
{
    // An exception that left a destructor would end the program, so a failed save is only
    // reported.
    try {
        save();
    } catch (const Exception& e) {
        Registry::diagnostic(QStringLiteral("Recent files not stored: ") + e.Message());
    } catch (...) {
        Registry::diagnostic(QStringLiteral("Recent files not stored"));
    }
}

// The name "Software\App" and the key "Recent" give "\Software\App\Recent"; a backslash already
// present is not doubled.
QString RecentFileList::registryKey() const
{
    QString key = m_autoSaveName;
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    if (!m_autoSaveKey.isEmpty()) {
        if (!key.endsWith(QLatin1Char('\\')))
            key += QLatin1Char('\\');
        key += m_autoSaveKey;
    }
    return key;
}

void RecentFileList::setAutoSaveName(const QString& name)
{
    m_autoSaveName = name;
    load();
}

void RecentFileList::setAutoSaveKey(const QString& key)
{
    m_autoSaveKey = key;
    load();
}

void RecentFileList::load()
{
    if (!UseRegistry || m_autoSaveName.isEmpty())
        return;
    QStringList items;
    Registry reg;
    if (reg.OpenKey(registryKey(), false)) {
        appendStored(reg, items, Maximum);
        reg.CloseKey();
    }
    m_items = items;
    rebuildMenu();
}

void RecentFileList::save()
{
    if (!UseRegistry || !AutoSave || m_autoSaveName.isEmpty() || m_autoSaveKey.isEmpty())
        return;
    // One read-modify-write of the hive file under its lock: a crash or
    // another instance never sees half a list, and the documents another
    // instance stored since this one read the list stay in it, after ours.
    Registry::Batch([this] {
        Registry reg;
        const QString key = registryKey();
        QStringList items = m_items;
        if (reg.OpenKey(key, false)) {
            appendStored(reg, items, Maximum);
            reg.CloseKey();
        }
        reg.DeleteKey(key);
        if (items.isEmpty())
            return;
        if (!reg.OpenKey(key, true))
            throw ERegistryException(
                QCoreApplication::translate("Registry", "Failed to create key %1").arg(key.mid(1)));
        for (int i = 0; i < items.size(); ++i)
            reg.WriteStringValue(kValuePrefix + QString::number(i), items[i]);
        reg.CloseKey();
    });
}

void RecentFileList::AddItem(const QString& path)
{
    if (path.isEmpty())
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].compare(path, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            break;
        }
    }
    if (AddToTop)
        m_items.prepend(path);
    else
        m_items.append(path);
    // Entries drop off at the end opposite to the insertion, so the path just added is the last to
    // go.
    while (m_items.size() > Maximum)
        m_items.removeAt(AddToTop ? m_items.size() - 1 : 0);
    rebuildMenu();
}

void RecentFileList::RemoveItem(const QString& path)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].compare(path, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            rebuildMenu();
            return;
        }
    }
}

QString RecentFileList::entryCaption(int number, const QString& path, const QFontMetrics& metrics, int width)
{
    // Shortening comes before the doubling, so the width is measured on the text as displayed and
    // no "&&" pair is cut in half. Number 1 and "/a/R&D.txt" give "&1 /a/R&&D.txt" when the path
    // fits; the number is not counted in the width.
    QString shown = metrics.elidedText(path, Qt::ElideMiddle, width);
    shown.replace(QLatin1Char('&'), QLatin1String("&&")); // not an accelerator
    return QStringLiteral("&%1 ").arg(number) + shown;
}

void RecentFileList::rebuildMenu()
{
    // An entry may be rebuilt away while its own triggered signal runs.
    for (QAction* a : std::as_const(m_actions)) {
        if (FileMenu)
            FileMenu->removeAction(a);
        a->deleteLater();
    }
    m_actions.clear();
    if (!FileMenu || m_items.isEmpty())
        return;
    if (InsertSeparator) {
        QAction* sep = FileMenu->addSeparator();
        sep->setObjectName(QStringLiteral("MRUSeparator"));
        m_actions << sep;
    }
    const QFontMetrics metrics(FileMenu->font());
    for (int i = 0; i < m_items.size(); ++i) {
        const QString path = m_items[i];
        QAction* a = FileMenu->addAction(entryCaption(i + 1, path, metrics, MaxCaptionWidth));
        a->setObjectName(QStringLiteral("MRUItem%1").arg(i));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, guarded(this, [this, path](bool) { chosen(path); }));
        m_actions << a;
    }
}

void RecentFileList::chosen(const QString& path)
{
    if (RemoveOnClick)
        RemoveItem(path);
    emit MRUItemClick(path);
}
