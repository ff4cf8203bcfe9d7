// Every stored or shown name of the main window and the About box is found
// where the settings file and the handlers expect it.
#include "WindowFixture.h"

#include "window/StoredNames.h"

#include <QStringList>

namespace {

// The object at `path` below (and including) `top`, or nullptr: each name
// is a direct child of the one before it, "*" one object of any name.
QObject* objectAt(QObject* top, const QString& path)
{
    const QStringList names = path.split(QLatin1Char('/'));
    if (names.isEmpty() || top->objectName() != names.first())
        return nullptr;
    QList<QObject*> level{top};
    for (qsizetype i = 1; i < names.size(); ++i) {
        QList<QObject*> next;
        for (QObject* parent : level)
            for (QObject* child : parent->children())
                if (names[i] == QLatin1String("*") || child->objectName() == names[i])
                    next.append(child);
        level = next;
    }
    return level.size() == 1 ? level.first() : nullptr;
}

class StoredNames : public WindowFixture {};

TEST_F(StoredNames, EveryNameOfTheMainWindowIsInItsPlace)
{
    start();
    for (const StoredName& n : kMainWindowNames)
        EXPECT_NE(objectAt(form.get(), QString::fromLatin1(n.path)), nullptr) << n.path << ": " << n.why;
}

TEST_F(StoredNames, EveryNameOfTheAboutBoxIsInItsPlace)
{
    for (const StoredName& n : kAboutBoxNames)
        EXPECT_NE(objectAt(about.get(), QString::fromLatin1(n.path)), nullptr) << n.path << ": " << n.why;
}

TEST_F(StoredNames, ARenamedObjectIsMissed)
{
    start();
    QCheckBox* box = part<QCheckBox>("chkStayOnTop");
    box->setObjectName(QStringLiteral("StayOnTop"));
    EXPECT_EQ(objectAt(form.get(), QStringLiteral("Form1/Dock971/Toolbar971/chkStayOnTop")), nullptr);
    box->setObjectName(QStringLiteral("chkStayOnTop"));
    box->setParent(form.get()); // out of its container: a different settings key
    EXPECT_EQ(objectAt(form.get(), QStringLiteral("Form1/Dock971/Toolbar971/chkStayOnTop")), nullptr);
}

} // namespace
