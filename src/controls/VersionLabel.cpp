/*
 * Looks up one string in an executable's version information and shows it as the label's text,
 * behind a caption when that is switched on. A new resource number sets key and caption, a new key
 * passes itself on as the caption, and a changed caption or caption switch ends in refresh(),
 * which runs the lookup again, sets the text and fits the size. The program's own version data is
 * read once and shared by all labels.
 */
#include "controls/VersionLabel.h"

#include "core/VersionInfo.h"
#include "widgets/Application.h"
#include "widgets/Designing.h"

#include <QCoreApplication>
#include <QEvent>
#include <iterator>
#include <optional>

namespace {

struct Standard {
    const char* key;
    const char* caption;
};

// Indexed by the numeric value of TVersionResources, so the rows must keep the order of the enum:
// vrProductVersion is 7 and finds the eighth row.
constexpr Standard kStandard[] = {
    {"CompanyName", "Company Name:"},
    {"FileDescription", "File Description:"},
    {"FileVersion", "File Version:"},
    {"InternalName", "Internal Name:"},
    {"LegalCopyright", "Legal Copyright:"},
    {"OriginalFilename", "Original Filename:"},
    {"ProductName", "Product Name:"},
    {"ProductVersion", "Product Version:"},
    {"Comments", "Comments:"},
};

// The version information of `fileName`. The running program's own is read
// from its file once: the label reads it again for every property set, and
// the About box sets several while the main window is being made.
bool versionInfo(const QString& fileName, QByteArray& info)
{
    if (fileName != Application::instance().ExeName())
        return readFileVersionInfo(fileName, info);
    // Runs on the first call only and keeps a failure too: if that read fails, later calls for
    // this file return false without trying again.
    static const std::optional<QByteArray> own = [&]() -> std::optional<QByteArray> {
        QByteArray read;
        if (!readFileVersionInfo(fileName, read))
            return std::nullopt;
        return read;
    }();
    if (!own)
        return false;
    info = *own;
    return true;
}

const Standard& standard(TVersionResources r)
{
    // A number outside the table picks the file version row: 9 and -1 both give index 2.
    const int i = int(r);
    return kStandard[i >= 0 && i < int(std::size(kStandard)) ? i : int(vrFileVersion)];
}

} // namespace

QString versionResourceKey(TVersionResources resource) { return QString::fromLatin1(standard(resource).key); }
QString versionResourceCaption(TVersionResources resource) { return QString::fromLatin1(standard(resource).caption); }

VersionLabel::VersionLabel(QWidget* owner) : QLabel(owner)
{
    QLabel::setWordWrap(false);
    setAutoSize(true);
    setShowInfoPrefix(true);
    // Storing the language block does not refresh the text, so it comes before setVersionResource,
    // whose setters run the lookup that uses it.
    setLangCharset(QStringLiteral("080904E4"));
    setVersionResource(vrFileVersion);
}

void VersionLabel::setVersionResource(int value)
{
    // Out-of-range numbers from a stored description read as the file version.
    FVersionResource = value >= vrCompanyName && value <= vrComments ? TVersionResources(value) : vrFileVersion;
    setVersionResourceKey(versionResourceKey(FVersionResource));
    // Has to follow the key, whose setter puts a new key in as the caption: for 7 that is first
    // "ProductVersion", then "Product Version:".
    setInfoPrefix(versionResourceCaption(FVersionResource));
}

void VersionLabel::setVersionResourceKey(const QString& value)
{
    // An unchanged key stops here, so a caption set separately is kept.
    if (value == FVersionResourceKey)
        return;
    FVersionResourceKey = value;
    setInfoPrefix(value);
}

void VersionLabel::setInfoPrefix(const QString& value)
{
    if (value == FInfoPrefix)
        return;
    FInfoPrefix = value;
    refresh();
}

void VersionLabel::setShowInfoPrefix(bool value)
{
    if (value == FShowInfoPrefix)
        return;
    FShowInfoPrefix = value;
    refresh();
}

void VersionLabel::setAutoSize(bool value)
{
    FAutoSize = value;
    adjustBounds();
}

void VersionLabel::refresh()
{
    // The text goes in first because sizeHint() measures it.
    QLabel::setText(GetInfo());
    adjustBounds();
}

void VersionLabel::adjustBounds()
{
    // The label takes the size of its text; its left edge stays.
    if (FAutoSize)
        resize(sizeHint());
}

void VersionLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        adjustBounds();
}

QString VersionLabel::GetInfo() const { return GetInfoGeneral(Application::instance().ExeName(), FLangCharset); }

QString VersionLabel::GetInfoGeneral(const QString& fileName, const QString& langCharset) const
{
    QString value;
    if (isDesigning(this)) {
        value = QCoreApplication::translate("VersionLabel", "< No design info >");
    } else {
        const QString file = fileName.isEmpty() ? Application::instance().ExeName() : fileName;
        QByteArray info;
        if (!versionInfo(file, info)) {
            value = QCoreApplication::translate("VersionLabel", "< No Data Available >");
        } else {
            // The value is cut to the reported length and then at its first null character: "1.2"
            // and a null with length 4 give "1.2". A length of 0 or 1 counts as no value.
            QString found;
            int length = 0;
            if (!queryVersionValue(info,
                                   QStringLiteral("\\\\StringFileInfo\\\\") + langCharset + QStringLiteral("\\\\")
                                       + FVersionResourceKey,
                                   found, length))
                value = QCoreApplication::translate("VersionLabel", "Error retrieving version info");
            else if (length < 2)
                value = QCoreApplication::translate("VersionLabel", "No Version Info");
            else
                value = found.left(length).section(QChar(0), 0, 0);
        }
    }
    return FShowInfoPrefix ? FInfoPrefix + QLatin1Char(' ') + value : value;
}
