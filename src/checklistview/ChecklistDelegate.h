#pragma once
// Draws an item of the checklist view: its check box, its caption and the
// focus mark; opens the line editor for a rename.
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <memory>
#include <unordered_map>
#include <vector>

class ChecklistView;
class QTextLayout;

class ChecklistDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChecklistDelegate(ChecklistView* view);
    ~ChecklistDelegate() override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect labelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize m_itemSize;

    // The most of a caption shown: wider than any screen. Beyond it the
    // text and its shaping would cost memory for what no one can see (a
    // caption of a million characters took hundreds of megabytes).
    static constexpr qsizetype kShownChars = 2000;
    // The caption as shown: itself, or its first kShownChars and "…".
    static QString shownCaption(QString caption);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // The item as the style draws it: background, box, caption and the
    // style's focus mark. The caption is shaped once and kept, not shaped
    // again on every paint as the style does.
    virtual void drawItem(QPainter* painter, const QStyleOptionViewItem& item) const;

private:
    // A caption laid out as the style lays it out, where it is drawn in an
    // item's rectangle, and what that depends on besides the caption.
    struct Caption {
        QFont font;
        QSize itemSize;
        QStyleOptionViewItem::ViewItemFeatures features;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        bool decorationSelected = false;
        const QStyle* style = nullptr;
        std::unique_ptr<QTextLayout> layout; // null: the style draws this caption itself
        QRect textRect, focusRect;           // from the item's top left
        QPointF position;                    // from the item's top left
    };
    const Caption& caption(const QStyleOptionViewItem& item, const QStyle* style) const;
    // An item without its caption and focus mark (its background and box)
    // as the style draws it, drawn once for each look and then copied: the
    // style's box costs more than the rest of the item.
    struct Bare {
        const QStyle* style = nullptr;
        QSize size;
        int scale = 1;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        Qt::CheckState checkState = Qt::Unchecked;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QRgb background = 0;
        QPalette palette;
        QFont font;
        QPixmap picture;
    };
    void drawBare(QPainter* painter, const QStyleOptionViewItem& bare, QStyle* style) const;
    QRect elementRect(QStyle::SubElement element, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    ChecklistView* m_view;
    mutable std::unordered_map<QString, Caption> m_captions;
    mutable std::vector<Bare> m_bare;
};
