/*
 * Checks where the program keeps its data, how it reads its command line, and how it takes over
 * the account set that an earlier run left inside a build folder. The tests lay out throwaway
 * folders with write, call ProgramFolder, CommandLine or EarlierAccountSet, and compare the
 * returned choice, text or files on disk. The take-over tests share the folder made by
 * makeEarlierBuild, and their assertions repeat its file names, so the two must change together. A
 * ScriptedPrompt answers the dialogs and needs its answer before offer is called.
 */
#include "app/AppInfo.h"
#include "app/CommandLine.h"
#include "app/EarlierAccountSet.h"
#include "app/SingleInstance.h"
#include "core/ProgramFolder.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

namespace {

// A failed QVERIFY2 in here records the failure but returns only from this helper, so the calling
// test carries on with its next line.
void write(const QString &path, const QByteArray &bytes = "x") {
    // QFile does not create missing parent folders, so a path such as CMakeFiles/rules.ninja needs
    // its folder made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// The marker keeps a missing file apart from an empty one. Two missing files still compare equal,
// so a test that compares two reads must also check that one of them exists.
QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Everything directly inside a folder, hidden entries too, in byte order.
QStringList entries(const QString &folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
    // QDir sorts without regard to case by default. Sorting again puts capitals first, so
    // PrintFormat comes before backup, which is the order the expected lists use.
    names.sort();
    return names;
}

// A build folder as an earlier ./run left it: the build's files and a shop's program folder.
void makeEarlierBuild(const QString &folder) {
    // The first four files are build products, which a take-over must leave behind. The other five
    // belong to the shop and must all arrive.
    write(folder + u"/CMakeCache.txt"_s);
    write(folder + u"/build.ninja"_s);
    write(folder + u"/libqimora_core.a"_s);
    write(folder + u"/CMakeFiles/rules.ninja"_s);
    write(folder + u"/Default.ini"_s, "[dl]\nuser=sa\n");
    write(folder + u"/data/data.db"_s, "the shop's sales");
    write(folder + u"/PrintFormat/xsd.frf"_s, "edited template");
    write(folder + u"/backup/2026-12-01.db"_s, "a backup");
    write(folder + u"/image.jpg"_s, "picture");
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name.
class tst_ProgramFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choiceFollowsOptionEnvironmentPortablePerUser_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("executableFiles");
        QTest::addColumn<QString>("expected");  // "option", "env", "exe" or "user"
        const QStringList none;
        // All the sources are present at once here, and each later row removes the strongest one
        // left, so the rows prove the order of precedence and not just that each source works.
        QTest::newRow("--home wins")
            << u"/srv/shop"_s << u"/env"_s << QStringList{u"Default.ini"_s} << u"option"_s;
        QTest::newRow("QIMORA_HOME next")
            << QString() << u"/env"_s << QStringList{u"Default.ini"_s} << u"env"_s;
        QTest::newRow("portable with Default.ini")
            << QString() << QString() << QStringList{u"Default.ini"_s} << u"exe"_s;
        QTest::newRow("portable with data/")
            << QString() << QString() << QStringList{u"data/data.db"_s} << u"exe"_s;
        QTest::newRow("bare executable folder") << QString() << QString() << none << u"user"_s;
        // The CMake marker outweighs the shop files: Default.ini or data/data.db alone would make
        // the folder portable, but next to CMakeCache.txt they do not.
        QTest::newRow("build tree holding a shop is no program folder")
            << QString() << QString()
            << QStringList{u"CMakeCache.txt"_s, u"Default.ini"_s, u"data/data.db"_s} << u"user"_s;
        // A subproject's build folder has no CMakeCache.txt of its own, so a CMakeFiles folder
        // must be enough to recognise a build tree.
        QTest::newRow("build tree of a subproject")
            << QString() << QString() << QStringList{u"CMakeFiles/x.cmake"_s, u"Default.ini"_s}
            << u"user"_s;
    }
    void choiceFollowsOptionEnvironmentPortablePerUser() {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QStringList, executableFiles);
        QFETCH(QString, expected);
        QTemporaryDir exe;
        for (const QString &f : executableFiles)
            write(exe.filePath(f));
        // This path still contains "..", so /tmp/a/../user/qimora has to come back as
        // /tmp/user/qimora. The test never creates the folder, so choose must name it without
        // needing it to exist.
        const QString user = exe.filePath(u"../user/qimora"_s);
        const ProgramFolder::Choice c =
            ProgramFolder::choose(option, environment, exe.path(), user);
        // Turns the row's short key into the folder and source to expect. The hash is const, so a
        // misspelt key would give an empty folder instead of a new entry.
        const QHash<QString, std::pair<QString, ProgramFolder::Source>> wanted{
            {u"option"_s, {option, ProgramFolder::Source::Option}},
            {u"env"_s, {environment, ProgramFolder::Source::Environment}},
            {u"exe"_s, {exe.path(), ProgramFolder::Source::Portable}},
            {u"user"_s, {QDir::cleanPath(user), ProgramFolder::Source::PerUser}},
        };
        QCOMPARE(c.folder, QDir::cleanPath(wanted[expected].first));
        QCOMPARE(c.source, wanted[expected].second);
    }

    void namesTheDesktopKnowsTheProgramBy() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // XDG_DATA_HOME takes precedence over HOME for the data folder, so it has to be unset for
        // the temporary home to count.
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        // The names must be set before the checks, which read the desktop file name and version
        // back from the application object.
        AppInfo::setApplicationNames();
        QCOMPARE(ProgramFolder::perUserFolder(), home.path() + u"/.local/share/qimora"_s);
        QCOMPARE(QGuiApplication::desktopFileName(), u"qimora"_s);
        QCOMPARE(QCoreApplication::applicationVersion(), AppInfo::versionNumber());
        QCOMPARE(AppInfo::version(), u"v"_s + AppInfo::versionNumber());
        // The window icon drawn at build time travels inside the program.
        QCOMPARE(QImage(u":/icons/qimora.png"_s).size(), QSize(256, 256));
        qputenv("HOME", oldHome);
        // qgetenv returns an empty array for an unset variable, so in that case the variable stays
        // unset.
        if (!oldData.isEmpty())
            qputenv("XDG_DATA_HOME", oldData);
    }

    // textHas is a substring to look for. Every text contains the empty string, so rows that leave
    // it empty check only the action and the folder.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("textHas");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << int(A::Run) << QString() << QString();
        QTest::newRow("--home DIR")
            << QStringList{u"--home"_s, u"/tmp/店"_s} << int(A::Run) << u"/tmp/店"_s << QString();
        QTest::newRow("--home=DIR")
            << QStringList{u"--home=/srv/a b"_s} << int(A::Run) << u"/srv/a b"_s << QString();
        // Qt's options stand on both sides of --home, and two of them take a value. Neither
        // "offscreen" nor "fusion" may be reported as a stray argument.
        QTest::newRow("Qt's own options pass")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s,  u"fusion"_s,
                           u"--home"_s,    u"/x"_s,        u"-reverse"_s}
            << int(A::Run) << u"/x"_s << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << int(A::Version) << QString()
                                   << u"qimora "_s + AppInfo::versionNumber() + u'\n';
        QTest::newRow("-v") << QStringList{u"-v"_s} << int(A::Version) << QString()
                            << AppInfo::versionNumber();
        QTest::newRow("--help") << QStringList{u"--help"_s} << int(A::Help) << QString()
                                << u"--home <DIR>"_s;
        QTest::newRow("help names the program")
            << QStringList{u"-h"_s} << int(A::Help) << QString() << u"Usage: qimora [options]"_s;
        QTest::newRow("unknown option") << QStringList{u"--hme"_s, u"/x"_s} << int(A::Error)
                                        << QString() << u"不认识的选项：--hme"_s;
        QTest::newRow("stray argument")
            << QStringList{u"/tmp/shop"_s} << int(A::Error) << QString() << u"/tmp/shop"_s;
        QTest::newRow("--home without a folder")
            << QStringList{u"--home"_s} << int(A::Error) << QString() << u"--home 后面缺少文件夹"_s;
        // An empty value after the equals sign counts as a missing folder and gets the same
        // message as a bare --home, so it cannot pass for "no folder given".
        QTest::newRow("--home with an empty folder") << QStringList{u"--home="_s} << int(A::Error)
                                                     << QString() << u"--home 后面缺少文件夹"_s;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, home);
        QFETCH(QString, textHas);
        // parse expects the program's own path first, as in argv, and must not treat it as a stray
        // argument.
        const CommandLine c = CommandLine::parse(QStringList{u"/usr/bin/qimora"_s} + arguments);
        QCOMPARE(int(c.action), action);
        QCOMPARE(c.home, home);
        QVERIFY2(c.text.contains(textHas), qPrintable(c.text));
        if (c.action == CommandLine::Action::Error)
            QVERIFY(c.text.contains(u"--help"_s));
    }

    void earlierBuildFoldersAreFoundFromTheBuildTree() {
        QTemporaryDir tree;
        const QString release = tree.filePath(u"build/release"_s);
        const QString test = tree.filePath(u"build/test"_s);
        makeEarlierBuild(release);
        // The cache file marks this folder as a build tree. It holds no shop, so the search from
        // here must return its sibling release and leave itself out.
        write(test + u"/CMakeCache.txt"_s);
        QCOMPARE(ProgramFolder::earlierBuildFolders(release), QStringList{release});
        QCOMPARE(ProgramFolder::earlierBuildFolders(test), QStringList{release});
        // An installed program or a portable folder never looks for one.
        write(tree.filePath(u"usr/bin/data/data.db"_s));
        // This folder does hold a database, but it has no CMake marker, so the list stays empty.
        QCOMPARE(ProgramFolder::earlierBuildFolders(tree.filePath(u"usr/bin"_s)), QStringList{});
    }

    void takeOverCopiesTheShopAndLeavesTheBuild() {
        QTemporaryDir tree;
        const QString release = tree.filePath(u"build/release"_s);
        const QString user = tree.filePath(u"home/.local/share/qimora"_s);
        makeEarlierBuild(release);
        test::ScriptedPrompt prompt;
        prompt.answer(QMessageBox::Yes);
        QCOMPARE(EarlierAccountSet::offer(release, user), EarlierAccountSet::Outcome::Copied);
        // The first message is the question and names both folders. The second follows the copy
        // and names the source again.
        QCOMPARE(prompt.messages().size(), 2);
        QVERIFY(prompt.messages()[0].text.contains(QDir::toNativeSeparators(release)));
        QVERIFY(prompt.messages()[0].text.contains(QDir::toNativeSeparators(user)));
        QVERIFY(prompt.lastText().contains(QDir::toNativeSeparators(release)));

        for (const char *file : {"data/data.db", "Default.ini", "PrintFormat/xsd.frf",
                                 "backup/2026-12-01.db", "image.jpg"}) {
            const QString name = QString::fromLatin1(file);
            QCOMPARE(read(user + u'/' + name), read(release + u'/' + name));
            QVERIFY2(QFile::exists(release + u'/' + name), file);  // copied, never moved
        }
        for (const char *file : {"CMakeCache.txt", "build.ninja", "libqimora_core.a", "CMakeFiles"})
            QVERIFY2(!QFileInfo::exists(user + u'/' + QString::fromLatin1(file)), file);
        // The full listing also catches extras that the checks above do not name, such as a hidden
        // temporary file left by the copy.
        QCOMPARE(entries(user), (QStringList{u"Default.ini"_s, u"PrintFormat"_s, u"backup"_s,
                                             u"data"_s, u"image.jpg"_s}));

        // Once the folder has its account set, nothing is asked again.
        prompt.clear();
        // The copied data in the user folder is what stops a second offer, even though the release
        // folder still holds its shop. No answer is scripted because no dialog may appear.
        QCOMPARE(EarlierAccountSet::offer(release, user), EarlierAccountSet::Outcome::NotOffered);
        QVERIFY(prompt.messages().isEmpty());
    }

    void declinedOrRunningEarlierProgramCopiesNothing() {
        QTemporaryDir tree;
        const QString release = tree.filePath(u"build/release"_s);
        const QString user = tree.filePath(u"user"_s);
        makeEarlierBuild(release);
        test::ScriptedPrompt prompt;
        prompt.answer(QMessageBox::No);
        QCOMPARE(EarlierAccountSet::offer(release, user), EarlierAccountSet::Outcome::Declined);
        QVERIFY(!QFileInfo::exists(user + u"/data/data.db"_s));

        // Holding the instance of the release folder makes the earlier program look as if it were
        // still running there.
        SingleInstance running(release);
        QVERIFY(running.acquire());
        prompt.clear();
        prompt.answer(QMessageBox::Yes);
        // Getting Failed and not NotOffered also shows that the No given above is not remembered:
        // the offer comes again while the user folder has no account set.
        QCOMPARE(EarlierAccountSet::offer(release, user), EarlierAccountSet::Outcome::Failed);
        QVERIFY(prompt.lastText().contains(u"请先退出它"_s));
        QVERIFY(!QFileInfo::exists(user + u"/data/data.db"_s));
    }

    void copyIntoAnUnusableFolderSaysWhyAndKeepsTheSource() {
        QTemporaryDir tree;
        const QString release = tree.filePath(u"build/release"_s);
        makeEarlierBuild(release);
        // A regular file stands where a parent folder would be needed, so creating file/qimora
        // fails whatever permissions the test runs with.
        write(tree.filePath(u"file"_s));
        QString why;
        QVERIFY(!EarlierAccountSet::copy(release, tree.filePath(u"file/qimora"_s), &why));
        QVERIFY2(why.contains(QDir::toNativeSeparators(tree.filePath(u"file/qimora"_s))),
                 qPrintable(why));
        QCOMPARE(read(release + u"/data/data.db"_s), QByteArray("the shop's sales"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
QTEST_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
