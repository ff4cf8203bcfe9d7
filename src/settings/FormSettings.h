#pragma once
// FormSettings keeps the state of a form's controls, and the form's
// placement, in the current user's registry under
// "Software\Quarvel Works\<Product>", one subkey per container:
//
//   Form1                      values of Form1's direct children, "_Top", "_Left", "_Height", "_Width"
//   Form1.Dock971.Toolbar971   values of the controls inside Toolbar971
//
// How Qt widgets map onto the stored control kinds:
//  - a form is a top-level QWidget whose dynamic property "tkForm" is true
//    (markAsForm); Name is objectName, Tag is the dynamic property "Tag" (int);
//  - the children of a widget are its direct QWidget children in children()
//    order, except separate windows and the widgets Qt makes inside its own
//    (objectName "qt_..."), which are passed over with everything inside
//    them; the pages of a QTabWidget and the content of a QScrollArea count
//    as their direct children;
//  - the placement is the form's outer rectangle, the window manager's frame
//    included (WindowFrame.h): "_Top" and "_Left" are the frame's top-left,
//    "_Height" and "_Width" the size with the frame. A form not framed yet
//    when it is loaded is placed again once it is;
//  - values are restored through each widget's ordinary setter, so the widget
//    signals the change as for any change made in code. A QCheckBox is
//    restored with setCheckState: it emits stateChanged whenever its state
//    changes, and toggled whenever it goes from clear to set or back.
//
// Kinds: QLineEdit and QSpinBox (text), FilePicker (Text), QCheckBox,
// QRadioButton, RadioGroup (ItemIndex), QSlider (value), QComboBox and
// QListWidget but not FolderListBox (text of the selected item),
// QTabWidget (Name of the current page), StorageString (TheString),
// QTreeWidget with a visible header (column widths), QTableWidget (column
// widths and cells).
#include <QGroupBox>
#include <QListWidget>
#include <QObject>
#include <QStringList>
#include <QWidget>

class Registry;

// Marks a top-level widget as a form: the settings store accepts it as owner
// and writes its placement.
void markAsForm(QWidget* widget);
bool isForm(const QObject* object);

class FormSettings : public QObject {
    Q_OBJECT
public:
    // The owner must be a form, else EInvalidCast ("Invalid class typecast").
    explicit FormSettings(QObject* owner);

    // When true, the form's Top, Left, Height and Width are kept too.
    bool IncludeMetrics = true;
    // Name of the product key; starts as the executable's path with the
    // extension ".SizePos", normally replaced by the form's setup.
    QString Product;

    // Path of the product key as the last save or load opened it, relative
    // to HKEY_CURRENT_USER, no leading "\"; empty before the first of them.
    const QString& RegistryPath() const { return m_registryPath; }
    QWidget* OwnerForm() const { return m_ownerForm; }

    void SaveSettings();
    void LoadSettings();

    // The section of a container: its Name and its parents' Names, the form's first, joined by ".".
    static QString FormPath(const QWidget* control);

private:
    QString productKey() const;
    void SaveControls(QWidget* container);
    void LoadControls(QWidget* container);
    void saveValue(Registry& reg, const QString& section, QWidget* control);
    void loadValue(Registry& reg, const QString& section, QWidget* control);

    QWidget* m_ownerForm;
    QString m_registryPath;
};

// A control that only carries a string for the settings store. Invisible.
class StorageString : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString TheString READ TheString WRITE setTheString)
public:
    explicit StorageString(QWidget* parent = nullptr);
    const QString& TheString() const { return m_string; }
    void setTheString(const QString& value) { m_string = value; }

private:
    QString m_string;
};

// A group of radio buttons with one selected index (-1: none).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    QStringList Items() const;
    void setItems(const QStringList& items);
    int ItemIndex() const;
    // Limited to -1 .. item count - 1.
    void setItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    QList<class QRadioButton*> m_buttons;
};

// A list of the folders inside a folder. The settings store keeps nothing for it.
class FolderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);
    const QString& Directory() const { return m_directory; }
    void setDirectory(const QString& path);

private:
    QString m_directory;
};
