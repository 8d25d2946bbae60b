// The profile's text: what a file holds reads as QSettings reads it, bytes of names that
// are not UTF-8 included, and a change rewrites the line of its key alone.

#include "framework/CProfileFile.h"
#include "framework/FileSystemName.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void sameAsQSettings_data();
    void sameAsQSettings();
    void notSettings_data();
    void notSettings();
    void changes_data();
    void changes();
};

void TestProfile::values_data()
{
    // A line of a file, and the bytes of the name it gives for [S] K.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain") << QByteArray("[S]\nK=/usr/share/api.hlp\n")
                           << QByteArray("/usr/share/api.hlp");
    QTest::newRow("blanks around") << QByteArray("[S]\n  K \t=  a b \r\n") << QByteArray("a b");
    QTest::newRow("quoted, as QSettings writes , ; = and edge spaces")
        << QByteArray("[S]\nK=\" a, b;c=d \"\n") << QByteArray(" a, b;c=d ");
    QTest::newRow("escapes") << QByteArray("[S]\nK=a\\\\b\\\"c\\td\\x41\\101\n")
                             << QByteArray("a\\b\"c\tdAA");
    QTest::newRow("a leading @ doubled") << QByteArray("[S]\nK=@@x\n") << QByteArray("@x");
    QTest::newRow("UTF-8") << QByteArray("[S]\nK=/p/caf\xc3\xa9\n") << QByteArray("/p/caf\xc3\xa9");
    QTest::newRow("Latin-1 bytes as they stand")
        << QByteArray("[S]\nK=/p/caf\xe9 \xc4.java\n") << QByteArray("/p/caf\xe9 \xc4.java");
    QTest::newRow("bytes escaped as their stand-ins") << QByteArray("[S]\nK=/p/caf\\xdce9\\x61\n")
                                                      << QByteArray("/p/caf\xe9"
                                                                    "a");
    QTest::newRow("section name escaped") << QByteArray("[%53]\nK=v\n") << QByteArray("v");
    QTest::newRow("the last of two")
        << QByteArray("[S]\nK=1\n[T]\nK=2\n[S]\nK=3\n") << QByteArray("3");
    QTest::newRow("no end of line") << QByteArray("[S]\nK=v") << QByteArray("v");
}

void TestProfile::values()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, value);
    CProfileFile profile;
    QVERIFY(profile.Parse(file));
    const std::optional<QString> read = profile.Value("S", "K");
    QVERIFY(read);
    QCOMPARE(EncodeFileName(*read), value);
    QVERIFY(!profile.Value("S", "k"));
    QVERIFY(!profile.Value("T", "Other"));
    QCOMPARE(profile.Text(), file);
}

void TestProfile::valuesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Latin-1 followed by hex digits") << QByteArray("/p/caf\xe9"
                                                                  "abc/\xff"
                                                                  "0.java");
    QTest::newRow("invalid UTF-8 of every kind") << QByteArray("\x80\xc0\xaf\xed\xa0\x80\xf5!");
    QTest::newRow("quotes, backslashes, commas") << QByteArray("\"a\\b\", c; d=e");
    QTest::newRow("edge spaces") << QByteArray("  both  ");
    QTest::newRow("controls") << QByteArray("a\tb\nc\rd\x01"
                                            "e\x7f");
    QTest::newRow("a leading @") << QByteArray("@ByteArray(x)");
    QTest::newRow("beyond the BMP") << QByteArray("/p/\xf0\x9f\x98\x80.java");
    QTest::newRow("empty") << QByteArray();
}

void TestProfile::valuesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const QByteArray escaped = CProfileFile::EscapeValue(DecodeFileName(bytes));
    // The file stays UTF-8 whatever the name holds, and gives back its bytes.
    QVERIFY(QString::fromUtf8(escaped).toUtf8() == escaped);
    QVERIFY(!escaped.contains('\n') && !escaped.contains('\r'));
    CProfileFile profile;
    QVERIFY(profile.Parse("[S]\nK=" + escaped + "\n"));
    QCOMPARE(EncodeFileName(profile.Value("S", "K").value_or("(none)")), bytes);
}

void TestProfile::sameAsQSettings_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("path") << QStringLiteral("/home/me/My Work/api.hlp");
    QTest::newRow("quoted") << QStringLiteral(" a,b;c=\"d\" ");
    QTest::newRow("escapes") << QStringLiteral("a\\b\tc\nd\x01");
    QTest::newRow("hex digit after an escape") << QStringLiteral("\x01"
                                                                 "f");
    QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9 \u4e2d \U0001F600");
    QTest::newRow("@") << QStringLiteral("@Variant");
    QTest::newRow("base64") << QStringLiteral("AdnQywADAAAAAAA8AAAAMgAAAvs=");
}

void TestProfile::sameAsQSettings()
{
    // Each reads what the other wrote: profiles of earlier runs read the same, and
    // QSettings still reads ours.
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("Recent File List/File1", value);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    CProfileFile profile;
    QVERIFY(profile.Parse(written));
    QCOMPARE(profile.Value("Recent File List", "File1").value_or("(none)"), value);
    // Our form is QSettings' own.
    QVERIFY2(written.contains("File1=" + CProfileFile::EscapeValue(value) + "\n"),
             written.constData());

    QVERIFY(profile.SetValue("Recent File List", "File2", value + "2"));
    QVERIFY(profile.SetValue("New Section", "Key", value));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(profile.Text());
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value("Recent File List/File1").toString(), value);
    QCOMPARE(settings.value("Recent File List/File2").toString(), value + "2");
    QCOMPARE(settings.value("New Section/Key").toString(), value);
}

void TestProfile::notSettings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("NUL bytes") << QByteArray("[S]\nK=v\n\0\x01\x02", 11)
                               << QString("It holds bytes that are not text.");
    QTest::newRow("a line of no key") << QByteArray("[S]\nK=v\nsome words\n")
                                      << QString("Line 3 is neither a section nor a key.");
    QTest::newRow("a section not closed")
        << QByteArray("[S\nK=v\n") << QString("Line 1 is neither a section nor a key.");
    QTest::newRow("control characters")
        << QByteArray("[S]\nK=\x1b[0m\n") << QString("Line 2 is not text.");
    QByteArray large;
    while (large.size() <= CProfileFile::kMaxSize)
        large += "[S]\nKey=value of a setting\n";
    QTest::newRow("too large") << large
                               << QString("It is larger than 8 MB, far larger than settings are.");
}

void TestProfile::notSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    CProfileFile profile;
    QString why;
    QVERIFY(!profile.Parse(file, &why));
    QCOMPARE(why, reason);
    QVERIFY(!profile.Value("S", "K"));
    QVERIFY(profile.Text().isEmpty());
}

void TestProfile::changes_data()
{
    // A file, the change of [S] K, and the file after it.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray others = "; kept\n[Other]\nK=x\n";
    QTest::newRow("the same value: no change")
        << QByteArray("[S]\nK = \"a,b\"\n") << QString("a,b") << QByteArray("[S]\nK = \"a,b\"\n");
    QTest::newRow("the key's line alone, its spacing and CR LF kept")
        << "[S]\r\nA=1\r\n  K =  old\r\nB=2\r\n" + others << QString("new")
        << "[S]\r\nA=1\r\n  K =  new\r\nB=2\r\n" + others;
    QTest::newRow("a new key after the section's last")
        << QByteArray("[S]\nA=1\n; about T\n[T]\nB=2\n") << QString("v")
        << QByteArray("[S]\nA=1\nK=v\n; about T\n[T]\nB=2\n");
    QTest::newRow("a new section at the end") << others << QString("v") << others + "\n[S]\nK=v\n";
    QTest::newRow("no end of line at the end")
        << QByteArray("[S]\nA=1") << QString("v") << QByteArray("[S]\nA=1\nK=v\n");
    QTest::newRow("the last of two")
        << QByteArray("[S]\nK=1\n[S]\nK=2\n") << QString("3") << QByteArray("[S]\nK=1\n[S]\nK=3\n");
    QTest::newRow("Latin-1 bytes of another key stay")
        << QByteArray("[S]\nL=/caf\xe9\nK=old\n") << QString::fromUtf8("/d\xc3\xa9j\xc3\xa0")
        << QByteArray("[S]\nL=/caf\xe9\nK=/d\xc3\xa9j\xc3\xa0\n");
    QTest::newRow("a name of Latin-1 bytes written")
        << QByteArray("[S]\nK=old\n") << DecodeFileName("/caf\xe9")
        << QByteArray("[S]\nK=/caf\\xdce9\n");
}

void TestProfile::changes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    CProfileFile profile;
    QVERIFY(profile.Parse(before));
    QCOMPARE(profile.SetValue("S", "K", value), before != after);
    QCOMPARE(profile.Text(), after);
    QCOMPARE(profile.Value("S", "K").value_or("(none)"), value);
    // What was written reads back as written.
    CProfileFile again;
    QVERIFY(again.Parse(profile.Text()));
    QCOMPARE(again.Value("S", "K").value_or("(none)"), value);
    QCOMPARE(again.EntryCount("S"), profile.EntryCount("S"));
}

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
