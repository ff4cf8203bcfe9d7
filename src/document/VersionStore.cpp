/*
 * Keeps earlier versions of documents as files in one private folder: per document an index, a
 * lock file and one file per version, all sharing a name prefix made from the document's key.
 * Public calls come on the caller's thread; writing and pruning run on workers, chained so that
 * one job ends before the next begins. A write takes the lock, merges what it was given with the
 * index on disk, writes missing version files, replaces the index, then removes unlisted files.
 * Reading checks size, hash and count before handing items out. Two mutexes guard what both
 * threads touch while writing, a third the last error.
 */
#include "document/VersionStore.h"

#include "core/UserFolders.h"
#include "document/Recovery.h"
#include "storage/FileReplacer.h"
#include "storage/ReadableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The layout of the index written; the first, without renames, is read too.
const QByteArray kIndexHeader = QByteArrayLiteral("Tickora versions 2");
// A version 1 index decodes by the same path, but an "r" line in it fails the field count and so
// makes the whole index unreadable.
const QByteArray kFirstIndexHeader = QByteArrayLiteral("Tickora versions 1");
// pruneNow() finds documents by this ending and cuts it off the name to get the prefix, so a file
// with another purpose must not end in it.
const QString kIndex = QStringLiteral("index");
const QString kLock = QStringLiteral("lock");
// A writer holds the lock while it writes the document's versions, a second
// or two at a million items; one older than this was left by a writer that
// died (on another machine: Qt tells a dead process on this one at once).
constexpr int kStaleLockMs = 60 * 1000;
// How long a write waits for another writer before it gives up.
constexpr int kLockWaitMs = 2 * kStaleLockMs;
// The sweeps delete by prefix and this suffix, which the index and the lock do not end in; that
// keeps both out of the sweeps.
const QString kVersion = QStringLiteral(".tkr");
// An index lists a few versions: anything near this is not one.
constexpr qint64 kMaxIndexBytes = qint64(1) << 20;

// The bytes of the file at `path` in the folder, never through a symbolic
// link; nothing when it is none, not a regular file or larger than `maxBytes`.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a FIFO put in the
    // file's place from hanging the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> bytes;
    // The checks go through the open descriptor, not the path, so the file judged is the one read
    // even when the name is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
        QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // One read may return less than was asked, so the loop goes on until the size seen by
        // fstat is reached.
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, std::size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += qsizetype(n);
        }
        // A file that shrank or failed midway gives nothing rather than a part. An empty file
        // passes and gives an empty array, which is not the same as nothing.
        if (done == data.size())
            bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

// True for a dangling link too, where a test for existence would say that nothing is there.
bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

void removeOwn(const QString& path)
{
    if (!isLink(path))
        QFile::remove(path);
}

QByteArray sha1(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); }

QString describeFailure(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot create file %1 (%2)").arg(path, why);
}

// The document a version index is of, as it says; nothing when it says none.
std::optional<QString> indexKey(const QByteArray& bytes)
{
    // Only the header and the key line are looked at, so pruneNow() can tell whose index it is
    // even when the lines after them are damaged.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2 || (lines[0] != kIndexHeader && lines[0] != kFirstIndexHeader) || !lines[1].startsWith("key "))
        return std::nullopt;
    const QByteArray hex = lines[1].mid(4);
    const QByteArray utf8 = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits, so the bytes are turned back and compared.
    // Upper-case digits are refused as well, since toHex writes lower case.
    if (utf8.toHex() != hex)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

bool hasRecoveryFile(const QString& recoveryFolder, const QString& key)
{
    const QDir dir(recoveryFolder);
    // The name only narrows the search; the key stored inside the file decides whether it belongs
    // to this document.
    for (const QString& name : dir.entryList({recoveryNamePrefix(key) + QStringLiteral("*.path")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (!isLink(path) && readRecoveryKey(path) == key)
            return true;
    }
    return false;
}

} // namespace

QString versionsFolder() { return userFolder(UserFolder::State) + u'/' + productName() + QStringLiteral("/versions"); }

// Writes each item as a flag, the caption in UTF-8 and CR LF; an unchecked "ab" becomes the five
// bytes 0, a, b, CR, LF. decodeVersion() accepts just this form, so the two must change together.
QByteArray encodeVersion(const KeptItems& items)
{
    QByteArray out;
    qsizetype size = 0;
    // An upper bound, so the buffer need not grow: a Latin-1 character takes at most 2 bytes in
    // UTF-8, a UTF-16 unit at most 3, and the flag with CR LF adds 3.
    for (const KeptItems::Item& item : items.items)
        size += qsizetype(item.size) * (item.wide ? 3 : 2) + 3;
    out.reserve(size);
    for (const KeptItems::Item& item : items.items) {
        out += item.checked ? '1' : '0';
        item.caption().visit([&out](auto view) {
            if constexpr (std::is_same_v<decltype(view), QLatin1StringView>) {
                for (const char c : view) {
                    const auto u = uchar(c);
                    if (u < 0x80) {
                        out += c;
                    } else {
                        // Latin-1 codes equal the Unicode ones, so two bytes always do here: 0xE9
                        // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
                        out += char(0xC0 | (u >> 6));
                        out += char(0x80 | (u & 0x3F));
                    }
                }
            } else if constexpr (std::is_same_v<decltype(view), QStringView>) {
                out += view.toUtf8();
            } else {
                out += QByteArrayView(view.data(), view.size());
            }
        });
        out += "\r\n";
    }
    return out;
}

// Gives null at the first line that breaks the form, never a partial list. Empty input is a valid
// version without items.
std::shared_ptr<const KeptItems> decodeVersion(const QByteArray& bytes)
{
    auto items = std::make_shared<KeptItems>();
    items->texts.expect(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        // A missing line feed gives -1, which the next test refuses too. The shortest line is
        // flag, CR, LF: with `at` 0 its end is 2, which just passes.
        const qsizetype end = bytes.indexOf('\n', at);
        // Every line as written: a flag, the caption and CR LF.
        if (end < at + 2 || bytes[end - 1] != '\r' || (bytes[at] != '0' && bytes[at] != '1'))
            return nullptr;
        const QByteArrayView caption(bytes.constData() + at + 1, end - 1 - (at + 1));
        if (caption.contains('\r'))
            return nullptr;
        items->add(QString::fromUtf8(caption), bytes[at] == '1');
        at = end + 1;
    }
    return items;
}

// Captions and the key go out as hex, so that spaces and line breaks in them cannot split a line
// or field. The ids are hex as well, the other numbers decimal: id 26 starts its line with "v 1a".
QByteArray encodeVersionIndex(const QString& key, const std::vector<StoredVersion>& versions)
{
    QByteArray out = kIndexHeader + '\n';
    out += "key " + key.toUtf8().toHex() + '\n';
    for (const StoredVersion& v : versions) {
        out += "v " + QByteArray::number(v.id, 16) + ' ' + QByteArray::number(v.from, 16) + ' '
             + QByteArray::number(v.count) + ' ' + QByteArray::number(v.bytes) + ' ' + v.hash.toHex() + ' '
             + QByteArray::number(int(v.stamp.exists)) + ' ' + QByteArray::number(v.stamp.size) + ' '
             + QByteArray::number(v.stamp.modifiedNs) + ' ' + QByteArray::number(v.stamp.inode) + ' '
             + QByteArray::number(v.stamp.device) + '\n';
        // The renames come directly after their version's line, since the decoder adds them to the
        // last version it has read.
        for (const auto& [from, to] : v.renames)
            out += "r " + from.toUtf8().toHex() + ' ' + to.toUtf8().toHex() + '\n';
    }
    // The closing line lets the decoder tell a complete index from one cut off at a line end.
    out += "end\n";
    return out;
}

// All or nothing: one bad line refuses the whole index. The result is nothing for an unreadable
// index, but an empty list for a valid one that lists no versions.
std::optional<std::vector<StoredVersion>> decodeVersionIndex(const QByteArray& bytes, const QString& key)
{
    // An index without a readable key compares unequal to any key, so this one test covers both
    // damage and another document's index under the same name.
    if (indexKey(bytes) != key)
        return std::nullopt;
    QList<QByteArray> lines = bytes.split('\n');
    // The header, the key, the versions, "end" and nothing after its line end.
    if (lines.size() < 4 || lines.back() != "" || lines[lines.size() - 2] != "end")
        return std::nullopt;
    std::vector<StoredVersion> versions;
    const bool withRenames = lines[0] == kIndexHeader;
    // Splitting "header, key, end" with its last line feed gives four parts, the fourth empty; the
    // versions lie between the first two and the last two.
    for (qsizetype i = 2; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (withRenames && !f.isEmpty() && f[0] == "r") {
            // A rename of the version above, each caption as UTF-8 in hex.
            if (versions.empty() || f.size() != 3)
                return std::nullopt;
            const QByteArray from = QByteArray::fromHex(f[1]), to = QByteArray::fromHex(f[2]);
            if (from.toHex() != f[1] || to.toHex() != f[2])
                return std::nullopt;
            versions.back().renames.emplace_back(QString::fromUtf8(from), QString::fromUtf8(to));
            continue;
        }
        // The letter and ten values make 11 fields; a SHA-1 is 20 bytes, hence 40 hex digits.
        if (f.size() != 11 || f[0] != "v" || f[5].size() != 40)
            return std::nullopt;
        bool ok[10] = {};
        StoredVersion v;
        v.id = f[1].toULongLong(&ok[0], 16);
        v.from = f[2].toULongLong(&ok[1], 16);
        v.count = f[3].toLongLong(&ok[2]);
        v.bytes = f[4].toLongLong(&ok[3]);
        v.hash = QByteArray::fromHex(f[5]);
        ok[4] = v.hash.toHex() == f[5];
        const int exists = f[6].toInt(&ok[5]);
        v.stamp.exists = exists == 1;
        v.stamp.size = f[7].toLongLong(&ok[6]);
        v.stamp.modifiedNs = f[8].toLongLong(&ok[7]);
        v.stamp.inode = f[9].toULongLong(&ok[8]);
        v.stamp.device = f[10].toULongLong(&ok[9]);
        // Each conversion has its own flag, so one failed number is enough to refuse the index. Id
        // 0 is refused because a `from` of 0 means that a version came from no other.
        if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok) || v.id == 0 || v.count < 0 || v.bytes < 0
            || (exists != 0 && exists != 1))
            return std::nullopt;
        versions.push_back(std::move(v));
    }
    return versions;
}

VersionStore::VersionStore(const QString& folder) : m_folder(folder) {}

// The jobs hold `this`, so the store must outlive the last of them.
VersionStore::~VersionStore() { wait(); }

QString VersionStore::indexPath(const QString& key) const { return m_folder + u'/' + recoveryNamePrefix(key) + kIndex; }

QString VersionStore::lockPath(const QString& key) const { return m_folder + u'/' + recoveryNamePrefix(key) + kLock; }

// The id is padded to 16 hex digits, the most a quint64 needs: 26 gives 000000000000001a before
// the suffix.
QString VersionStore::versionPath(const QString& key, quint64 id) const
{
    return m_folder + u'/' + recoveryNamePrefix(key) + QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'))
         + kVersion;
}

// A missing, oversized or damaged index reads as no versions; callers cannot tell these cases
// apart.
std::vector<StoredVersion> VersionStore::readIndex(const QString& key) const
{
    const std::optional<QByteArray> bytes = readOwnFile(indexPath(key), kMaxIndexBytes);
    if (!bytes)
        return {};
    return decodeVersionIndex(*bytes, key).value_or(std::vector<StoredVersion>{});
}

std::vector<StoredVersion> VersionStore::find(const QString& key) const
{
    // What write() was last given wins over the disk, where its job may not have arrived yet.
    // m_given has no lock: only the calling thread's methods may touch it, never a job.
    if (const auto given = m_given.find(key); given != m_given.end())
        return given->second;
    std::vector<StoredVersion> found = readIndex(key);
    // The document takes them as its own.
    std::vector<quint64> ids;
    for (const StoredVersion& v : found)
        ids.push_back(v.id);
    const std::lock_guard lock(m_listedLock);
    // Remembering these ids lets a later write tell a version dropped here from one that another
    // writer added. The copy has to come before the move below.
    m_listed[key] = ids;
    m_gave[key] = std::move(ids);
    return found;
}

// Gives null unless size, hash and item count all agree with the entry, so a changed or
// half-written file is not shown as a version. An entry whose hash is still empty never matches.
std::shared_ptr<const KeptItems> VersionStore::read(const QString& key, const StoredVersion& version) const
{
    const std::optional<QByteArray> bytes = readOwnFile(versionPath(key, version.id), kMaxDocumentBytes);
    if (!bytes || bytes->size() != version.bytes || sha1(*bytes) != version.hash)
        return nullptr;
    std::shared_ptr<const KeptItems> items = decodeVersion(*bytes);
    if (!items || qint64(items->items.size()) != version.count)
        return nullptr;
    return items;
}

void VersionStore::write(const QString& key, std::vector<Kept> versions)
{
    std::vector<StoredVersion>& given = m_given[key];
    given.clear();
    for (const Kept& v : versions)
        given.push_back(v.version);
    // Saves in quick succession write the last of them only: a job not yet
    // begun takes whatever was given last.
    const std::lock_guard lock(m_pendingLock);
    // An entry in m_pending means that a job is queued and has not taken it yet. With A being
    // written, B given and then C, the job queued for B writes C, and B is never written.
    const bool queued = m_pending.count(key) != 0;
    m_pending[key] = std::move(versions);
    if (queued)
        return;
    run([this, key] {
        std::vector<Kept> latest;
        {
            const std::lock_guard taken(m_pendingLock);
            // The entry is there for certain: a job is started only when one is added, and only
            // that job removes it. Removing it under the lock makes the next write() start a new
            // job.
            const auto it = m_pending.find(key);
            latest = std::move(it->second);
            m_pending.erase(it);
        }
        writeNow(key, std::move(latest));
    });
}

void VersionStore::prune(const QStringList& keep, const QString& recoveryFolder)
{
    QStringList keys;
    for (const QString& path : keep)
        keys << recoveryDocumentKey(path, false);
    // Forgets the documents not kept, so that find() reads their index again instead of answering
    // from memory. It happens here, not in the job, because m_given belongs to the calling thread.
    for (auto it = m_given.begin(); it != m_given.end();) {
        if (keys.contains(it->first))
            ++it;
        else
            it = m_given.erase(it);
    }
    run([this, keys, recoveryFolder] { pruneNow(keys, recoveryFolder); });
}

void VersionStore::run(std::function<void()> job)
{
    // The job keeps this copy of the future it follows, so replacing m_job does not block the
    // caller until the earlier job ends.
    std::shared_future<void> previous = m_job;
    m_job = std::async(std::launch::async, [this, previous, job = std::move(job)] {
                if (previous.valid())
                    previous.wait();
                // wait() on a future does not pass on its exception, so the error has to be kept
                // here for takeError() to return it.
                try {
                    job();
                } catch (const std::exception& e) {
                    const std::lock_guard lock(m_errorLock);
                    m_error = QString::fromLocal8Bit(e.what());
                }
            }).share();
}

void VersionStore::wait()
{
    // Each job waits for the one before it, so waiting for the last one waits for them all.
    if (m_job.valid())
        m_job.wait();
}

QString VersionStore::takeError()
{
    const std::lock_guard lock(m_errorLock);
    // Reading clears the error. Only the latest is kept: a second failure replaces the first,
    // while a later success does not remove it.
    return std::exchange(m_error, QString());
}

// Runs on a worker. The order matters: version files first, then the index, then the removals, so
// that an interruption leaves at worst files that no index lists, and the next write removes
// those.
void VersionStore::writeNow(const QString& key, std::vector<Kept> versions)
{
    const auto failed = [this](const QString& why) {
        const std::lock_guard lock(m_errorLock);
        m_error = why;
    };
    QString why;
    if (!makePrivateFolder(m_folder, &why))
        return failed(describeFailure(m_folder, why));
    // Another writer of the document's versions waits, and this one for it.
    if (isLink(lockPath(key)))
        return failed(describeFailure(lockPath(key), QStringLiteral("a symbolic link is in its place")));
    // Held until the method returns, so the index read below is still the current one when it is
    // replaced.
    QLockFile lock(lockPath(key));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs))
        return failed(describeFailure(lockPath(key), QStringLiteral("another program holds it")));
    // What is on disk already is not written again.
    const std::vector<StoredVersion> onDisk = readIndex(key);
    std::vector<quint64> given;
    for (const Kept& k : versions)
        given.push_back(k.version.id);
    // The given ids are noted above because this call takes the list, and the result also holds
    // other writers' versions, which must not count as given here.
    versions = mergedWithIndex(key, onDisk, std::move(versions));
    std::vector<StoredVersion> listed;
    for (Kept& kept : versions) {
        StoredVersion v = kept.version;
        const QString path = versionPath(key, v.id);
        const auto there = std::find_if(onDisk.begin(), onDisk.end(),
                                        [&v](const StoredVersion& d) { return d.id == v.id; });
        const QFileInfo file(path);
        const bool present = !file.isSymLink() && file.isFile();
        // A listed file of the right size is taken as written, with the index's figures; its
        // content is not hashed again here, and read() checks it when it is opened.
        if (there != onDisk.end() && present && file.size() == there->bytes) {
            v.count = there->count;
            v.bytes = there->bytes;
            v.hash = there->hash;
        } else if (kept.items) {
            const QByteArray bytes = encodeVersion(*kept.items);
            if (!replaceFile(path, bytes, &why, FileReplacer::Links::Refuse)) {
                // One failed version does not stop the others. It stays out of the index, and so
                // out of m_listed, and the next write that is given its items tries again.
                failed(describeFailure(path, why));
                continue;
            }
            v.count = qint64(kept.items->items.size());
            v.bytes = bytes.size();
            v.hash = sha1(bytes);
        } else if (v.hash.isEmpty() || !present) {
            continue; // neither in memory nor on disk: gone
        }
        listed.push_back(std::move(v));
    }
    // Two writers that read one file each kept it as a version of their
    // own: one version, what came from the other coming from it.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Going from the end down to i + 1 lets entry j be erased without moving those still to be
        // compared.
        for (std::size_t j = listed.size(); j-- > i + 1;) {
            if (listed[i].from != 0 || listed[j].from != 0 || listed[i].hash != listed[j].hash
                || listed[i].count != listed[j].count)
                continue;
            // Entries that came from the one about to go are pointed at the one that stays: if 5
            // and 9 are equal and 12 came from 9, 12 now comes from 5.
            for (StoredVersion& v : listed) {
                if (v.from == listed[j].id)
                    v.from = listed[i].id;
            }
            listed.erase(listed.begin() + std::ptrdiff_t(j));
        }
    }
    // After the folding, so duplicates do not count towards the limit, and before the index is
    // written, so the files of dropped versions go in the sweep below.
    capVersions(listed, kVersionsKeptPerDocument, [](StoredVersion& v) -> StoredVersion& { return v; });
    if (!replaceFile(indexPath(key), encodeVersionIndex(key, listed), &why, FileReplacer::Links::Refuse))
        return failed(describeFailure(indexPath(key), why));
    {
        // Updated only once the new index is in place; after a failure the next merge still
        // compares with the last state known to be on disk.
        const std::lock_guard listing(m_listedLock);
        std::vector<quint64>& ids = m_listed[key];
        ids.clear();
        for (const StoredVersion& v : listed)
            ids.push_back(v.id);
        // Holds what this store gave, not what was listed, so another writer's versions are not
        // mistaken later for ones dropped here.
        std::vector<quint64>& gave = m_gave[key];
        gave.clear();
        for (const quint64 id : given)
            gave.push_back(id);
    }
    // The files of versions no longer listed, also those a write cut short left.
    const QDir dir(m_folder);
    const QString prefix = recoveryNamePrefix(key);
    for (const QString& name : dir.entryList({prefix + u'*' + kVersion}, QDir::Files | QDir::System)) {
        // The paths are compared as text, so both sides must go on being built from m_folder in
        // the same way, or listed files would be deleted.
        const bool kept = std::any_of(listed.begin(), listed.end(), [&](const StoredVersion& v) {
            return dir.filePath(name) == versionPath(key, v.id);
        });
        if (!kept)
            removeOwn(dir.filePath(name));
    }
}

// Example: the index lists 5 from another writer and 7 given here before. A write of 9 alone keeps
// 5, drops 7 because it was given once and now is not, and adds 9.
std::vector<VersionStore::Kept> VersionStore::mergedWithIndex(const QString& key,
                                                              const std::vector<StoredVersion>& onDisk,
                                                              std::vector<Kept> given) const
{
    std::vector<quint64> listed, gave;
    {
        const std::lock_guard lock(m_listedLock);
        if (const auto it = m_listed.find(key); it != m_listed.end())
            listed = it->second;
        if (const auto it = m_gave.find(key); it != m_gave.end())
            gave = it->second;
    }
    const auto has = [](const std::vector<quint64>& ids, quint64 id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    std::vector<quint64> onDiskIds;
    for (const StoredVersion& d : onDisk)
        onDiskIds.push_back(d.id);
    // The index's versions where it lists them, ours in place of the same,
    // less those dropped here; then ours that are new to it.
    std::vector<Kept> merged;
    for (const StoredVersion& d : onDisk) {
        const auto ours = std::find_if(given.begin(), given.end(), [&](const Kept& k) { return k.version.id == d.id; });
        if (ours != given.end())
            merged.push_back(*ours);
        else if (!has(gave, d.id))
            merged.push_back({d, nullptr}); // another writer's
    }
    for (Kept& k : given) {
        // One of ours that was listed before but is gone from the index was dropped by another
        // writer, so it is not brought back.
        if (!has(onDiskIds, k.version.id) && !has(listed, k.version.id))
            merged.push_back(std::move(k));
    }
    return merged;
}

// Removes the versions of documents that are neither in `keep` nor have a recovery file. An index
// that names no key passes both tests below and goes too, with the version files of its prefix.
void VersionStore::pruneNow(const QStringList& keep, const QString& recoveryFolder)
{
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({u'*' + kIndex}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (isLink(path))
            continue;
        const QString prefix = name.chopped(kIndex.size());
        const std::optional<QByteArray> bytes = readOwnFile(path, kMaxIndexBytes);
        const std::optional<QString> key = bytes ? indexKey(*bytes) : std::nullopt;
        if (key && (keep.contains(*key) || hasRecoveryFile(recoveryFolder, *key)))
            continue;
        if (key && recoveryNamePrefix(*key) != prefix)
            continue; // not a name this store gives
        // A document whose versions are being written is open elsewhere.
        const QString lockName = dir.filePath(prefix + kLock);
        if (isLink(lockName))
            continue;
        QLockFile lock(lockName);
        lock.setStaleLockTime(kStaleLockMs);
        // Does not wait, unlike a write: a document that is busy now is left for a later prune.
        if (!lock.tryLock(0))
            continue;
        // The index first: version files without one are nobody's.
        removeOwn(path);
        for (const QString& version : dir.entryList({prefix + u'*' + kVersion}, QDir::Files | QDir::System))
            removeOwn(dir.filePath(version));
    }
}
