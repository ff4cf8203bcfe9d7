#pragma once
// VersionLabel: a label that shows one value of the program's version
// information, read from the executable on disk, optionally behind a caption.
#include <QLabel>
#include <QString>

enum TVersionResources {
    vrCompanyName = 0,
    vrFileDescription = 1,
    vrFileVersion = 2,
    vrInternalName = 3,
    vrLegalCopyright = 4,
    vrOriginalFilename = 5,
    vrProductName = 6,
    vrProductVersion = 7,
    vrComments = 8,
};

// The string-table key and the caption of a standard value.
QString versionResourceKey(TVersionResources resource);
QString versionResourceCaption(TVersionResources resource);

class VersionLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int VersionResource READ VersionResource WRITE setVersionResource)
    Q_PROPERTY(QString VersionResourceKey READ VersionResourceKey WRITE setVersionResourceKey)
    Q_PROPERTY(QString InfoPrefix READ InfoPrefix WRITE setInfoPrefix)
    Q_PROPERTY(bool ShowInfoPrefix READ ShowInfoPrefix WRITE setShowInfoPrefix)
    Q_PROPERTY(QString LangCharset READ LangCharset WRITE setLangCharset)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

public:
    explicit VersionLabel(QWidget* owner = nullptr);

    TVersionResources VersionResource() const { return FVersionResource; }
    // Also sets the key and then the caption of the standard value.
    void setVersionResource(int value);
    QString VersionResourceKey() const { return FVersionResourceKey; }
    // A new key becomes the caption as well.
    void setVersionResourceKey(const QString& value);
    QString InfoPrefix() const { return FInfoPrefix; }
    void setInfoPrefix(const QString& value);
    bool ShowInfoPrefix() const { return FShowInfoPrefix; }
    void setShowInfoPrefix(bool value);
    // A plain field: the text follows at the next refresh.
    QString LangCharset() const { return FLangCharset; }
    void setLangCharset(const QString& value) { FLangCharset = value; }
    bool WordWrap() const { return wordWrap(); }
    void setWordWrap(bool value) { QLabel::setWordWrap(value); }
    bool AutoSize() const { return FAutoSize; }
    void setAutoSize(bool value);

    // The text for the program's own executable.
    QString GetInfo() const;
    // The text for any file (empty: the executable) and language block.
    // Never fails: stand-in texts take the value's place.
    QString GetInfoGeneral(const QString& fileName, const QString& langCharset) const;

protected:
    void changeEvent(QEvent* e) override;

private:
    // The text is always the lookup's, never set from outside.
    using QLabel::setText;
    void refresh();
    void adjustBounds();

    TVersionResources FVersionResource = vrCompanyName;
    QString FVersionResourceKey;
    QString FInfoPrefix;
    bool FShowInfoPrefix = false;
    QString FLangCharset;
    bool FAutoSize = false;
};
