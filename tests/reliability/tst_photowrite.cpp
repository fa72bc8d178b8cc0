// The one write, the photo path of a product, while the table is under other hands: another
// program changes Cad_Produtos.DB between the fetch and the post (a price, an appended record),
// the file is read-only, or the disk refuses the bytes. Either the write goes through and
// touches only the Foto bytes of that record (and the header's change counter), or it fails
// with a clear error and leaves the file as it was; the other program's change is never lost.
// The post goes through the product query of the open window, as the photo window posts it.

#include "Application.h"
#include "DataSet.h"
#include "ExceptionHandler.h"
#include "LookupScreen.h"
#include "SampleCatalogueGenerator.h"
#include "SampleEdgeCases.h"
#include "SampleParadoxExport.h"
#include "Session.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace tfx;
using namespace tfx::reliability;
using tfx::sample::SampleCatalogueData;
using tfx::sample::SampleProduct;

namespace {

// Where the fields of a Cad_Produtos record lie: Produto A15, Descricao A80, Aplicacao A255,
// Preco_Tabela $, Grosso $, Referencia A50, Unidade A10, Foto A255, Inativo A1.
constexpr int PrecoTabelaOffset = 15 + 80 + 255;
constexpr int FotoOffset = PrecoTabelaOffset + 8 + 8 + 50 + 10;
constexpr int FotoWidth = 255;
constexpr int ChangeCounterOffset = 0x2D;

const QString RecordChanged = QStringLiteral("Record changed by another user.");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a product's record starts in the file: its code, padded to the field's width, followed
// by its description. Read from the bytes, without the engine.
qsizetype recordOffset(const QByteArray& file, const SampleProduct& product)
{
    QByteArray key = product.produto.toLatin1();
    key.append(QByteArray(15 - key.size(), '\0'));
    key.append(product.descricao.left(10).toLatin1());
    return file.indexOf(key);
}

// A Paradox money value: a big-endian double whose sign bit is set for positive numbers and
// every bit inverted for negative ones.
QByteArray paradoxMoney(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = value >= 0 ? bits ^ (quint64(1) << 63) : ~bits;
    QByteArray bytes(8, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

enum class OtherWrite
{
    ThisPriceInPlace,
    OtherPriceInPlace,
    ThisPriceRewritten,
    OtherPriceRewritten,
    AppendedRewritten
};

} // namespace

class TestPhotoWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void anotherProgramWritesMeanwhile_data();
    void anotherProgramWritesMeanwhile();
    void readOnlyTable_data();
    void readOnlyTable();
    void diskRefusesTheBytes_data();
    void diskRefusesTheBytes();

private:
    void openOn(const QString& folder);
    void startPhotoChange(const SampleProduct& product);
    QStringList post();
    void checkOnlyFotoChanged(const QByteArray& before, const QByteArray& after,
                              const SampleProduct& product) const;
    void checkShown(const SampleProduct& product, const QString& foto, double price);

    QTemporaryDir m_temp;
    QString m_folder;
    QString m_table;
    SampleCatalogueData m_data;
    int m_target = -1; // the product whose photo changes: active, without a photo yet
    int m_other = -1;  // another active product
    QString m_newFoto;
    std::unique_ptr<LookupScreen> m_screen;
};

void TestPhotoWrite::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_folder = m_temp.filePath(QStringLiteral("catalogue"));
    m_table = m_folder + QStringLiteral("/Cad_Produtos.DB");
    sample::SampleCatalogueOptions options;
    options.outputFolder = m_folder;
    m_data = sample::SampleCatalogueGenerator(options).generate();
    for (int p = sample::edge::specialProductCount; p < m_data.products.size(); ++p) {
        const SampleProduct& product = m_data.products[p];
        if (product.inativo != QLatin1String("F") || !product.precoTabela)
            continue;
        if (m_target < 0 && product.foto.isEmpty())
            m_target = p;
        else if (m_other < 0 && !product.foto.isEmpty())
            m_other = p;
    }
    QVERIFY(m_target >= 0 && m_other >= 0);
    // A real picture: the photo window loads it once the post went through.
    m_newFoto = m_temp.filePath(QStringLiteral("fotos/nova foto.bmp"));
    QVERIFY(QDir().mkpath(QFileInfo(m_newFoto).path()));
    QFile picture(m_newFoto);
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray::fromHex("424d3a000000000000003600000028000000010000000100000001"
                                      "00180000000000040000000000000000000000000000000000"
                                      "0000ffffff00"));
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
}

void TestPhotoWrite::cleanup()
{
    m_screen.reset();
}

// A fresh copy of the catalogue in `folder` and the window on it.
void TestPhotoWrite::openOn(const QString& folder)
{
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    sample::SampleParadoxExport::write(m_data, folder, {});
    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(folder));
    m_screen = std::make_unique<LookupScreen>();
    m_screen->open();
    QCOMPARE(m_screen->takeErrors(), QStringList());
}

// The product on the current row, its Foto set in the product query, not yet posted.
void TestPhotoWrite::startPhotoChange(const SampleProduct& product)
{
    m_screen->search("EAplicacao", product.produto);
    DataSet& products = m_screen->products();
    QCOMPARE(products.fetchedCount(), 1);
    products.edit();
    products.fieldByName(QStringLiteral("Foto")).setAsString(m_newFoto);
}

// Posts as an event handler does: an error goes to the error box.
QStringList TestPhotoWrite::post()
{
    runHandler([this] { m_screen->products().post(); });
    return m_screen->takeErrors();
}

// Every byte that differs lies in the product's Foto field or is the header's change counter,
// and the field holds the new path.
void TestPhotoWrite::checkOnlyFotoChanged(const QByteArray& before, const QByteArray& after,
                                          const SampleProduct& product) const
{
    QCOMPARE(after.size(), before.size());
    const qsizetype record = recordOffset(before, product);
    QVERIFY(record > 0);
    const qsizetype foto = record + FotoOffset;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && i != ChangeCounterOffset)
            QVERIFY2(i >= foto && i < foto + FotoWidth, qPrintable(QString::number(i)));
    }
    QByteArray field = m_newFoto.toLatin1();
    field.append(QByteArray(FotoWidth - field.size(), '\0'));
    QCOMPARE(after.mid(foto, FotoWidth), field);
}

// What a new search by the product's code shows: its photo path and standard price.
void TestPhotoWrite::checkShown(const SampleProduct& product, const QString& foto, double price)
{
    m_screen->search("EAplicacao", product.produto);
    DataSet& products = m_screen->products();
    QCOMPARE(products.fetchedCount(), 1);
    QCOMPARE(products.fieldByName(QStringLiteral("Foto")).asString(), foto);
    QCOMPARE(products.fieldByName(QStringLiteral("Preco_Tabela")).asFloat(), price);
}

void TestPhotoWrite::anotherProgramWritesMeanwhile_data()
{
    QTest::addColumn<int>("otherWrite");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("photoWindow"); // through the photo window's button and dialog

    QTest::newRow("this record's price, in place")
        << int(OtherWrite::ThisPriceInPlace) << true << false;
    QTest::newRow("another record's price, in place")
        << int(OtherWrite::OtherPriceInPlace) << false << false;
    QTest::newRow("this record's price, table rewritten")
        << int(OtherWrite::ThisPriceRewritten) << true << false;
    QTest::newRow("another record's price, table rewritten")
        << int(OtherWrite::OtherPriceRewritten) << false << false;
    QTest::newRow("record appended, table rewritten")
        << int(OtherWrite::AppendedRewritten) << false << false;
    QTest::newRow("photo window: this record's price, in place")
        << int(OtherWrite::ThisPriceInPlace) << true << true;
    QTest::newRow("photo window: record appended, table rewritten")
        << int(OtherWrite::AppendedRewritten) << false << true;
}

void TestPhotoWrite::anotherProgramWritesMeanwhile()
{
    QFETCH(int, otherWrite);
    QFETCH(bool, refused);
    QFETCH(bool, photoWindow);
    openOn(m_folder);
    const SampleProduct& target = m_data.products[m_target];

    // The other program's write, between the fetch and the post.
    const OtherWrite write = OtherWrite(otherWrite);
    const bool onTarget =
        write == OtherWrite::ThisPriceInPlace || write == OtherWrite::ThisPriceRewritten;
    SampleProduct changed = m_data.products[onTarget ? m_target : m_other];
    changed.precoTabela = *changed.precoTabela + 10;
    SampleProduct appended = m_data.products[m_other];
    appended.produto = QStringLiteral("199999");
    QByteArray before;
    const auto otherProgramWrites = [&] {
        if (write == OtherWrite::ThisPriceInPlace || write == OtherWrite::OtherPriceInPlace) {
            QByteArray file = contents(m_table);
            const qsizetype record = recordOffset(file, changed);
            QVERIFY(record > 0);
            file.replace(record + PrecoTabelaOffset, 8, paradoxMoney(*changed.precoTabela));
            file[ChangeCounterOffset] = char(file[ChangeCounterOffset] + 1);
            QFile out(m_table);
            QVERIFY(out.open(QIODevice::ReadWrite));
            QCOMPARE(out.write(file), file.size());
        } else {
            SampleCatalogueData rewritten = m_data;
            if (write == OtherWrite::AppendedRewritten)
                rewritten.products.append(appended);
            else
                rewritten.products[onTarget ? m_target : m_other] = changed;
            sample::SampleParadoxExport::write(rewritten, m_folder, {});
        }
        before = contents(m_table);
    };

    QStringList errors;
    if (photoWindow) {
        // While the clerk picks the file in the photo window's dialog.
        m_screen->search("EAplicacao", target.produto);
        QVERIFY(m_screen->photoCommand([&](QWidget* window) {
            const auto answered = uitest::onNextModal([&](QWidget* modal) {
                otherProgramWrites();
                auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(m_newFoto);
                QTest::keyClick(name, Qt::Key_Return);
            });
            auto* button = window->findChild<QWidget*>(QStringLiteral("SBAlterarFoto"));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QVERIFY(*answered);
            errors = m_screen->takeErrors();
        }));
    } else {
        startPhotoChange(target);
        otherProgramWrites();
        errors = post();
    }
    const QByteArray after = contents(m_table);
    if (refused) {
        QCOMPARE(errors, QStringList{RecordChanged});
        QCOMPARE(after, before);
    } else {
        QCOMPARE(errors, QStringList());
        checkOnlyFotoChanged(before, after, target);
    }

    // The other program's change is there, and ours where it went through.
    if (write == OtherWrite::AppendedRewritten)
        checkShown(appended, appended.foto, *appended.precoTabela);
    else
        checkShown(changed, onTarget ? QString() : changed.foto, *changed.precoTabela);
    checkShown(target, refused ? QString() : m_newFoto,
               onTarget ? *changed.precoTabela : *target.precoTabela);
    QCOMPARE(m_screen->takeErrors(), QStringList());
}

void TestPhotoWrite::readOnlyTable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no write permission") << "chmod";
    QTest::newRow("immutable attribute") << "chattr";
    QTest::newRow("read-only mount") << "mount";
}

// Root may write whatever the permissions say; the table is refused all the same, as a shop's
// read-only share would refuse it.
void TestPhotoWrite::readOnlyTable()
{
    QFETCH(QString, how);
    openOn(m_folder);
    const SampleProduct& target = m_data.products[m_target];
    startPhotoChange(target);

    if (how == QLatin1String("chmod")) {
        QVERIFY(
            QFile::setPermissions(m_table, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (how == QLatin1String("chattr")) {
        if (!run(QStringLiteral("chattr"), {QStringLiteral("+i"), m_table}))
            QSKIP("chattr +i does not work here");
    } else if (!run(QStringLiteral("mount"), {QStringLiteral("--bind"), m_folder, m_folder})) {
        QSKIP("Cannot bind-mount here");
    }
    const auto undo = qScopeGuard([&] {
        if (how == QLatin1String("chattr"))
            run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_table});
        else if (how == QLatin1String("mount"))
            run(QStringLiteral("umount"), {m_folder});
    });
    if (how == QLatin1String("mount") &&
        !run(QStringLiteral("mount"),
             {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), m_folder}))
        QSKIP("Cannot remount read-only here");

    const QByteArray before = contents(m_table);
    const QStringList errors = post();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Table is read only.")), qPrintable(errors[0]));
    QCOMPARE(contents(m_table), before);
    checkShown(target, QString(), *target.precoTabela);
}

void TestPhotoWrite::diskRefusesTheBytes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("mustFail");
    // A small file system of its own, filled up: the patch writes over bytes the file already
    // has, so it needs no new space and may well go through.
    QTest::newRow("file system full") << "full" << false;
    // The system accepts only the first bytes of the write and refuses the rest, as a quota or
    // a failing disk may: what was written must not stay.
    QTest::newRow("write cut short") << "short" << true;
}

void TestPhotoWrite::diskRefusesTheBytes()
{
    QFETCH(QString, how);
    QFETCH(bool, mustFail);
    const QString mountPoint = m_temp.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    if (how == QLatin1String("full") &&
        !run(QStringLiteral("mount"),
             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
              QStringLiteral("size=1m"), QStringLiteral("tfx-full"), mountPoint}))
        QSKIP("Cannot mount a tmpfs here");
    const auto unmount = qScopeGuard([&] {
        m_screen.reset();
        if (how == QLatin1String("full"))
            run(QStringLiteral("umount"), {mountPoint});
    });
    const QString folder = mountPoint + QStringLiteral("/catalogue");
    const QString table = folder + QStringLiteral("/Cad_Produtos.DB");
    openOn(folder);
    const SampleProduct& target = m_data.products[m_target];
    startPhotoChange(target);
    const QByteArray before = contents(table);

    QStringList errors;
    if (how == QLatin1String("full")) {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        errors = post();
    } else {
        // The write of the Foto field may go four bytes into it.
        const qsizetype limit = recordOffset(before, target) + FotoOffset + 4;
        const struct rlimit cut = {rlim_t(limit), RLIM_INFINITY};
        struct rlimit saved;
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &cut) == 0);
        errors = post();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    const QByteArray after = contents(table);
    QVERIFY(!mustFail || !errors.isEmpty());
    if (errors.isEmpty()) {
        checkOnlyFotoChanged(before, after, target);
        checkShown(target, m_newFoto, *target.precoTabela);
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot write file.")), qPrintable(errors[0]));
        QCOMPARE(after, before);
        checkShown(target, QString(), *target.precoTabela);
    }
    qInfo("%s: %s", qPrintable(how),
          errors.isEmpty() ? "written" : qPrintable(errors[0].section(QLatin1Char('\n'), 0, 0)));
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestPhotoWrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_photowrite.moc"
