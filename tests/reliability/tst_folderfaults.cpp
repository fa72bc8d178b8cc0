// The Paradox folder and its tables under another program's hands, between two searches of the
// open price lookup window: the folder taken away (renamed, replaced by a file, unreadable) and
// brought back, a table file replaced by a bigger, a smaller or a damaged one, or by one of the
// same size with the old modification time put back. The next search shows the engine's error
// or the new content, never rows of the old file, and the window carries on.

#include "Application.h"
#include "DataSet.h"
#include "LookupScreen.h"
#include "ProductGrid.h"
#include "Session.h"
#include "SqlTool.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tfx;
using namespace tfx::reliability;

namespace {

const QString Camisa = QStringLiteral("CAMISA");

enum class Replacement
{
    InPlace,    // rewritten through the same file
    RenamedOver // written beside it, then renamed over it
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces a file's content as another program would, then puts its old modification time
// back, so that only the content (and the size, where it differs) tells the change.
bool replaceFile(const QString& path, const QByteArray& content, Replacement how)
{
    struct stat before;
    if (::stat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    if (how == Replacement::InPlace) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(content) != content.size() ||
            !file.resize(content.size()))
            return false;
    } else {
        const QString beside = path + QStringLiteral(".new");
        QFile file(beside);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        file.close();
        if (::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()))
            return false;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QString camisaSql()
{
    return QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE Inativo = 'F' AND Descricao "
                          "LIKE '%CAMISA%' ORDER BY Descricao");
}

// The description search for CAMISA as tarifex-sql reads `folder`: each product's code and,
// after a tab, its counted stock.
QStringList camisasWithStock(const QString& folder)
{
    QHash<QString, QString> stock;
    for (const QStringList& row :
         SqlTool::rows(folder, QStringLiteral("SELECT Produto, SUM(Quantidade) FROM Estoque WHERE "
                                              "Cancelado = 'F' GROUP BY Produto")))
        stock.insert(row.value(0), row.value(1));
    QStringList rows;
    for (const QStringList& row : SqlTool::rows(folder, camisaSql()))
        rows << row.value(0) + QLatin1Char('\t') + stock.value(row.value(0));
    return rows;
}

} // namespace

class TestFolderFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folderGoesAndComesBack_data();
    void folderGoesAndComesBack();
    void tableReplacedBetweenSearches_data();
    void tableReplacedBetweenSearches();
    void rapidSameSizeRewrites();

private:
    QString freshFolder(const QString& name) const;
    QStringList shownCamisasWithStock(LookupScreen& screen) const;

    QTemporaryDir m_temp;
};

void TestFolderFaults::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The catalogue, and the versions another program may put in its place.
    const struct
    {
        const char* name;
        QStringList arguments;
    } versions[] = {{"original", {}},
                    {"more", {QStringLiteral("--products"), QStringLiteral("400")}},
                    {"fewer", {QStringLiteral("--products"), QStringLiteral("200")}},
                    {"other", {QStringLiteral("--seed"), QStringLiteral("2")}}};
    for (const auto& version : versions)
        QVERIFY(uitest::generateSampleCatalogue(m_temp.filePath(QLatin1String(version.name)),
                                                version.arguments));
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
}

QString TestFolderFaults::freshFolder(const QString& name) const
{
    const QString folder = m_temp.filePath(name);
    QDir(folder).removeRecursively();
    if (!uitest::copyCatalogueTables(m_temp.filePath(QStringLiteral("original")), folder))
        return QString();
    return folder;
}

QStringList TestFolderFaults::shownCamisasWithStock(LookupScreen& screen) const
{
    DataSet& products = screen.products();
    products.fetchAll();
    const int produto = products.fieldByName(QStringLiteral("Produto")).index();
    const int estoque = products.fieldByName(QStringLiteral("Estoque")).index();
    QStringList rows;
    for (int r = 0; r < products.fetchedCount(); ++r) {
        const QVariant stock = products.rowValue(r, estoque);
        rows << products.rowValue(r, produto).toString() + QLatin1Char('\t') +
                    (stock.isNull() ? QString() : QString::number(stock.toDouble(), 'g', 15));
    }
    return rows;
}

void TestFolderFaults::folderGoesAndComesBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // how the engine's error begins

    QTest::newRow("renamed away") << "rename"
                                  << "Directory not found.";
    QTest::newRow("replaced by a file") << "file"
                                        << "Directory not found.";
    // Root reads a folder whatever its permissions say: see the row above for root.
    QTest::newRow("unreadable") << "chmod" << QString();
}

void TestFolderFaults::folderGoesAndComesBack()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString folder = freshFolder(QStringLiteral("folder-") + fault);
    QVERIFY(!folder.isEmpty());
    const QString away = folder + QStringLiteral(".away");

    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(folder));
    LookupScreen screen;
    screen.open();
    screen.search("EDescricao", Camisa);
    const QStringList camisas = screen.productCodes();
    QVERIFY(!camisas.isEmpty());
    QCOMPARE(screen.takeErrors(), QStringList());

    if (fault == QLatin1String("chmod")) {
        QVERIFY(QFile::setPermissions(folder, {}));
        if (!QDir(folder).entryList(QDir::Files).isEmpty()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("Running as root, who reads a folder without permissions");
        }
    } else {
        QVERIFY(QDir().rename(folder, away));
        if (fault == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }
    }

    // The next search and the next reset each show the engine's error; no row is left over.
    screen.search("EDescricao", Camisa);
    screen.tab();
    const QStringList errors = screen.takeErrors();
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(!error.isEmpty() && error.startsWith(message), qPrintable(error));
    QCOMPARE(screen.grid()->model()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), screen.box("EAplicacao"));

    if (fault == QLatin1String("chmod")) {
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        if (fault == QLatin1String("file"))
            QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(away, folder));
    }
    screen.tab(true);
    QCOMPARE(screen.takeErrors(), QStringList());
    QVERIFY(screen.grid()->model()->rowCount() > 0);
    screen.search("EDescricao", Camisa);
    QCOMPARE(screen.productCodes(), camisas);
    QCOMPARE(screen.takeErrors(), QStringList());
}

void TestFolderFaults::tableReplacedBetweenSearches_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("version"); // the catalogue whose table takes its place
    QTest::addColumn<QString>("damage");  // what is done to it first
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("sameSize");

    const int inPlace = int(Replacement::InPlace);
    const int renamed = int(Replacement::RenamedOver);
    QTest::newRow("products, bigger") << "Cad_Produtos"
                                      << "more"
                                      << "" << renamed << false;
    QTest::newRow("products, smaller") << "Cad_Produtos"
                                       << "fewer"
                                       << "" << inPlace << false;
    QTest::newRow("products, same size, in place") << "Cad_Produtos"
                                                   << "other"
                                                   << "" << inPlace << true;
    QTest::newRow("products, same size, renamed over") << "Cad_Produtos"
                                                       << "other"
                                                       << "" << renamed << true;
    QTest::newRow("stock, same size, in place") << "Estoque"
                                                << "other"
                                                << "" << inPlace << true;
    QTest::newRow("products, cut short") << "Cad_Produtos"
                                         << "original"
                                         << "cut" << inPlace << false;
    QTest::newRow("products, header zeroed") << "Cad_Produtos"
                                             << "original"
                                             << "header" << inPlace << true;
    QTest::newRow("products, blocks overwritten") << "Cad_Produtos"
                                                  << "original"
                                                  << "blocks" << inPlace << true;
    QTest::newRow("products, emptied") << "Cad_Produtos"
                                       << "original"
                                       << "empty" << inPlace << false;
}

void TestFolderFaults::tableReplacedBetweenSearches()
{
    QFETCH(QString, table);
    QFETCH(QString, version);
    QFETCH(QString, damage);
    QFETCH(int, how);
    QFETCH(bool, sameSize);
    const QString folder = freshFolder(QStringLiteral("replaced"));
    QVERIFY(!folder.isEmpty());
    const QString source = m_temp.filePath(version);

    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(folder));
    LookupScreen screen;
    screen.open();
    screen.search("EDescricao", Camisa);
    const QStringList before = shownCamisasWithStock(screen);
    QCOMPARE(before, camisasWithStock(folder));
    QCOMPARE(screen.takeErrors(), QStringList());

    // The table and its primary index, as one program writes them; damage goes to the table.
    const QString path = folder + QLatin1Char('/') + table;
    const QByteArray original = contents(path + QStringLiteral(".DB"));
    QByteArray replacement = contents(source + QLatin1Char('/') + table + QStringLiteral(".DB"));
    if (damage == QLatin1String("cut"))
        replacement.truncate(replacement.size() / 2);
    else if (damage == QLatin1String("header"))
        replacement.replace(0, 0x80, QByteArray(0x80, '\0'));
    else if (damage == QLatin1String("blocks"))
        replacement.replace(0x800, replacement.size() - 0x800,
                            QByteArray(replacement.size() - 0x800, '\xff'));
    else if (damage == QLatin1String("empty"))
        replacement.clear();
    QCOMPARE(replacement.size() == original.size(), sameSize);
    QVERIFY(replaceFile(path + QStringLiteral(".PX"),
                        contents(source + QLatin1Char('/') + table + QStringLiteral(".PX")),
                        Replacement(how)));
    QVERIFY(replaceFile(path + QStringLiteral(".DB"), replacement, Replacement(how)));

    screen.search("EDescricao", Camisa);
    const QStringList errors = screen.takeErrors();
    if (damage.isEmpty()) {
        // The new content, as tarifex-sql reads the folder now.
        QCOMPARE(errors, QStringList());
        const QStringList after = shownCamisasWithStock(screen);
        QCOMPARE(after, camisasWithStock(folder));
        QVERIFY(after != before);
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY(!errors[0].isEmpty());
        QCOMPARE(screen.grid()->model()->rowCount(), 0);
        // The good table back: the next search works in the same window.
        QVERIFY(replaceFile(path + QStringLiteral(".DB"), original, Replacement(how)));
        screen.search("EDescricao", Camisa);
        QCOMPARE(screen.takeErrors(), QStringList());
        QCOMPARE(shownCamisasWithStock(screen), before);
    }
}

// Two versions of the same size rewritten in place, one after the other as fast as they can
// be, the old modification time put back each time: every search sees the version of that
// moment, however little time passed since the last read of the file.
void TestFolderFaults::rapidSameSizeRewrites()
{
    const QString folder = freshFolder(QStringLiteral("rapid"));
    QVERIFY(!folder.isEmpty());
    const QString path = folder + QStringLiteral("/Cad_Produtos.DB");
    const QByteArray versions[] = {
        contents(path), contents(m_temp.filePath(QStringLiteral("other/Cad_Produtos.DB")))};
    QCOMPARE(versions[0].size(), versions[1].size());
    QStringList expected[2];
    for (int v : {1, 0}) {
        QVERIFY(replaceFile(path, versions[v], Replacement::InPlace));
        expected[v] = camisasWithStock(folder);
    }
    QVERIFY(expected[0] != expected[1]);

    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(folder));
    LookupScreen screen;
    screen.open();
    QLineEdit* description = screen.box("EDescricao");
    description->setText(Camisa);
    for (int round = 1; round <= 40; ++round) {
        QVERIFY(replaceFile(path, versions[round % 2], Replacement::InPlace));
        QTest::keyClick(description, Qt::Key_Return);
        QCOMPARE(shownCamisasWithStock(screen), expected[round % 2]);
    }
    QCOMPARE(screen.takeErrors(), QStringList());
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestFolderFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderfaults.moc"
