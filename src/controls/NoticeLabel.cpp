#include "controls/NoticeLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// What a reader is told of the label: a notification named by its text.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* noticeFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("NoticeLabel") && object && object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

NoticeLabel::NoticeLabel(QWidget* parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeFactory);
        return true;
    }();
    (void)installed;
    setTextFormat(Qt::PlainText);
    hide();
}

void NoticeLabel::announce(const QString& text)
{
    // Shown on a visible window, the label is announced as it appears; shown
    // already, it is told to have appeared again.
    const bool wasShown = isVisible();
    setText(text);
    setVisible(!text.isEmpty());
    if (wasShown && !text.isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
}
