// Vorlane.ini reading and password decoding.

#include "Exception.h"
#include "IniFile.h"
#include "IntegerText.h"
#include "PasswordDecoding.h"
#include "Settings.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace tfx;

// Qt Test cases for the INI reader, the settings built from it, password decoding and integer
// conversion; each _data slot feeds rows to the slot of the same name without that suffix.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void iniReadsAsProfileService_data();
    void iniReadsAsProfileService();
    void iniMissingFileGivesDefaults();
    void iniSpecialFileGivesDefaults_data();
    void iniSpecialFileGivesDefaults();
    void iniValueCutAtReaderLimit();

    void settingsDefaults();
    void settingsDecodeBeforeCaminho();

    void decodesPassword_data();
    void decodesPassword();
    void refusesBadGroup_data();
    void refusesBadGroup();
    void convertsIntegerText_data();
    void convertsIntegerText();
};

// Each row is a file's bytes, a key looked up in section BDados and the expected string; "default"
// means the key was not found there.
void TestConfig::iniReadsAsProfileService_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[BDados]\nTipo=Interbase\n") << "Tipo"
                           << "Interbase";
    QTest::newRow("section and key case") << QByteArray("[bdados]\nTIPO=MSSQL\n") << "Tipo"
                                          << "MSSQL";
    QTest::newRow("value case kept") << QByteArray("[BDados]\nTipo=standard\n") << "Tipo"
                                     << "standard";
    QTest::newRow("blanks around")
        << QByteArray("  [ BDados ]  \r\n  Tipo  =   MSSQL  \r\n") << "Tipo"
        << "MSSQL";
    // Matching quotes are stripped, but the blanks inside them are kept; the row above shows
    // unquoted values trimmed.
    QTest::newRow("double quotes") << QByteArray("[BDados]\nCaminho=\" C:\\Dados \"\n") << "Caminho"
                                   << " C:\\Dados ";
    QTest::newRow("single quotes") << QByteArray("[BDados]\nCaminho='LOJA'\n") << "Caminho"
                                   << "LOJA";
    // Quotes that do not match are not stripped, so the value keeps both of them.
    QTest::newRow("unmatched quote kept") << QByteArray("[BDados]\nCaminho=\"LOJA'\n") << "Caminho"
                                          << "\"LOJA'";
    QTest::newRow("first key wins")
        << QByteArray("[BDados]\nTipo=MSSQL\nTipo=Interbase\n") << "Tipo"
        << "MSSQL";
    // A repeated section header does not extend the first one: Caminho under the second [BDados]
    // is not found, so the default comes back.
    QTest::newRow("first section wins")
        << QByteArray("[BDados]\nTipo=MSSQL\n[BDados]\nCaminho=X\n") << "Caminho"
        << "default";
    QTest::newRow("other section") << QByteArray("[Outro]\nTipo=MSSQL\n[BDados]\nX=1\n") << "Tipo"
                                   << "default";
    QTest::newRow("comment") << QByteArray("[BDados]\n;Tipo=MSSQL\n") << "Tipo"
                             << "default";
    // Byte 0xE3 reads as U+00E3 through the Windows-1252 mapping, and 0x80 in the next row reads
    // as the euro sign U+20AC.
    QTest::newRow("cp1252") << QByteArray("[BDados]\nSenhaBD=N\xe3o\n") << "SenhaBD"
                            << QStringLiteral("N\u00e3o");
    QTest::newRow("cp1252 euro") << QByteArray("[BDados]\nCaminho=\x80\n") << "Caminho"
                                 << QStringLiteral("\u20ac");
    QTest::newRow("empty value") << QByteArray("[BDados]\nCaminho=\n") << "Caminho"
                                 << "";
    QTest::newRow("equals in value") << QByteArray("[BDados]\nCaminho=a=b\n") << "Caminho"
                                     << "a=b";
}

void TestConfig::iniReadsAsProfileService()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniFile::fromBytes(file).readString("BDados", key, "default"), expected);
}

void TestConfig::iniMissingFileGivesDefaults()
{
    QTemporaryDir dir;
    QCOMPARE(IniFile::load(dir.filePath("Vorlane.ini")).readString("BDados", "Tipo", "Standard"),
             QString("Standard"));
    // A folder where the file should be reads as no file.
    QVERIFY(QDir(dir.path()).mkdir("Vorlane.ini"));
    QCOMPARE(IniFile::load(dir.filePath("Vorlane.ini")).readString("BDados", "Tipo", "Standard"),
             QString("Standard"));
}

// Each kind names what stands at the Vorlane.ini path: a FIFO, a symbolic link to a FIFO or to a
// device, or a regular file one byte over IniFile::MaxFileSize.
void TestConfig::iniSpecialFileGivesDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "fifo link";
    QTest::newRow("link to /dev/zero") << "/dev/zero";
    QTest::newRow("link to /dev/urandom") << "/dev/urandom";
    QTest::newRow("regular file over the size bound") << "huge";
}

// Never waits for a writer, never reads without end: the file reads as no file, at once.
void TestConfig::iniSpecialFileGivesDefaults()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Vorlane.ini");
    const QString fifo = dir.filePath("fifo");
    // For "fifo" the FIFO is made at the INI path itself; for "fifo link" it is made beside it and
    // linked below.
    if (kind.startsWith("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(kind == "fifo" ? ini : fifo).constData(), 0600), 0);
    if (kind == "fifo link")
        QVERIFY(QFile::link(fifo, ini));
    else if (kind.startsWith('/'))
        QVERIFY(QFile::link(kind, ini));
    if (kind == "huge") {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[BDados]\nTipo=Firebird\n");
        // resize pads the valid section with zero bytes, so only the size can make the load give
        // the default instead of Firebird.
        QVERIFY(file.resize(IniFile::MaxFileSize + 1));
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(IniFile::load(ini).readString("BDados", "Tipo", "Standard"), QString("Standard"));
    // One second bounds the load: opening a FIFO for reading blocks until a writer comes, and the
    // devices never end.
    QVERIFY(clock.elapsed() < 1000);
}

void TestConfig::iniValueCutAtReaderLimit()
{
    const QByteArray file = "[BDados]\nCaminho=" + QByteArray(5000, 'x') + "\n";
    // The value is cut to MaxValueLength characters, not refused and not replaced by the default.
    QCOMPARE(IniFile::fromBytes(file).readString("BDados", "Caminho", "").size(),
             IniFile::MaxValueLength);
}

// Writes content as Vorlane.ini in dir and returns the path for readSettings.
static QString writeIni(QTemporaryDir& dir, const QByteArray& content)
{
    QFile file(dir.filePath("Vorlane.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

// With no file every setting takes its default, and the counting decoder shows that nothing is
// decoded while SenhaCriptografada keeps "Vazio", so senha stays empty.
void TestConfig::settingsDefaults()
{
    QTemporaryDir dir;
    int decodes = 0;
    const Settings s = readSettings(dir.filePath("Vorlane.ini"), [&](const QString& t) {
        ++decodes;
        return t;
    });
    QCOMPARE(s.tipo, QString("Standard"));
    QCOMPARE(s.senhaBD, QStringLiteral("N\u00e3o"));
    QCOMPARE(s.senhaCriptografada, QString("Vazio"));
    QCOMPARE(s.senha, QString());
    QCOMPARE(s.caminho, QString("C:\\Sistemas\\Dados"));
    QCOMPARE(decodes, 0);
}

// The stored password is decoded as the file is read: a decoder that succeeds fills senha and
// Caminho is still read, while descriptografarSenha on "09x" throws out of readSettings.
void TestConfig::settingsDecodeBeforeCaminho()
{
    QTemporaryDir dir;
    const QString path =
        writeIni(dir, "[BDados]\nTipo=MSSQL\nSenhaBD=Sim\nSenhaCriptografada=09x\nCaminho=LOJA\n");
    const Settings good = readSettings(path, [](const QString&) { return QString("ok"); });
    QCOMPARE(good.senha, QString("ok"));
    QCOMPARE(good.caminho, QString("LOJA"));
    try {
        readSettings(path, descriptografarSenha);
        QFAIL("a stored password that does not decode must stop the reading");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QString("'09x' is not a valid integer value"));
    }
}

// Each group of three characters is read as an integer, and its low byte becomes a Windows-1252
// character; a last group of one character is dropped, and one of two characters is decoded.
void TestConfig::decodesPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");

    QTest::newRow("abc") << "097098099"
                         << "abc";
    QTest::newRow("3k+1 ignores last") << "0970980991"
                                       << "abc";
    QTest::newRow("3k+2 two-digit group") << "09709809" << QString("ab") + QChar(9);
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one char") << "9"
                              << "";
    QTest::newRow("two chars") << "65"
                               << "A";
    QTest::newRow("wraps above 255") << "321"
                                     << "A";
    QTest::newRow("negative wraps") << "-01" << QString(QChar(0xFF));
    QTest::newRow("leading blank") << " 65"
                                   << "A";
    QTest::newRow("plus sign") << "+65"
                               << "A";
    // $, x, X and 0x mark hexadecimal groups, so $41 and x41 are 65, "A", and X4a is 74, "J".
    QTest::newRow("dollar hex") << "$41"
                                << "A";
    QTest::newRow("x hex") << "x41"
                           << "A";
    QTest::newRow("X hex") << "X4a"
                           << "J";
    QTest::newRow("0x hex") << "0x4" << QString(QChar(4));
    QTest::newRow("cp1252 code") << "128" << QStringLiteral("\u20ac");
    QTest::newRow("cp1252 accent") << "227" << QStringLiteral("\u00e3");
    QTest::newRow("zero") << "000" << QString(QChar(0));
}

void TestConfig::decodesPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QCOMPARE(descriptografarSenha(stored), password);
}

// The error quotes only the group that fails: in "097ab1" the first group decodes and the message
// names "ab1".
void TestConfig::refusesBadGroup_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("group");

    QTest::newRow("letter after digit") << "09x"
                                        << "09x";
    QTest::newRow("blank after digit") << "9 1"
                                       << "9 1";
    QTest::newRow("trailing blank") << "09 "
                                    << "09 ";
    QTest::newRow("letter") << "abc"
                            << "abc";
    // Five characters split into "097" and "+$"; a sign and a prefix with no digits after them are
    // refused.
    QTest::newRow("nothing after prefix") << "097+$"
                                          << "+$";
    QTest::newRow("sign blank") << "+ 1"
                                << "+ 1";
    QTest::newRow("prefix only") << "0x"
                                 << "0x";
    QTest::newRow("blank after prefix") << "$ 1"
                                        << "$ 1";
    QTest::newRow("two signs") << "+-1"
                               << "+-1";
    // Blanks are allowed only before the sign, so a group of blanks alone has no digits.
    QTest::newRow("blanks only") << "   "
                                 << "   ";
    QTest::newRow("second group") << "097ab1"
                                  << "ab1";
}

void TestConfig::refusesBadGroup()
{
    QFETCH(QString, stored);
    QFETCH(QString, group);
    try {
        descriptografarSenha(stored);
        QFAIL("expected a conversion error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QString("'%1' is not a valid integer value").arg(group));
        QCOMPARE(e.className(), "EConvertError");
    }
}

// The edges of the 32-bit range, one of them found by fuzzing (negating the lowest integer).
void TestConfig::convertsIntegerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("highest") << "2147483647" << 2147483647;
    QTest::newRow("lowest") << "-2147483648" << int(-2147483647 - 1);
    // Hex text is read as 32 bits, so $FFFFFFFF wraps to -1, and negating it gives 1.
    QTest::newRow("all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("all bits negated") << "-$FFFFFFFF" << 1;
    // The leading zeros are skipped, and 0x80000000 is the lowest integer, which negated gives the
    // lowest integer again under two's complement wrapping.
    QTest::newRow("lowest negated") << "-x00000000080000000" << int(-2147483647 - 1);
    QTest::newRow("blanks, sign, prefix") << "  +0x7f" << 127;
}

void TestConfig::convertsIntegerText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(strToInt(text), value);
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
