#pragma once
// The list of recently used documents: numbered entries at the end of a
// menu, kept in the current user's registry.
#include <QFontMetrics>
#include <QObject>
#include <QStringList>

class QMenu;
class QAction;

class RecentFileList : public QObject {
    Q_OBJECT
public:
    explicit RecentFileList(QObject* owner = nullptr);
    // Stores the current entries (when AutoSave), newest first, followed by
    // those another instance stored meanwhile, up to Maximum.
    ~RecentFileList() override;

    QMenu* FileMenu = nullptr;
    bool InsertSeparator = true;
    int MaxCaptionWidth = 200; // pixels
    int Maximum = 5;
    bool AddToTop = true;
    bool RemoveOnClick = true;
    bool UseRegistry = true;
    bool AutoSave = true;

    // The key (below the current user's root) and its subkey holding F0..F4.
    // Each assignment reads the list again from the registry.
    QString AutoSaveName() const { return m_autoSaveName; }
    void setAutoSaveName(const QString& name);
    QString AutoSaveKey() const { return m_autoSaveKey; }
    void setAutoSaveKey(const QString& key);

    // Puts `path` at the top; a path already listed (letter case aside) moves there.
    void AddItem(const QString& path);
    void RemoveItem(const QString& path);
    const QStringList& Items() const { return m_items; }
    // The menu entries, newest first.
    QList<QAction*> MenuItems() const { return m_actions; }

signals:
    // A chosen entry (removed from the list first when RemoveOnClick).
    void MRUItemClick(const QString& path);

public:
    // "&1 " and the path, shortened with an ellipsis to `width` pixels.
    static QString entryCaption(int number, const QString& path, const QFontMetrics& metrics, int width);

private:
    QString registryKey() const;
    void load();
    void save();
    void rebuildMenu();
    void chosen(const QString& path);

    QString m_autoSaveName;
    QString m_autoSaveKey;
    QStringList m_items;
    QList<QAction*> m_actions; // the separator first, when there is one
};
