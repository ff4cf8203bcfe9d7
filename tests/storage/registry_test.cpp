// The registry: the hive file format, the typed values, the INI-style
// reading rules, damaged and unwritable files, and two instances sharing a file.
#include "storage/Registry.h"
#include "storage/RegistryText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "Raised.h"
#include "TestFiles.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <random>

#include <ostream>

// Readable failure messages.

namespace {

// A path relative to HKEY_CURRENT_USER. Registry adds that root itself, while findKey and the text
// of the file need it written out.
const QString kProduct = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");

// Gives each test a folder, a hive on a file that does not exist yet, and a list of the messages
// the registry code reports.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an invalid
        // path.
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/Quarvel Works/registry.reg");
        hive = std::make_shared<Hive>(path);
        // The sink is shared by all Registry objects and holds a pointer to this fixture. TearDown
        // has to take it away again, or a later message would reach a destroyed object.
        Registry::setDiagnosticSink([this](const QString& m) { diagnostics << m; });
    }
    void TearDown() override { Registry::setDiagnosticSink(nullptr); }

    QStringList damagedCopies() const
    {
        // Bare file names, without the folder; callers put it in front. The star stands for
        // whatever follows the fixed part of the copy's name.
        return QDir(dir.path() + QStringLiteral("/Quarvel Works"))
            .entryList({QStringLiteral("registry.reg.damaged-*")}, QDir::Files);
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Hive> hive;
    QStringList diagnostics;
};

// Writes every kind of value, checks the exact text in the file, then reads it through separate
// hives, so that nothing is answered from the memory of the writing one.
TEST_F(RegistryTest, EveryValueTypeSurvivesTheFile)
{
    QByteArray font(60, '\0');
    // Steps of 7 wrap round past 255 (37 * 7 = 259 is stored as 3), so the data has zero bytes,
    // small and large ones.
    for (int i = 0; i < font.size(); ++i)
        font[i] = char(i * 7);
    {
        Registry reg(hive);
        ASSERT_TRUE(reg.OpenKey(kProduct, true));
        reg.WriteStringValue(QStringLiteral("Quoted"), QStringLiteral("say \"hi\" at C:\\Lists\\ \u00e9\u4e2d"));
        reg.WriteStringValue(QStringLiteral("Empty"), QString());
        reg.WriteStringValue(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo"));
        // The empty name is the key's default value, which the file writes as @ without quotes.
        reg.WriteStringValue(QString(), QStringLiteral("default"));
        reg.WriteBinaryData(QStringLiteral("__FONT"), font);
        reg.WriteBinaryData(QStringLiteral("NoBytes"), QByteArray());
    }
    // Goes to the tree directly, for types and malformed data that the typed writes above do not
    // produce. The lambda returns true for its changes to be stored.
    ASSERT_TRUE(hive->modify([](RegKey& root) {
        RegKey& key = root.ensureSubkey(QStringLiteral("HKEY_CURRENT_USER")).ensureSubkey(QStringLiteral("Other"));
        // Lowest byte first, so 1a 00 00 80 is 0x8000001a and appears in the file as
        // dword:8000001a. The top bit is set to catch a signed conversion.
        key.setValue(QStringLiteral("Count"), REG_DWORD, QByteArray("\x1a\x00\x00\x80", 4));
        key.setValue(QStringLiteral("Path"), REG_EXPAND_SZ, regStringData(QStringLiteral("%HOME%\\x")));
        key.setValue(QStringLiteral("Multi"), REG_MULTI_SZ, QByteArray("a\0\0\0\0\0", 6));
        // One byte is not even a whole UTF-16 character. Written as quoted text it would come back
        // with another length, so the bytes themselves must be kept.
        key.setValue(QStringLiteral("Odd"), REG_SZ, QByteArray("x", 1)); // not a clean string: kept as bytes
        return true;
    }));

    const QString text = QString::fromUtf8(readBytes(path));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Quoted\"=\"say \\\"hi\\\" at C:\\\\Lists\\\\ \u00e9\u4e2d\"\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("@=\"default\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Count\"=dword:8000001a")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Path\"=hex(2):25,00,")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Multi\"=hex(7):61,00,00,00,00,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"NoBytes\"=hex:\r\n")));
    // A wrapped list ends its line with a comma and a backslash and goes on after two spaces; the
    // reader has to join the lines again.
    EXPECT_TRUE(text.contains(QStringLiteral(",\\\r\n  "))) << "long lists are wrapped";

    // A second hive on the same file sees exactly the same values.
    Hive other(path);
    // findKey starts above the root keys, so the path begins with HKEY_CURRENT_USER.
    const RegKey* product = other.findKey(QStringList{QStringLiteral("HKEY_CURRENT_USER")} + kProduct.split('\\'));
    ASSERT_NE(product, nullptr);
    const RegKey* mine = hive->findKey(QStringList{QStringLiteral("HKEY_CURRENT_USER")} + kProduct.split('\\'));
    ASSERT_EQ(product->values.size(), mine->values.size());
    // Compared by position: the file must keep the order of the values as well as their names,
    // types and bytes.
    for (size_t i = 0; i < mine->values.size(); ++i) {
        SCOPED_TRACE(mine->values[i].name.toStdString());
        EXPECT_EQ(product->values[i].name, mine->values[i].name);
        EXPECT_EQ(product->values[i].type, mine->values[i].type);
        EXPECT_EQ(product->values[i].data, mine->values[i].data);
    }
    const RegKey* otherKey = other.findKey({QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Other")});
    ASSERT_NE(otherKey, nullptr);
    EXPECT_EQ(otherKey->value(QStringLiteral("Count"))->data, QByteArray("\x1a\x00\x00\x80", 4));
    EXPECT_EQ(otherKey->value(QStringLiteral("Count"))->type, quint32(REG_DWORD));
    EXPECT_EQ(otherKey->value(QStringLiteral("Path"))->type, quint32(REG_EXPAND_SZ));
    EXPECT_EQ(otherKey->value(QStringLiteral("Multi"))->data, QByteArray("a\0\0\0\0\0", 6));
    EXPECT_EQ(otherKey->value(QStringLiteral("Odd"))->data, QByteArray("x", 1));

    Registry reader(std::make_shared<Hive>(path));
    ASSERT_TRUE(reader.OpenKey(kProduct, false));
    EXPECT_EQ(reader.ReadStringValue(QStringLiteral("Lines")), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(reader.ReadBinaryData(QStringLiteral("__FONT"), 60), font);
}

// The second write names the same section and value in capitals. It must replace the content, "b"
// for "a", without adding a second value and without changing how the names are spelled.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    Registry reg(hive);
    reg.Open(kProduct);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("ssImportDir"), QStringLiteral("a"));
    reg.WriteString(QStringLiteral("FORM1"), QStringLiteral("SSIMPORTDIR"), QStringLiteral("b"));

    Registry other(std::make_shared<Hive>(path));
    other.Open(QStringLiteral("software\\quarvel works\\TICKORA_MANAGER"));
    EXPECT_EQ(other.ReadString(QStringLiteral("form1"), QStringLiteral("SsImportDir"), QString()), QStringLiteral("b"));
    // The leading backslash makes the path start at the root key. Without it, it would be taken
    // relative to the key just opened.
    ASSERT_TRUE(other.OpenKey(QStringLiteral("\\SOFTWARE\\Quarvel Works\\Tickora_Manager\\form1"), false));
    EXPECT_EQ(other.GetValueNames(), QStringList{QStringLiteral("ssImportDir")});
    EXPECT_TRUE(QString::fromUtf8(readBytes(path))
                    .contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Form1]")));
}

TEST_F(RegistryTest, OpenReportsThePathAsPassedOrEmpty)
{
    Registry reg(hive);
    // The leading backslash is dropped from the path that Open reports.
    EXPECT_EQ(reg.Open(QStringLiteral("\\Software\\X")), QStringLiteral("Software\\X"));
    // Open starts from the root although another key is open: the result is Software\\Y, not
    // Software\\X\\Software\\Y.
    EXPECT_EQ(reg.Open(QStringLiteral("Software\\Y")), QStringLiteral("Software\\Y"));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Y"));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Absent"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Absent")));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Y")) << "a failed open keeps the key";

    Registry blocked(std::make_shared<Hive>(dir.path() + QStringLiteral("/file/registry.reg")));
    // A regular file now stands where the hive's folder would be, so it can neither be created nor
    // written to. It must be there before Open below, which is the call that touches the disk.
    writeBytes(dir.path() + QStringLiteral("/file"), "not a folder");
    // An empty result is how Open tells of failure; it does not raise.
    EXPECT_EQ(blocked.Open(kProduct), QString());
    EXPECT_EQ(blocked.CurrentPath(), QString());
}

TEST_F(RegistryTest, ReadIntegerTakesDecimalAndHexadecimalText)
{
    struct Case {
        const char* stored;
        int expected;
    };
    // Not the value of any valid row, so a result of 7 can only be the default.
    const int def = 7;
    // Hexadecimal text, after 0x or $, may use all 32 bits: 0xFFFFFFFF is -1, while $100000000
    // needs 33 and gives the default. Decimal text must fit a signed int, so 2147483648 is refused
    // and -2147483648 accepted. A prefix without digits, a space, a fraction or a stray letter
    // makes the whole text invalid; there is no partial reading.
    const Case cases[] = {
        {"0x1A", 26},
        {"0X10", 16},
        {"0x", def},
        {"0x0", 0},
        {"12", 12},
        {"-5", -5},
        {"+5", 5},
        {"abc", def},
        {"", def},
        {"$1a", 26},
        {"$", def},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"2147483648", def},
        {"-2147483648", INT_MIN},
        {"1 ", def},
        {" 1", def},
        {"1.5", def},
        {"0x1G", def},
        {"$100000000", def},
    };
    Registry reg(hive);
    reg.Open(kProduct);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        reg.WriteString(QStringLiteral("S"), QStringLiteral("v"), QString::fromLatin1(c.stored));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("S"), QStringLiteral("v"), def), c.expected);
    }
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("S"), QStringLiteral("absent"), def), def);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Absent"), QStringLiteral("v"), def), def);
    // Integers are stored as decimal text, so ReadString can read them too.
    reg.WriteInteger(QStringLiteral("S"), QStringLiteral("n"), -1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("S"), QStringLiteral("n"), QString()), QStringLiteral("-1"));
}

TEST_F(RegistryTest, ReadStringRulesForTypesAndSizes)
{
    // Written by hand to get types that the INI-style writes do not make. It has to be in place
    // before the hive first reads its file.
    writeBytes(path, "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Form1]\r\n"
                     "\"Bin\"=hex:01,02\r\n"
                     "\"Dword\"=dword:00000001\r\n"
                     "\"EmptyBin\"=hex:\r\n"
                     "\"Nul\"=hex(1):61,00,00,00,62,00,00,00\r\n"
                     "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n");
    Registry reg(hive);
    reg.Open(kProduct);
    const QString form = QStringLiteral("Form1");
    EXPECT_EQ(raised([&] { reg.ReadString(form, QStringLiteral("Bin"), QString()); }),
              "ERegistryException: Invalid data type for 'Bin'");
    // ReadInteger expects text as well. A real dword is the wrong type for it and raises, instead
    // of giving its number or the default.
    EXPECT_EQ(raised([&] { reg.ReadInteger(form, QStringLiteral("Dword"), 0); }),
              "ERegistryException: Invalid data type for 'Dword'");
    // The size is looked at before the type: binary data of length 0 gives empty text, not the
    // default and not an error.
    EXPECT_EQ(reg.ReadString(form, QStringLiteral("EmptyBin"), QStringLiteral("def")), QString())
        << "size 0 is empty text whatever its type";
    // The bytes are the characters a, zero, b, zero. Text ends at the first zero, so the b is not
    // seen.
    EXPECT_EQ(reg.ReadString(form, QStringLiteral("Nul"), QString()), QStringLiteral("a"));
    EXPECT_EQ(reg.ReadString(form, QStringLiteral("Expand"), QString()), QStringLiteral("%A%")) << "not expanded";
    EXPECT_EQ(reg.ReadString(form, QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kProduct + QStringLiteral("\\Form1"), false));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin"), 60), QByteArray("\x01\x02", 2));
    // A missing value is no error here: it gives nullopt, which differs from a value that is
    // present and has no bytes.
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Missing"), 60), std::nullopt);
    // The second argument is the room the caller has. Two bytes do not fit into one, and that
    // raises rather than cutting the data short.
    EXPECT_EQ(raised([&] { reg.ReadBinaryData(QStringLiteral("Bin"), 1); }),
              "ERegistryException: Invalid data type for 'Bin'");
    EXPECT_EQ(raised([&] { reg.ReadBinaryData(QStringLiteral("Expand"), 60); }),
              "ERegistryException: Invalid data type for 'Expand'");
}

TEST_F(RegistryTest, KeysAndValuesCanBeListedAndErased)
{
    Registry reg(hive);
    // With true as the second argument the missing keys along the whole path are created, not just
    // the last.
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Form1_MRU\\Deeper"), true));
    reg.WriteStringValue(QStringLiteral("F0"), QStringLiteral("x"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kProduct, false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Form1_MRU")});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Form1_MRU"), false)) << "relative to the open key";
    EXPECT_EQ(reg.CurrentPath(), kProduct + QStringLiteral("\\Form1_MRU"));
    reg.WriteStringValue(QStringLiteral("F1"), QStringLiteral("y"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("f1")));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("F1")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("F1")));

    // Takes the key with everything under it, "Deeper" included, and finds it whatever the case.
    // The second call has nothing left to delete and says so with false.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\") + kProduct + QStringLiteral("\\FORM1_MRU")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\") + kProduct + QStringLiteral("\\Form1_MRU")));
    Hive fresh(path);
    EXPECT_EQ(fresh.findKey(QStringList{QStringLiteral("HKEY_CURRENT_USER")} + kProduct.split('\\')
                            + QStringList{QStringLiteral("Form1_MRU"), QStringLiteral("Deeper")}),
              nullptr);
    // The parent has neither values nor subkeys now, and it must still be in the file when a new
    // hive reads it.
    EXPECT_NE(fresh.findKey(QStringList{QStringLiteral("HKEY_CURRENT_USER")} + kProduct.split('\\')), nullptr)
        << "an emptied key stays";
}

TEST_F(RegistryTest, HandWrittenFileIsRead)
{
    // Mixes what a person may write: comments before and after entries, bare line feeds, the short
    // root name, spaces round the equals sign and inside a byte list, a wrapped list, hex digits
    // in either case and a dword of two digits. "Gone"=- removes a value set earlier, and a minus
    // after the bracket removes a key.
    writeBytes(path, "; settings kept by hand\n"
                     "Windows Registry Editor Version 5.00\n"
                     "\n"
                     "  ; the product\n"
                     "[HKCU\\Software\\Quarvel Works\\Tickora_Manager]   ; short root name\n"
                     "\"__FONT\" = hex:ec,FF,ff,\\\n"
                     "    00 ,01,\\\n"
                     "  02\n"
                     "@=\"main\"\n"
                     "\"Gone\"=\"x\"\n"
                     "\"Gone\"=-\n"
                     "\"Dir\"=\"C:\\Lists\"  ; a single backslash stands for itself\n"
                     "\"N\"=DWORD:1a\n"
                     "\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Old]\r\n"
                     "\"x\"=\"1\"\r\n"
                     "[-HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Old]\r\n");
    Registry reg(hive);
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("__FONT"), 60), QByteArray("\xec\xff\xff\x00\x01\x02", 6));
    EXPECT_EQ(reg.ReadStringValue(QString()), QStringLiteral("main"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Gone")));
    // \\L is no escape, so the backslash is kept as it stands and the folder name is not damaged.
    EXPECT_EQ(reg.ReadStringValue(QStringLiteral("Dir")), QStringLiteral("C:\\Lists"));
    // In the order of the file. The default value appears as the empty name, and the removed one
    // is not listed.
    EXPECT_EQ(reg.GetValueNames(),
              (QStringList{QStringLiteral("__FONT"), QString(), QStringLiteral("Dir"), QStringLiteral("N")}));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Old")));
    // Loose spelling must not count as damage: no message, and no copy moved aside.
    EXPECT_TRUE(diagnostics.isEmpty()) << diagnostics.join('\n').toStdString();
    EXPECT_TRUE(damagedCopies().isEmpty());

    // Also without the first line, and a UTF-16 export of the registry editor.
    EXPECT_NE(parseRegistryText("[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n").root, nullptr);
    // The byte order mark, then every character as its low byte and a zero. This simple encoding
    // works because the text is plain ASCII.
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c :
         QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n"))
        utf16 += char(c.unicode()), utf16 += '\0';
    auto parsed = parseRegistryText(utf16);
    ASSERT_NE(parsed.root, nullptr) << parsed.error.toStdString();
    // The keys are found by name without case here too: "a" finds the key written as A.
    EXPECT_EQ(regStringText(parsed.root->subkey(QStringLiteral("HKEY_CURRENT_USER"))
                                ->subkey(QStringLiteral("a"))
                                ->value(QStringLiteral("v"))
                                ->data),
              QStringLiteral("1"));
}

// Names and texts with every character the format must escape or keep.
TEST(RegistryText, RandomTreesSurviveWritingAndReading)
{
    // A fixed seed, so that a failing tree can be made again.
    std::mt19937 random(20240611);
    // Holds what has a meaning in the format, such as quote, backslash, semicolon and brackets,
    // besides a tab, letters beyond ASCII and one character that takes two UTF-16 units.
    const QString alphabet = QStringLiteral("aZ09 _.-\"\\;[]=@#\t\u00e9\u4e2d\U0001F600");
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const auto text = [&](int maxLength) {
        QString s;
        for (int n = pick(0, maxLength); n > 0; --n) {
            // Picks a UTF-16 unit, not a character. A high surrogate brings its partner along and
            // a low one is taken off again, so the text has no half pairs, which UTF-8 could not
            // carry. Such a pick adds nothing, and the text comes out shorter.
            const int at = pick(0, int(alphabet.size()) - 1);
            s += alphabet[at];
            if (alphabet[at].isHighSurrogate())
                s += alphabet[at + 1];
            else if (alphabet[at].isLowSurrogate())
                s.chop(1);
        }
        return s;
    };
    const std::function<void(RegKey&, int)> fill = [&](RegKey& key, int depth) {
        for (int n = pick(0, 4); n > 0; --n) {
            // Kind 0 is a well-formed string and kind 1 a dword padded to four bytes. The other
            // four kinds put arbitrary bytes under any type from 0 to 12, so strings and dwords of
            // a wrong length occur as well.
            const int kind = pick(0, 5);
            QByteArray data;
            for (int b = pick(0, 100); b > 0; --b)
                data += char(pick(0, 255));
            if (kind == 0)
                key.setValue(text(12), REG_SZ, regStringData(text(40)));
            else if (kind == 1)
                key.setValue(text(12), REG_DWORD, data.left(4).leftJustified(4, '\0'));
            else
                key.setValue(text(12), quint32(pick(0, 12)), data);
        }
        // Keys at depth 0 to 2 may get subkeys, and those at depth 3 get values alone, which
        // bounds the recursion.
        for (int n = depth < 3 ? pick(0, 3) : 0; n > 0; --n) {
            // A backslash separates the keys of a path, so it cannot be part of a name. A name
            // left empty by this is passed over.
            QString name = text(10).remove(QLatin1Char('\\'));
            if (!name.isEmpty())
                fill(key.ensureSubkey(name), depth + 1);
        }
    };
    // Walks both trees side by side, by position. An ASSERT returns from this lambda alone; the
    // nested traces then show the path of the key that differs.
    const std::function<void(const RegKey&, const RegKey&)> same = [&](const RegKey& a, const RegKey& b) {
        SCOPED_TRACE(a.name.toStdString());
        EXPECT_EQ(a.name, b.name);
        ASSERT_EQ(a.values.size(), b.values.size());
        for (size_t i = 0; i < a.values.size(); ++i) {
            EXPECT_EQ(a.values[i].name, b.values[i].name);
            EXPECT_EQ(a.values[i].type, b.values[i].type);
            EXPECT_EQ(a.values[i].data, b.values[i].data);
        }
        ASSERT_EQ(a.subkeys.size(), b.subkeys.size());
        for (size_t i = 0; i < a.subkeys.size(); ++i)
            same(*a.subkeys[i], *b.subkeys[i]);
    };
    for (int round = 0; round < 200; ++round) {
        RegKey root;
        RegKey& user = root.ensureSubkey(QStringLiteral("HKEY_CURRENT_USER"));
        fill(user, 0);
        // Gives every tree at least one key below the root, even when fill made none.
        if (user.subkeys.empty())
            user.ensureSubkey(QStringLiteral("Leaf"));
        const QByteArray bytes = registryText(root);
        RegParseResult parsed = parseRegistryText(bytes);
        ASSERT_NE(parsed.root, nullptr) << parsed.error.toStdString() << "\n" << bytes.toStdString();
        same(root, *parsed.root);

        // Damage it at random: the reader either reads it or says where it stopped.
        QByteArray damaged = bytes;
        // One to four positions get a random byte, which may turn out to be the one already there,
        // so the text may also still be valid.
        for (int n = pick(1, 4); n > 0; --n)
            damaged[pick(0, int(damaged.size()) - 1)] = char(pick(0, 255));
        RegParseResult result = parseRegistryText(damaged);
        // Exactly one of the two must hold: a tree without an error text, or no tree and a reason.
        // A null root without a reason and a tree with one both fail.
        EXPECT_NE(result.root == nullptr, result.error.isEmpty());
    }
}

TEST_F(RegistryTest, DamagedFileIsMovedAsideAndDefaultsApply)
{
    // Each entry is broken in its own way: a value before any key, an open quote, a digit that is
    // not hexadecimal, nine digits in a dword, an unknown root, a missing bracket, bytes that are
    // not UTF-8, and binary data. Its literal is split after \\x7f because the E that follows
    // would be read as another hexadecimal digit. The last three go past the limits on depth and
    // size; comments count towards the size as well.
    const QByteArray damaged[] = {
        QByteArray("Windows Registry Editor Version 5.00\r\n\"v\"=\"outside any key\"\r\n"),
        QByteArray("[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"unterminated\r\n"),
        QByteArray("[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:01,2g\r\n"),
        QByteArray("[HKEY_CURRENT_USER\\A]\r\n\"v\"=dword:123456789\r\n"),
        QByteArray("[HKEY_SOMEWHERE\\A]\r\n"),
        QByteArray("[HKEY_CURRENT_USER\\A\r\n"),
        QByteArray("[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"\xff\xfe\xfd\"\r\n"),
        QByteArray("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
        // Deeper or larger than any settings file of ours.
        "[HKEY_CURRENT_USER" + QByteArray("\\k").repeated(kMaxRegistryKeyDepth) + "]\r\n",
        "[HKEY_CURRENT_USER" + QByteArray("\\k").repeated(50000) + "]\r\n",
        "[HKEY_CURRENT_USER\\A]\r\n" + QByteArray(";").repeated(kMaxRegistryTextBytes),
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        // Copies from the previous round would spoil the count of one below.
        for (const QString& old : damagedCopies())
            QFile::remove(dir.path() + QStringLiteral("/Quarvel Works/") + old);
        diagnostics.clear();
        writeBytes(path, content);

        // A hive of its own for each round, so the content comes from the file just written and
        // not from a tree already in memory.
        Registry reg(std::make_shared<Hive>(path));
        reg.Open(kProduct);
        EXPECT_EQ(reg.ReadString(QStringLiteral("A"), QStringLiteral("v"), QStringLiteral("def")),
                  QStringLiteral("def"));
        ASSERT_EQ(damagedCopies().size(), 1);
        // The copy must have the very same bytes, so that a person can still rescue settings from
        // it.
        EXPECT_EQ(readBytes(dir.path() + QStringLiteral("/Quarvel Works/") + damagedCopies()[0]), content)
            << "kept as it was";
        ASSERT_EQ(diagnostics.size(), 1);
        EXPECT_TRUE(diagnostics[0].contains(QStringLiteral("damaged"))) << diagnostics[0].toStdString();
        EXPECT_TRUE(diagnostics[0].contains(damagedCopies()[0]));

        // The program goes on with a fresh file.
        reg.WriteString(QStringLiteral("A"), QStringLiteral("v"), QStringLiteral("new"));
        // No key has been opened, so the section is given as the full path below the root.
        EXPECT_EQ(Registry(std::make_shared<Hive>(path))
                      .ReadString(kProduct + QStringLiteral("\\A"), QStringLiteral("v"), QString()),
                  QStringLiteral("new"));
        // Still the one message: the new file is read without complaint.
        EXPECT_EQ(diagnostics.size(), 1);
    }
}

// Reading takes time in proportion to the text: a key of a quarter of a
// million values, and as many keys side by side, load (bench/settings_bench
// times them). Each line finds its value or key by name, without case.
TEST_F(RegistryTest, ManyValuesAndKeysLoad)
{
    constexpr int kCount = 250000;
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + kProduct.toUtf8()
                    + "\\Many]\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "\"v" + QByteArray::number(i) + "\"=\"" + QByteArray::number(i) + "\"\r\n";
    // After all the values comes a change to v7, spelled with a capital, and the removal of v8.
    // Both must find their value among a quarter of a million by name.
    text += "\"V7\"=\"seven\"\r\n\"v8\"=-\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "[HKCU\\S\\k" + QByteArray::number(i) + "]\r\n";
    text += "[-HKCU\\S\\K5]\r\n";
    writeBytes(path, text);

    // Past the size limit the file would be taken for damaged, and the test would fail for a
    // reason that has nothing to do with the number of entries.
    ASSERT_LT(text.size(), kMaxRegistryTextBytes);
    Registry reg(hive);
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Many"), false)) << diagnostics.join('\n').toStdString();
    const QStringList names = reg.GetValueNames();
    // One less for v8. V7 did not add an entry, as it is the same name as v7.
    ASSERT_EQ(names.size(), kCount - 1);
    EXPECT_EQ(names.front(), "v0");
    EXPECT_EQ(names.back(), "v249999");
    EXPECT_FALSE(names.contains("v8"));
    EXPECT_EQ(reg.ReadStringValue(QStringLiteral("v7")), "seven");
    EXPECT_EQ(reg.ReadStringValue(QStringLiteral("v249999")), "249999");
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\S"), false));
    const QStringList keys = reg.GetKeyNames();
    ASSERT_EQ(keys.size(), kCount - 1);
    // k5 was removed under the name K5, so the key at index 5 is k6 and the others have kept their
    // order.
    EXPECT_EQ(keys[5], "k6");
    EXPECT_TRUE(damagedCopies().isEmpty());
    EXPECT_TRUE(diagnostics.isEmpty()) << diagnostics.join('\n').toStdString();
}

// What a file can remove, and put back: a removed value comes back last, a
// removed key comes back empty.
TEST(RegistryText, RemovedValuesAndKeysComeBackAsNew)
{
    // In A, a and b are set, "A"=- removes a, and a comes back behind b with 3. Removing B takes C
    // with it; B is then made anew with y alone. Removing a key that does not exist is no error.
    const RegParseResult parsed = parseRegistryText(
        "[HKCU\\A\\B\\C]\r\n\"x\"=\"1\"\r\n"
        "[HKCU\\A]\r\n\"a\"=\"1\"\r\n\"b\"=\"2\"\r\n\"A\"=-\r\n\"a\"=\"3\"\r\n"
        "[-HKCU\\a\\b]\r\n[HKCU\\A\\B]\r\n\"y\"=\"2\"\r\n[-HKCU\\nowhere\\at all]\r\n");
    ASSERT_NE(parsed.root, nullptr) << parsed.error.toStdString();
    EXPECT_EQ(registryText(*parsed.root), "Windows Registry Editor Version 5.00\r\n"
                                          "\r\n[HKEY_CURRENT_USER\\A]\r\n\"b\"=\"2\"\r\n\"a\"=\"3\"\r\n"
                                          "\r\n[HKEY_CURRENT_USER\\A\\B]\r\n\"y\"=\"2\"\r\n");
}

// A tree nested far deeper than a file may give (here made in memory) is
// copied, written and freed without recursion: no stack overflow.
TEST(RegistryText, ADeepTreeIsCopiedWrittenAndFreed)
{
    constexpr int kDepth = 200000;
    auto root = std::make_unique<RegKey>();
    RegKey* key = &root->ensureSubkey(QStringLiteral("HKEY_CURRENT_USER"));
    // Goes one level down with each round, keeping a pointer to the newest key. Building in a loop
    // avoids recursion here as well.
    for (int i = 0; i < kDepth; ++i)
        key = &key->ensureSubkey(QStringLiteral("k"));
    key->setValue(QStringLiteral("v"), REG_SZ, regStringData(QStringLiteral("deep")));
    std::unique_ptr<RegKey> copy = root->clone();
    const QByteArray text = registryText(*copy);
    // A key without values gets no line of its own as long as it has subkeys, since their path
    // implies it. So 200000 levels give a single bracket line.
    EXPECT_EQ(text, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER"
                        + QByteArray("\\k").repeated(kDepth) + "]\r\n\"v\"=\"deep\"\r\n");
    // Freed here by hand, one after the other, so that a stack overflow in a destructor falls
    // inside this test.
    root.reset();
    copy.reset();
    // The limit on nesting applies to reading text, not to trees in memory, so the text just
    // written is refused.
    EXPECT_FALSE(parseRegistryText(text).root) << "deeper than a file may nest";
}

TEST_F(RegistryTest, UnwritableFolderGivesRegistryErrors)
{
    // A regular file where the folder should be: no one, not even root, can create the hive.
    writeBytes(dir.path() + QStringLiteral("/blocked"), "x");
    Registry reg(std::make_shared<Hive>(dir.path() + QStringLiteral("/blocked/Quarvel Works/registry.reg")));
    // Open fails without raising, and reads then give the default. Only an attempt to write
    // raises.
    EXPECT_EQ(reg.Open(kProduct), QString());
    EXPECT_EQ(reg.ReadString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(raised([&] { reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("x")); }),
              "ERegistryException: Failed to create key Form1");

    // An existing hive whose lock cannot be taken: existing keys give "Failed to set data".
    Registry ok(hive);
    ok.Open(kProduct);
    ok.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("old"));
    // A folder that is not empty stands under the name of the lock file. It can be neither opened
    // as a lock nor removed as a stale file.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".lock/inside")));
    // Every write below waits this long for the lock before it gives up, so a short time keeps the
    // test quick.
    hive->setLockTimeout(50);
    EXPECT_EQ(raised([&] { ok.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("new")); }),
              "ERegistryException: Failed to set data for 'v'");
    // The message depends on how far the write gets: this section does not exist yet, so creating
    // the key is what fails, not setting the value.
    EXPECT_EQ(raised([&] { ok.WriteString(QStringLiteral("Other"), QStringLiteral("v"), QStringLiteral("new")); }),
              "ERegistryException: Failed to create key Other");
    EXPECT_EQ(raised([&] { ok.WriteBinaryData(QStringLiteral("b"), "x"); }),
              "ERegistryException: Failed to set data for 'b'");
    // The failed write must not stay in memory either: the next read still gives the stored value.
    EXPECT_EQ(ok.ReadString(QStringLiteral("Form1"), QStringLiteral("v"), QString()), QStringLiteral("old"))
        << "nothing half-applied";
    EXPECT_FALSE(ok.KeyExists(QStringLiteral("Other")));
}

TEST_F(RegistryTest, AnEmptyLockLeftByAKilledProcessDoesNotBlockStoring)
{
    // Killed between creating the lock file and writing its id into it.
    Registry reg(hive);
    reg.Open(kProduct);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("old"));
    // An empty file names no owner, so nothing in it tells whether its maker still runs. Storing
    // must get past it within the timeout.
    writeBytes(path + QStringLiteral(".lock"), QByteArray());
    hive->setLockTimeout(5000);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("new"));
    // Reads through a new hive, so the answer comes from the file and not from the writer's
    // memory.
    Registry fresh(std::make_shared<Hive>(path));
    fresh.Open(kProduct);
    EXPECT_EQ(fresh.ReadString(QStringLiteral("Form1"), QStringLiteral("v"), QString()), QStringLiteral("new"));
}

TEST_F(RegistryTest, TwoInstancesOnOneFileLoseNothing)
{
    // A second Hive object, sharing nothing with the first but the file, as a second running
    // program would.
    auto other = std::make_shared<Hive>(path);
    Registry a(hive);
    Registry b(other);
    a.Open(kProduct);
    b.Open(kProduct);
    for (int i = 0; i < 5; ++i) {
        a.WriteString(QStringLiteral("Form1"), QStringLiteral("a%1").arg(i), QString::number(i));
        b.WriteString(QStringLiteral("Form1"), QStringLiteral("b%1").arg(i), QString::number(i));
        // b has just written. Had it stored its older tree without taking in the file's present
        // content, the value from a would be gone.
        EXPECT_EQ(b.ReadString(QStringLiteral("Form1"), QStringLiteral("a%1").arg(i), QString()), QString::number(i));
    }
    Registry fresh(std::make_shared<Hive>(path));
    ASSERT_TRUE(fresh.OpenKey(kProduct + QStringLiteral("\\Form1"), false));
    // Five from each side. Fewer would mean that one instance overwrote what the other had stored.
    EXPECT_EQ(fresh.GetValueNames().size(), 10);
}

// Run by TwoProcessesOnOneFileLoseNothing in a child process; idle otherwise,
// and no CTest entry of its own (the suite's name ends in ChildProcess).
TEST(RegistryChildProcess, WritesItsValues)
{
    // The job is the path of the hive and a prefix for the value names, with a bar between them.
    // Without it this is an ordinary test run, and the test skips itself.
    const QString job = qEnvironmentVariable("TICKORA_REGISTRY_CHILD");
    if (job.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    const QStringList parts = job.split(QLatin1Char('|'));
    // A path with a bar in it would give more parts and stop the child here rather than let it
    // write to a wrong file.
    ASSERT_EQ(parts.size(), 2);
    Registry reg(std::make_shared<Hive>(parts[0]));
    reg.Open(kProduct);
    for (int i = 0; i < 100; ++i)
        reg.WriteString(QStringLiteral("Form1"), parts[1] + QString::number(i), QString::number(i));
}

TEST_F(RegistryTest, TwoProcessesOnOneFileLoseNothing)
{
    QList<QProcess*> children;
    // Different prefixes keep the names apart, so each of the 200 writes has to leave a value of
    // its own.
    for (const char* prefix : {"p", "q"}) {
        auto* child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TICKORA_REGISTRY_CHILD"), path + QLatin1Char('|') + QLatin1String(prefix));
        child->setProcessEnvironment(env);
        // Starts this same test program again, limited to the child's suite, so the parent's tests
        // do not run a second time inside it.
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=RegistryChildProcess.*")});
        children << child;
    }
    // Waiting begins after both have been started. Waiting inside the first loop would run them
    // one after the other, and they would never compete for the file.
    for (QProcess* child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        // GoogleTest ends with a code other than 0 when a test fails, so an error raised in a
        // child shows up here along with its output.
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
        delete child;
    }
    Registry reg(std::make_shared<Hive>(path));
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Form1"), false));
    EXPECT_EQ(reg.GetValueNames().size(), 200);
}

TEST_F(RegistryTest, SmallHiveOnAFullDiskKeepsTheOldFile)
{
    Registry reg(hive);
    reg.Open(kProduct);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("old"));
    const QByteArray old = readBytes(path);
    ASSERT_LT(old.size(), 1024);
    // The limit allows eight bytes more than the old file has. The new text is 200 characters
    // instead of 3, so the new file is 197 bytes too long for the old size and cannot be
    // completed.
    const std::string result = onFullDisk(old.size() + 8, [&] {
        Registry child(std::make_shared<Hive>(path));
        child.Open(kProduct);
        // The error is turned into text inside the function, since the result is handed back as a
        // string.
        return raised([&] { child.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QString(200, u'n')); });
    });
    EXPECT_EQ(result, "ERegistryException: Failed to set data for 'v'");
    EXPECT_EQ(readBytes(path), old);
}

TEST_F(RegistryTest, BatchStoresEveryChangeWithOneReplace)
{
    Registry reg(hive);
    reg.Open(kProduct);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("kept"), QStringLiteral("1"));
    // Taken before the batch, to compare with the file from inside it.
    const QByteArray before = readBytes(path);
    const QString folder = QFileInfo(path).absolutePath();
    const int replaces = countReplaces(folder, QStringLiteral("registry.reg"), [&] {
        Registry::Batch(
            [&] {
                // Uses the same hive that is passed to Batch below. The batch belongs to that
                // hive, so a Registry on another one would write straight to the file.
                Registry inner(hive);
                inner.Open(kProduct);
                for (int i = 0; i < 20; ++i)
                    inner.WriteInteger(QStringLiteral("Form1.Sub%1").arg(i % 3), QStringLiteral("v%1").arg(i), i);
                // Reads inside see the changes; the file does not yet.
                EXPECT_EQ(inner.ReadInteger(QStringLiteral("Form1.Sub1"), QStringLiteral("v4"), -1), 4);
                EXPECT_EQ(readBytes(path), before);
            },
            hive);
    });
    // Twenty writes in three sections, and the file is replaced once. Stored singly, they would
    // replace it again and again.
    EXPECT_EQ(replaces, 1);
    Registry fresh(std::make_shared<Hive>(path));
    fresh.Open(kProduct);
    // The last of the twenty, 19 % 3 being 1 again. With the value written before the batch it
    // shows that the one replace carried both old and new.
    EXPECT_EQ(fresh.ReadInteger(QStringLiteral("Form1.Sub1"), QStringLiteral("v19"), -1), 19);
    EXPECT_EQ(fresh.ReadString(QStringLiteral("Form1"), QStringLiteral("kept"), QString()), QStringLiteral("1"));
}

TEST_F(RegistryTest, BatchThatFailsStoresNothing)
{
    Registry reg(hive);
    reg.Open(kProduct);
    reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("old"));
    const QByteArray before = readBytes(path);

    // An error inside: nothing of the batch is stored, and the tree is as on disk.
    EXPECT_EQ(raised([&] {
                  // The exception has to pass through Batch unchanged, so the caller sees the
                  // original "stop".
                  Registry::Batch(
                      [&] {
                          reg.WriteString(QStringLiteral("Form1"), QStringLiteral("v"), QStringLiteral("new"));
                          throw ERegistryException(QStringLiteral("stop"));
                      },
                      hive);
              }),
              "ERegistryException: stop");
    EXPECT_EQ(readBytes(path), before);
    // Read through the hive that held the change. The file alone would not show whether the tree
    // in memory had been taken back too.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Form1"), QStringLiteral("v"), QString()), QStringLiteral("old"));

    // A full disk at the end: the reason is the error, nothing is half stored.
    const std::string result = onFullDisk(before.size() + 100, [&] {
        auto child = std::make_shared<Hive>(path);
        return raised([&] {
            Registry::Batch(
                [&] {
                    Registry r(child);
                    r.Open(kProduct);
                    // Each entry takes at least 14 bytes in the file, so 30 need more than 400
                    // where the limit leaves 100.
                    for (int i = 0; i < 30; ++i)
                        r.WriteString(QStringLiteral("Form1"), QStringLiteral("n%1").arg(i), QStringLiteral("value"));
                },
                child);
        });
    });
    // The writes inside succeeded in memory and the failure comes at the end, so the message names
    // the file and the system's reason instead of a single value.
    EXPECT_EQ(result, "ERegistryException: Cannot write " + path.toStdString() + ": File too large");
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(RegistryTest, KilledWriteLeavesTheOldOrTheNewHive)
{
    // Writes 1000 values into ten keys as one batch, so the file is replaced in one go. The names
    // are the same in every call and the text alone differs.
    auto fill = [](const std::shared_ptr<Hive>& h, const QString& text) {
        Registry::Batch(
            [&] {
                Registry r(h);
                r.Open(kProduct);
                for (int i = 0; i < 1000; ++i)
                    r.WriteString(QStringLiteral("Form%1").arg(i % 10), QStringLiteral("value%1").arg(i), text.arg(i));
            },
            h);
    };
    fill(hive, QStringLiteral("old %1"));
    const QByteArray oldBytes = readBytes(path);
    const QString other = dir.path() + QStringLiteral("/other.reg");
    QElapsedTimer timer;
    timer.start();
    // Written to another file for two purposes: to learn the exact bytes of a finished save and to
    // measure how long it takes. Since a fill overwrites every value of the one before, the bytes
    // are also right for a save over the old hive.
    fill(std::make_shared<Hive>(other), QStringLiteral("the new value number %1"));
    const qint64 writeUs = timer.nsecsElapsed() / 1000;
    const QByteArray newBytes = readBytes(other);

    std::mt19937 random(4242);
    // From 0 to twice the measured time and 2000 microseconds more, so that some kills come early,
    // some during the write and some after its end.
    std::uniform_int_distribution<long> delay(0, long(writeUs) * 2 + 2000);
    int interrupted = 0;
    for (int round = 0; round < 30; ++round) {
        // Every round starts from the old content, since the round before may have finished its
        // write.
        writeBytes(path, oldBytes);
        const bool finished = killedAfter(delay(random), [&] {
            fill(std::make_shared<Hive>(path), QStringLiteral("the new value number %1"));
        });
        interrupted += finished ? 0 : 1;
        const QByteArray now = readBytes(path);
        // Nothing in between is allowed: a shortened or mixed file equals neither of the two.
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
    }
    // If every child had finished before its kill, the rounds would have shown nothing about
    // interrupted writes.
    EXPECT_GT(interrupted, 0) << "no write was cut short";
}

TEST_F(RegistryTest, CurrentHiveFollowsTheConfigurationFolder)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // The fixture's path is this folder with the hive's usual subfolder and file name, so the
    // comparison checks that these are appended to the configuration folder.
    EXPECT_EQ(Hive::current()->filePath(), path);
    // Made without a hive, so it uses the current one. Open creates the key, and with that the
    // file.
    Registry reg;
    EXPECT_EQ(reg.Open(kProduct), kProduct);
    EXPECT_TRUE(QFileInfo::exists(path));

    Hive::setCurrentFile(dir.path() + QStringLiteral("/explicit.reg"));
    EXPECT_EQ(Hive::current()->filePath(), dir.path() + QStringLiteral("/explicit.reg"));
    // An empty name ends the explicit choice and brings back the file from the configuration
    // folder. Otherwise later tests in this process would go on using explicit.reg.
    Hive::setCurrentFile(QString());
    EXPECT_EQ(Hive::current()->filePath(), path);
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
