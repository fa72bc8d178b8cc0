// The code page against Qt's own Windows-1252 decoder, and every byte there and back.

#include "Windows1252.h"

#include <QStringDecoder>
#include <QtTest>

using namespace tfx;

// Each private slot is run as one test case by QTEST_GUILESS_MAIN.
class TestWindows1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteThereAndBack();
    void definedBytesAsQtDecodesThem();
    void charactersWithoutAByte_data();
    void charactersWithoutAByte();
};

// Decodes all 256 bytes at once and checks that encoding gives the same bytes back. It also checks
// that the single-byte lookup agrees with bulk decoding at every position.
void TestWindows1252::everyByteThereAndBack()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWindows1252(text), std::optional<QByteArray>(all));
    for (int b = 0; b < 256; ++b)
        QCOMPARE(windows1252Char(uchar(b)), text[b]);
    // The undefined bytes stand for the control characters of their own number.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text[b].unicode(), char16_t(b));
}

void TestWindows1252::definedBytesAsQtDecodesThem()
{
    // Qt's own decoder is the reference. isValid fails when Qt cannot provide that codec.
    QStringDecoder reference("windows-1252");
    QVERIFY(reference.isValid());
    for (int b = 0; b < 256; ++b) {
        // Only the defined bytes are compared with the reference. The five undefined ones are
        // checked against their own numbers in the test above.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;
        const QByteArray byte(1, char(b));
        QCOMPARE(fromWindows1252(byte), QString(reference.decode(byte)));
    }
}

void TestWindows1252::charactersWithoutAByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Cyrillic") << QStringLiteral("\u041f");
    QTest::newRow("after a byte that has one") << QStringLiteral("A\u0100");
    // A character outside the basic plane is two surrogate units, and neither of them has a byte.
    QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600");
    // U+FFFD has no byte either, so encoding does not pass replacement characters through.
    QTest::newRow("replacement character") << QStringLiteral("\uFFFD");
}

void TestWindows1252::charactersWithoutAByte()
{
    QFETCH(QString, text);
    QVERIFY(!toWindows1252(text));
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
