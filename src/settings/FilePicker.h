#pragma once
// FilePicker: a panel with a caption, an edit box holding a file name and a
// browse button that picks the file with the open dialog. The settings store
// keeps its Text.
#include <QFrame>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class FilePicker : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
public:
    explicit FilePicker(QWidget* parent = nullptr);
    ~FilePicker() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    QString Text() const;
    void setText(const QString& text);
    // Open-dialog filter in the "Name|*.ext|Other|*.*" notation.
    const QString& Filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    // The glyph last given to the browse button (null until one is given).
    const QPixmap& ButtonIcon() const { return m_buttonIcon; }
    void setButtonIcon(const QPixmap& icon);

    // Called once the stored properties are set: fits the edit box and the
    // button to the panel's width.
    void Loaded();
    // The browse button's click: the open dialog, starting from the edit box's text.
    void BrowseClick();

    QLineEdit* editBox() const { return m_edit; }
    QPushButton* browseButton() const { return m_button; }
    QLabel* captionLabel() const { return m_label; }

private:
    QPixmap m_buttonIcon;
    QPushButton* m_button;
    QLineEdit* m_edit;
    QLabel* m_label;
    QString m_filter;
};
