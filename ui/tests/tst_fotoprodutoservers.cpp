// Changing the photo on the database servers: a Firebird server and an ODBC data source
// (PostgreSQL through psqlODBC), each holding a private copy of the sample catalogue. Exactly
// the Foto of the product's row changes; a row another user changed in between is not written.
// Skipped where the test servers are not running.

#include "Application.h"
#include "Catalogue.h"
#include "ErrorBoxRecorder.h"
#include "OpenPictureDialog.h"
#include "PictureView.h"
#include "ServerCatalogue.h"
#include "Session.h"
#include "SpeedButton.h"
#include "UFotoProduto.h"
#include "UiTestSupport.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using namespace tfx::uitest;

// Runs the product photo window against a Firebird server and an ODBC data source, once per data
// row. For each row, openPhotoWindow loads a freshly generated sample catalogue into a database
// named after the process and dialect, opens a Catalogue on it, finds product 100001, and shows
// TFFotoProduto over qProdutos under a host widget. changePhotoTo clicks the change-photo button
// and answers the open dialog by typing a path and pressing Enter. Each test compares server rows
// read by SQL before and after the change. cleanup destroys the objects in reverse order of
// creation, so the server goes only after everything using it is gone.
Q_DECLARE_METATYPE(ServerCatalogue::Server)

namespace {

// Length of the Foto column; a longer path is expected to be stored and shown as its first 255
// characters, compared through path.left(kFotoSize).
constexpr int kFotoSize = 255;

// Gives one line per product, in product order, with every column except Foto joined by '|' and
// nulls read as empty strings, so comparing the lists taken before and after shows any write
// outside Foto; the numeric columns are cast to VARCHAR so they can be concatenated.
const QString kEveryColumnButFoto = QStringLiteral(
    "SELECT Produto || '|' || COALESCE(Descricao, '') || '|' || COALESCE(Aplicacao, '') || '|' "
    "|| COALESCE(CAST(Preco_Tabela AS VARCHAR(30)), '') || '|' "
    "|| COALESCE(CAST(Grosso AS VARCHAR(30)), '') || '|' || COALESCE(Referencia, '') || '|' "
    "|| COALESCE(Unidade, '') || '|' || COALESCE(Inativo, '') FROM Cad_Produtos ORDER BY Produto");
// Gives one line per product with its Foto; '<null>' tells a null Foto apart from an empty one.
const QString kFotos = QStringLiteral(
    "SELECT Produto || '|' || COALESCE(Foto, '<null>') FROM Cad_Produtos ORDER BY Produto");

} // namespace

class TestFotoProdutoServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void changePhoto_data();
    void changePhoto();
    void changePhotoOfARowChangedMeanwhile_data();
    void changePhotoOfARowChangedMeanwhile();

private:
    void servers();
    // The sample catalogue freshly loaded into a database of its own on `server`, and the photo
    // window over its product 100001, shown.
    void openPhotoWindow(ServerCatalogue::Server server);
    void changePhotoTo(const QString& path);
    QString currentFoto() const
    {
        return m_catalogue->qProdutos().fieldByName(QStringLiteral("Foto")).asString();
    }
    QSize shownSize() const
    {
        return m_window->findChild<PictureView*>(QStringLiteral("IFotoProduto"))->picture().size();
    }

    QTemporaryDir m_temp;
    Session m_session;
    std::unique_ptr<ServerCatalogue> m_server;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TFFotoProduto> m_window;
    ErrorBoxRecorder m_boxes;
};

void TestFotoProdutoServers::initTestCase()
{
    QVERIFY(m_temp.isValid());
}

void TestFotoProdutoServers::cleanup()
{
    // The window goes before the host passed to it as parent, and the catalogue goes before the
    // server it is connected to.
    m_window.reset();
    m_host.reset();
    m_catalogue.reset();
    m_server.reset(); // once nothing is connected to it
    // Forgets the error boxes so each test's texts() starts empty.
    m_boxes.clear();
}

void TestFotoProdutoServers::servers()
{
    // Shared by both _data functions, so every test runs once per server.
    QTest::addColumn<ServerCatalogue::Server>("server");
    QTest::newRow("Firebird") << ServerCatalogue::Server::Firebird;
    QTest::newRow("ODBC") << ServerCatalogue::Server::Odbc;
}

void TestFotoProdutoServers::openPhotoWindow(ServerCatalogue::Server server)
{
    // The dialect names both the generated folder and the script; the script is generated only on
    // the first use per dialect, because m_temp lives for the whole run, and the second test
    // reuses it. Thirty products are asked for, the count changePhoto checks.
    const QString dialect = ServerCatalogue::dialect(server);
    const QString script = m_temp.filePath(dialect + QStringLiteral(".sql"));
    if (!QFile::exists(script))
        QVERIFY(generateSampleCatalogue(m_temp.filePath(dialect),
                                        {QStringLiteral("--products"), QStringLiteral("30"),
                                         QStringLiteral("--movements"), QStringLiteral("60"),
                                         QStringLiteral("--sql"), script,
                                         QStringLiteral("--dialect"), dialect}));
    // One name per server for the whole run: the ODBC driver manager reads its data source file
    // once.
    const QString name =
        QStringLiteral("photo_%1_%2").arg(QCoreApplication::applicationPid()).arg(dialect);
    // The server loads the script into a database of its own named `name`, using the temporary
    // folder as its working space.
    m_server = std::make_unique<ServerCatalogue>(server, name, script, m_temp.path());
    QVERIFY(m_server->isReady());

    m_catalogue = std::make_unique<Catalogue>(m_session);
    // The database is configured for this server before it is opened; the data sets open only
    // after that.
    m_server->configure(m_catalogue->database1());
    m_catalogue->database1().open();
    m_catalogue->openDataSets();
    m_catalogue->search(SearchMode::Code, QStringLiteral("100001"));
    // Product 100001 is the first record, which is why fotos[0] is the line changePhoto expects to
    // change.
    QCOMPARE(m_catalogue->qProdutos().recNo(), 0);
    // The price lookup window's place, as the photo window's parent.
    m_host = std::make_unique<QWidget>();
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_window = std::make_unique<TFFotoProduto>(m_catalogue->qProdutos(), m_host.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The product's current photo is shown at 400x300 before any change.
    QCOMPARE(shownSize(), QSize(400, 300));
}

void TestFotoProdutoServers::changePhotoTo(const QString& path)
{
    // The handler acts on the open-picture dialog once it is modal: it fills the file-name box and
    // accepts it with Return.
    const auto answered = onNextModal([&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    auto* button = m_window->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Requires the flag returned by onNextModal, so the test fails when no dialog was answered.
    QVERIFY(*answered);
}

void TestFotoProdutoServers::changePhoto_data()
{
    servers();
}

void TestFotoProdutoServers::changePhoto()
{
    QFETCH(ServerCatalogue::Server, server);
    // An empty reason means the server is running; otherwise the row is skipped with that reason.
    const QString why = ServerCatalogue::unavailable(server);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    openPhotoWindow(server);
    // QVERIFY inside openPhotoWindow only returns from the helper, so the test stops here itself.
    if (QTest::currentTestFailed())
        return;

    // Longer than the column: its first 255 characters are stored.
    const QString path = m_temp.filePath(ServerCatalogue::dialect(server) +
                                         QStringLiteral("/pasta com nome comprido").repeated(12) +
                                         QStringLiteral("/blusa.bmp"));
    // The path's folder part alone repeats a 24-character segment 12 times (288 characters), which
    // is already past 255. The folders are created, and the catalogue's picture for 100003 is
    // copied there.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::copy(
        m_temp.filePath(ServerCatalogue::dialect(server) + QStringLiteral("/foto-100003.bmp")),
        path));
    // These snapshots are taken before the change, to compare against afterwards.
    const QStringList others = m_server->lines(kEveryColumnButFoto);
    QStringList fotos = m_server->lines(kFotos);
    QCOMPARE(others.size(), 30);

    changePhotoTo(path);
    QCOMPARE(m_boxes.texts(), QStringList());
    // The copied picture is now shown at its size of 1000x800.
    QCOMPARE(shownSize(), QSize(1000, 800));
    QCOMPARE(currentFoto(), path.left(kFotoSize));
    // Exactly one Foto line, product 100001's, is expected to differ, holding the truncated path.
    fotos[0] = QStringLiteral("100001|") + path.left(kFotoSize);
    QCOMPARE(m_server->lines(kFotos), fotos);
    QCOMPARE(m_server->lines(kEveryColumnButFoto), others);
}

void TestFotoProdutoServers::changePhotoOfARowChangedMeanwhile_data()
{
    servers();
}

void TestFotoProdutoServers::changePhotoOfARowChangedMeanwhile()
{
    QFETCH(ServerCatalogue::Server, server);
    const QString why = ServerCatalogue::unavailable(server);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    openPhotoWindow(server);
    if (QTest::currentTestFailed())
        return;
    // The Foto as read is kept, to check the data set returns to it.
    const QString readFoto = currentFoto();

    // Another program changes the row after it was read.
    QVERIFY(m_server->run(QStringLiteral(
        "UPDATE Cad_Produtos SET Descricao = 'CAMISA ALTERADA' WHERE Produto = '100001'")));
    // The snapshots are taken after the other program's UPDATE, so any later difference would be a
    // write by the window.
    const QStringList others = m_server->lines(kEveryColumnButFoto);
    const QStringList fotos = m_server->lines(kFotos);

    changePhotoTo(
        m_temp.filePath(ServerCatalogue::dialect(server) + QStringLiteral("/foto-100003.bmp")));
    // Exactly one error box is shown, with this text.
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("Record changed by another user.")});
    // The old photo stays on screen, and the data set leaves edit mode without keeping the new
    // value.
    QCOMPARE(shownSize(), QSize(400, 300));
    QCOMPARE(m_catalogue->qProdutos().state(), DataSet::State::Browse);
    QCOMPARE(currentFoto(), readFoto);
    QCOMPARE(m_server->lines(kFotos), fotos);
    QCOMPARE(m_server->lines(kEveryColumnButFoto), others);
}

int main(int argc, char** argv)
{
    // Keeps Qt from scaling by screen DPI, so the pixel sizes the tests compare are not multiplied
    // by a scale factor.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // The application object must exist before QTest::qExec runs the slots.
    Application app(argc, argv);
    TestFotoProdutoServers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fotoprodutoservers.moc"
