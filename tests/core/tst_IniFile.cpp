/*
 * Checks IniFile against real files in a temporary folder, so that parsing, changing and saving
 * are tested together. The files are put down as raw bytes and read back through the class; after
 * a save, a second IniFile and the bytes on disk are both compared with what was set.
 */
#include "core/Gbk.h"
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace qimora;

class tst_IniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        IniFile ini;
        // A file that does not exist still loads as true, so a first start is no error and each
        // read falls back to the default given with it.
        QVERIFY(ini.load(dir.filePath(u"Default.ini"_s)));
        QCOMPARE(ini.value(u"dl"_s, u"user"_s, u"sa"_s), u"sa"_s);
        QCOMPARE(ini.flag(u"dl"_s, u"bcmm"_s, true), true);
        QCOMPARE(ini.intValue(u"dl"_s, u"cs"_s, 0), 0);
    }

    void roundTripKeepsOtherLinesAndMatchesWithoutCase() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Default.ini"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; kept\r\n[DL]\r\nUser=张三\r\n\r\n[dbdz]\r\nsfdz=F\r\n");
        f.close();

        IniFile ini(path);
        QCOMPARE(ini.value(u"dl"_s, u"user"_s), u"张三"_s);
        // The section has no cs yet and xsd does not exist at all, so these two calls cover adding
        // a key to a known section and creating a section.
        ini.setValue(u"dl"_s, u"cs"_s, u"3"_s);
        ini.setFlag(u"xsd"_s, u"yl"_s, false);
        QVERIFY(ini.save());

        IniFile again(path);
        QCOMPARE(again.value(u"dl"_s, u"USER"_s), u"张三"_s);
        QCOMPARE(again.intValue(u"dl"_s, u"cs"_s, 0), 3);
        QCOMPARE(again.flag(u"xsd"_s, u"yl"_s, true), false);
        QCOMPARE(again.value(u"dbdz"_s, u"sfdz"_s), u"F"_s);
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // The bytes show what a second reader would not: CRLF has become LF, DL and User keep
        // their spelling, and cs=3 stands directly after User, before the blank line.
        QVERIFY(back.readAll().startsWith("; kept\n[DL]\nUser=张三\ncs=3\n"));
    }

    void gbkFileFromAnEarlierInstallationIsRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Default.ini"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[dl]\nuser=" + Gbk::encode(u"王小明"_s) + "\n");
        f.close();
        QCOMPARE(IniFile(path).value(u"dl"_s, u"user"_s), u"王小明"_s);
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
