/*
 * Names recovery files after a document's key and the writing instance, reads keys back, words the
 * question put to the user, and decides which files to offer and when to write. A document's path
 * becomes a key, the key's hash a name prefix, and prefix plus instance a base name. Apart from
 * reading a key file, the functions work on what they are passed; the schedule's only changing
 * state is the time of its first unwritten change.
 */
#include "document/Recovery.h"

#include "core/UserFolders.h"
#include "storage/ReadableFile.h"
#include "storage/TextBytes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>

QString recoveryFolder() { return userFolder(UserFolder::State) + u'/' + productName() + QStringLiteral("/recovery"); }

QString recoveryDocumentKey(const QString& documentPath, bool untitled)
{
    // Untitled documents all share the empty key and so one name prefix; only the instance part
    // tells their files apart.
    if (untitled || documentPath.isEmpty())
        return {};
    return QFileInfo(documentPath).absoluteFilePath();
}

QString recoveryNamePrefix(const QString& key)
{
    // Sixteen hex digits tell documents apart; the path beside the file settles the rest.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(hash.left(16)) + u'-';
}

QString recoveryBaseName(const QString& key, const QString& instance) { return recoveryNamePrefix(key) + instance; }

QString recoveryInstance(const QString& baseName)
{
    // The hex digits hold no dash, so the first one must stand at 16. Later dashes belong to the
    // instance: "0123456789abcdef-4711-00c0ffee" gives "4711-00c0ffee".
    const qsizetype dash = baseName.indexOf(u'-');
    if (dash != 16)
        return {};
    return baseName.mid(dash + 1);
}

namespace {
// A path of the longest a system allows (4096 bytes), with room to spare.
constexpr qsizetype kMaxKeyBytes = 64 * 1024;
} // namespace

std::optional<QString> recoveryKeyFromBytes(const QByteArray& bytes)
{
    if (bytes.size() > kMaxKeyBytes || bytes.contains('\0') || !isValidUtf8(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<QString> readRecoveryKey(const QString& path)
{
    ReadableFile file;
    if (!file.open(path, kMaxKeyBytes).isEmpty())
        return std::nullopt;
    // One byte more than the limit is asked for, so a file that grew after it was opened comes out
    // too long and is refused below instead of being cut to a wrong key.
    const QByteArray bytes = file.device().read(kMaxKeyBytes + 1);
    if (file.device().error() != QFileDevice::NoError)
        return std::nullopt;
    return recoveryKeyFromBytes(bytes);
}

QString recoveryQuestion(const QString& file)
{
    return QCoreApplication::translate("Recovery",
                                       "Tickora was not closed properly. Recover the unsaved changes to %1?")
        .arg(file);
}

QString recoveryQuestion(const QString& file, const RecoveryOfferDetail& detail)
{
    QString text = recoveryQuestion(file);
    if (detail.count > 1) {
        const QString items = detail.items == 1 ? QCoreApplication::translate("Recovery", "1 item")
                                                : QCoreApplication::translate("Recovery", "%1 items").arg(detail.items);
        // Each piece is filled in before it is appended, so a percent sign in the file name is
        // never taken for a place to fill.
        text += QCoreApplication::translate("Recovery", "\n\nChanges of window %1 of %2, last kept %3: %4.")
                    .arg(detail.number)
                    .arg(detail.count)
                    .arg(detail.written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), items);
    }
    if (!detail.damage.isEmpty())
        text += QCoreApplication::translate("Recovery", "\n\nTheir recovery file is %1; Yes recovers only those.")
                    .arg(detail.damage);
    return text;
}

RecoveryPlan planRecovery(const std::vector<RecoveryFile>& found, const std::optional<QDateTime>& documentWritten)
{
    RecoveryPlan plan;
    // The comparison is strict: a file written at the very time of the document's last write is
    // not offered.
    for (const RecoveryFile& f : found)
        if (!f.running && !f.aside && (!documentWritten || f.written > *documentWritten))
            plan.offers.push_back(f);
    std::stable_sort(plan.offers.begin(), plan.offers.end(),
                     [](const RecoveryFile& a, const RecoveryFile& b) { return a.written > b.written; });
    return plan;
}

int RecoverySchedule::changed(qint64 nowMs)
{
    if (!m_firstChange)
        m_firstChange = nowMs;
    // With the defaults, a first change at 0 gives 1000; one at 1500 has 500 left of the longest
    // wait and gives 500; one at 2500 is overdue and gives 0. That goes on until written() clears
    // the first change.
    const qint64 latest = *m_firstChange + m_longest - nowMs;
    return int(std::clamp<qint64>(latest, 0, m_quiet));
}

SessionEndStep sessionEndStep(bool modified, bool allowsInteraction)
{
    if (!modified)
        return SessionEndStep::Nothing;
    return allowsInteraction ? SessionEndStep::Ask : SessionEndStep::KeepRecovery;
}
