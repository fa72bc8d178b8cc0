// The product table written all day by another program that takes no lock, in each of the ways
// programs write files, while this one posts photo paths and searches (through the engine,
// tarifex-sql and the open window), hundreds of times: no post lost, none in another record, no
// other record changed, no read of rows of neither version; the clean errors are counted. Two
// copies of this program posting to the same and to neighbouring records. A FIFO and a device
// named as a table or an index: an error at once.

#include "Application.h"
#include "Connection.h"
#include "Cursor.h"
#include "DataSet.h"
#include "EDBEngineError.h"
#include "LookupScreen.h"
#include "ParadoxDriver.h"
#include "PasswordSource.h"
#include "SqlTool.h"
#include "UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/stat.h>

using namespace tfx;
using namespace tfx::reliability;

namespace {

const QString FiguresSql = QStringLiteral(
    "SELECT COUNT(*), SUM(Preco_Tabela), MIN(Produto), MAX(Produto) FROM Cad_Produtos");
const QString RowsSql = QStringLiteral("SELECT Produto, Descricao, Aplicacao, Preco_Tabela, "
                                       "Grosso, Referencia, Unidade, Foto, Inativo "
                                       "FROM Cad_Produtos ORDER BY Produto");
const QString WindowSql =
    QStringLiteral("SELECT Produto, Preco_Tabela FROM Cad_Produtos WHERE Inativo = 'F' AND "
                   "Descricao LIKE '%CAMISA%'");
constexpr int FotoColumn = 7;
// Each way of writing runs this long at most, or this many rounds of a search and a post.
constexpr int WayMs = 6000;
constexpr int WayRounds = 400;

class NoPasswords : public PasswordSource
{
public:
    QStringList passwords() const override { return {QStringLiteral("2718203")}; }
    bool requestPassword(const QString&) override { return false; }
};

QString cell(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QList<QStringList> queryRows(Connection& c, const QString& sql)
{
    auto cursor = c.query(sql);
    QList<QStringList> rows;
    QVariantList row;
    while (cursor->next(row)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << cell(v);
        rows << cells;
    }
    return rows;
}

QString figures(const QList<QStringList>& rows)
{
    QStringList cells = rows.value(0);
    // tarifex-sql prints 15 significant digits; the sums here are exact in fewer.
    for (QString& c : cells) {
        bool ok = false;
        const double d = c.toDouble(&ok);
        if (ok && c.contains(QLatin1Char('.')))
            c = QString::number(d, 'g', 15);
    }
    return cells.join(QLatin1Char('|'));
}

QString figures(Connection& c)
{
    return figures(queryRows(c, FiguresSql));
}

// The rows of the window's description search for CAMISA: each product's code and price, in
// the order of the codes.
QStringList shownCamisas(LookupScreen& screen)
{
    DataSet& products = screen.products();
    products.fetchAll();
    const int produto = products.fieldByName(QStringLiteral("Produto")).index();
    const int preco = products.fieldByName(QStringLiteral("Preco_Tabela")).index();
    QStringList rows;
    for (int r = 0; r < products.fetchedCount(); ++r)
        rows << products.rowValue(r, produto).toString() + QLatin1Char('\t') +
                    QString::number(products.rowValue(r, preco).toDouble(), 'g', 15);
    rows.sort();
    return rows;
}

QStringList camisas(Connection& c)
{
    QStringList rows;
    for (const QStringList& row : queryRows(c, WindowSql))
        rows << row.value(0) + QLatin1Char('\t') +
                    QString::number(row.value(1).toDouble(), 'g', 15);
    rows.sort();
    return rows;
}

// The first line of an engine error: what the error box would show first.
QString firstLine(const QString& message)
{
    return message.section(QLatin1Char('\n'), 0, 0);
}

// One post of `foto` to the product `code`, as the photo window's post does: the row fetched,
// then written back. Empty when it went through, else the error's first line.
QString post(Connection& c, const QString& code, const QString& foto)
{
    try {
        auto cursor = c.query(RowsSql.section(QStringLiteral(" ORDER"), 0, 0) +
                              QStringLiteral(" WHERE Produto = '%1'").arg(code));
        RecordUpdate u;
        u.table = QStringLiteral("Cad_Produtos");
        u.columns = cursor->columns();
        QVariantList row;
        if (!cursor->next(row))
            return QStringLiteral("(not in the table)");
        u.original = row;
        u.field = FotoColumn;
        u.value = foto;
        c.updateRecord(u);
        return {};
    } catch (const EDBEngineError& e) {
        return firstLine(e.message());
    }
}

QString fotoPath(const QString& code, const QString& tag, int round)
{
    return QStringLiteral("C:\\Fotos\\%1\\%2-%3.jpg").arg(code, tag).arg(round);
}

// The product a photo path was posted for.
QString codeOfPath(const QString& foto)
{
    return foto.startsWith(QLatin1String("C:\\Fotos\\")) ? foto.section(QLatin1Char('\\'), 2, 2)
                                                         : QString();
}

qint64 monotonicNs()
{
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Tally
{
    int posts = 0, written = 0, lost = 0, misplaced = 0, otherChanged = 0;
    int overwritten = 0; // by the other program, from what it had read before our write
    int reads = 0, mixed = 0;
    QMap<QString, int> cleanErrors;

    QString errorsText() const
    {
        QStringList parts;
        for (auto it = cleanErrors.cbegin(); it != cleanErrors.cend(); ++it)
            parts << QStringLiteral("%1 x \"%2\"").arg(it.value()).arg(it.key());
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    }
};

// Errors that say plainly what happened to the file; anything else is a fault.
bool isClean(const QString& error)
{
    static const QStringList clean = {
        QStringLiteral("Record changed by another user."),
        QStringLiteral("Table is busy: another program is writing it."),
        QStringLiteral("Table is locked by another program."),
        QStringLiteral("Corrupt table/index header."), // caught empty, between cut and write
        QStringLiteral("(not in the table)"),          // the record the other program took out
    };
    return clean.contains(error);
}

// The final table against the first version and the posts that went through: every product
// holds its last written path or, never written, its own; no other column changed.
// `writtenAt`: when each product's last post came back; `otherWrites`: the other program's
// changes, from the start of its reading to the end of its writing. A post that came back while
// one of them was under way may be overwritten by it: that program's lost update, not ours.
void checkFinal(const QList<QStringList>& before, const QList<QStringList>& after,
                const QHash<QString, QSet<QString>>& lastWritten, Tally& tally,
                const QHash<QString, qint64>& writtenAt = {},
                const QList<QPair<qint64, qint64>>& otherWrites = {})
{
    const auto overwritten = [&](const QString& code) {
        const qint64 at = writtenAt.value(code, -1);
        return std::any_of(otherWrites.cbegin(), otherWrites.cend(),
                           [&](const auto& w) { return w.first < at && w.second > at; });
    };
    QHash<QString, QStringList> now;
    for (const QStringList& row : after)
        now.insert(row.value(0), row);
    for (const QStringList& row : before) {
        const QString code = row.value(0);
        const QStringList current = now.value(code);
        if (current.isEmpty()) {
            qWarning("product %s is gone", qPrintable(code));
            ++tally.otherChanged;
            continue;
        }
        QStringList a = row, b = current;
        a.removeAt(FotoColumn);
        b.removeAt(FotoColumn);
        if (a != b) {
            qWarning("product %s changed: %s", qPrintable(code), qPrintable(b.join(u'|')));
            ++tally.otherChanged;
        }
        const QString foto = current.value(FotoColumn);
        const QString owner = codeOfPath(foto);
        if (!owner.isEmpty() && owner != code) {
            qWarning("product %s holds the path of another: %s", qPrintable(code),
                     qPrintable(foto));
            ++tally.misplaced;
        } else if (lastWritten.contains(code) && !lastWritten[code].contains(foto)) {
            qWarning("product %s lost its path, holds %s%s", qPrintable(code), qPrintable(foto),
                     overwritten(code) ? " (overwritten by the other program)" : "");
            ++(overwritten(code) ? tally.overwritten : tally.lost);
        } else if (!lastWritten.contains(code) && foto != row.value(FotoColumn)) {
            qWarning("product %s, never written, holds %s", qPrintable(code), qPrintable(foto));
            ++tally.otherChanged;
        }
    }
    if (after.size() != before.size())
        ++tally.otherChanged;
}

} // namespace

class TestBusyTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void besideAWriter_data();
    void besideAWriter();
    void twoCopiesPostSideBySide();
    void specialFilesNamedAsTables_data();
    void specialFilesNamedAsTables();

private:
    QString freshFolder(const QString& name) const;
    QStringList writerCodes(const QString& way, const QString& table) const;

    QTemporaryDir m_temp;
};

void TestBusyTable::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY(uitest::generateSampleCatalogue(m_temp.filePath(QStringLiteral("original")),
                                            {QStringLiteral("--products"), QStringLiteral("300")}));
}

QString TestBusyTable::freshFolder(const QString& name) const
{
    const QString folder = m_temp.filePath(name);
    QDir(folder).removeRecursively();
    if (!uitest::copyCatalogueTables(m_temp.filePath(QStringLiteral("original")), folder))
        return QString();
    return folder;
}

// The products of the blocks the writer changes: the ones whose neighbours move.
QStringList TestBusyTable::writerCodes(const QString& way, const QString& table) const
{
    QProcess writer;
    writer.start(QStringLiteral(PARADOX_BUSYWRITER_EXE), {way, table, QStringLiteral("--codes")});
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0)
        return {};
    return QString::fromLatin1(writer.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestBusyTable::besideAWriter_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("prices changed in place") << "prices";
    QTest::newRow("records shifted within a block") << "shift";
    QTest::newRow("record appended in place") << "append";
    QTest::newRow("whole file renamed over") << "rename";
    QTest::newRow("whole file rewritten in place") << "rewrite";
    QTest::newRow("rewritten block by block") << "blocks";
    QTest::newRow("truncated and written") << "truncate";
}

void TestBusyTable::besideAWriter()
{
    QFETCH(QString, way);
    const QString folder = freshFolder(QStringLiteral("busy-") + way);
    const QString table = folder + QStringLiteral("/Cad_Produtos.DB");
    NoPasswords passwords;

    // The two versions the other program turns the table between.
    const QString other = freshFolder(QStringLiteral("other-") + way);
    QVERIFY(!folder.isEmpty() && !other.isEmpty());
    QCOMPARE(QProcess::execute(
                 QStringLiteral(PARADOX_BUSYWRITER_EXE),
                 {way, other + QStringLiteral("/Cad_Produtos.DB"), QStringLiteral("--once")}),
             0);
    QList<QStringList> firstRows;
    QSet<QString> versions;
    QList<QStringList> shownVersions; // the window's rows
    {
        auto quiet = paradox::connect(folder, passwords, false);
        versions << figures(*quiet);
        firstRows = queryRows(*quiet, RowsSql);
        shownVersions << camisas(*quiet);
        auto otherVersion = paradox::connect(other, passwords, false);
        versions << figures(*otherVersion);
        shownVersions << camisas(*otherVersion);
    }
    QCOMPARE(versions.size(), 2);
    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(folder));
    LookupScreen screen;
    screen.open();
    QCOMPARE(screen.takeErrors(), QStringList());
    const QStringList codes = writerCodes(way, table);
    QVERIFY(codes.size() >= 4);

    QProcess writer;
    writer.start(QStringLiteral(PARADOX_BUSYWRITER_EXE),
                 {way, table, QStringLiteral("--pause-us"), QStringLiteral("30000")});
    QVERIFY(writer.waitForStarted());

    Tally tally;
    QHash<QString, QSet<QString>> lastWritten; // by product: the paths it may hold
    QHash<QString, qint64> writtenAt;
    auto connection = paradox::connect(folder, passwords, false);
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    for (; round < WayRounds && clock.elapsed() < WayMs; ++round) {
        // A search as the window runs it, and every tenth as tarifex-sql runs it.
        QString read, error;
        try {
            read = figures(*connection);
        } catch (const EDBEngineError& e) {
            error = firstLine(e.message());
        }
        if (round % 10 == 0) {
            QList<QStringList> rows;
            if (SqlTool::tryRows(folder, FiguresSql, &rows, &error))
                read = figures(rows);
            else
                error = firstLine(error.section(QStringLiteral("tarifex-sql: "), -1));
        }
        ++tally.reads;
        if (!error.isEmpty()) {
            QVERIFY2(isClean(error), qPrintable(error));
            ++tally.cleanErrors[error];
        } else if (!versions.contains(read)) {
            ++tally.mixed;
            qWarning("read neither version: %s", qPrintable(read));
        }

        // Every fifth, the window's description search.
        if (round % 5 == 0) {
            screen.search("EDescricao", QStringLiteral("CAMISA"));
            const QStringList errors = screen.takeErrors();
            ++tally.reads;
            if (!errors.isEmpty()) {
                const QString shown = firstLine(errors.value(0));
                QVERIFY2(isClean(shown), qPrintable(shown));
                ++tally.cleanErrors[shown];
            } else if (!shownVersions.contains(shownCamisas(screen))) {
                ++tally.mixed;
                qWarning("the window showed rows of neither version");
            }
        }

        // A post to a product of the changing blocks.
        const QString code = codes[round % codes.size()];
        const QString foto = fotoPath(code, way, round);
        const QString failed = post(*connection, code, foto);
        ++tally.posts;
        if (failed.isEmpty()) {
            ++tally.written;
            lastWritten[code] = {foto};
            writtenAt[code] = monotonicNs();
        } else {
            QVERIFY2(isClean(failed), qPrintable(failed));
            ++tally.cleanErrors[failed];
        }
    }
    ::kill(pid_t(writer.processId()), SIGTERM);
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    QList<QPair<qint64, qint64>> otherWrites;
    int changes = 0;
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> times = line.split(' ');
        if (times.size() == 2)
            otherWrites << qMakePair(times[0].toLongLong(), times[1].toLongLong());
        else if (!line.isEmpty())
            changes = line.toInt();
    }

    checkFinal(firstRows, queryRows(*paradox::connect(folder, passwords, false), RowsSql),
               lastWritten, tally, writtenAt, otherWrites);
    qInfo("%s: %d changes by the other program; %d posts, %d written, %d misplaced, %d lost, "
          "%d other records changed, %d overwritten by the other program afterwards; %d reads, "
          "%d of neither version; clean errors: %s",
          qPrintable(way), changes, tally.posts, tally.written, tally.misplaced, tally.lost,
          tally.otherChanged, tally.overwritten, tally.reads, tally.mixed,
          qPrintable(tally.errorsText()));
    QVERIFY(changes > 10);
    QVERIFY(tally.written > 0);
    QCOMPARE(tally.misplaced, 0);
    QCOMPARE(tally.lost, 0);
    QCOMPARE(tally.otherChanged, 0);
    QCOMPARE(tally.mixed, 0);
}

// Two copies of the program post to the same records and to their neighbours, each its own
// paths: every post either went through or was refused, and each record ends with a path one
// of them wrote last.
void TestBusyTable::twoCopiesPostSideBySide()
{
    const QString folder = freshFolder(QStringLiteral("two"));
    const QStringList codes =
        writerCodes(QStringLiteral("shift"), folder + QStringLiteral("/Cad_Produtos.DB"));
    QVERIFY(codes.size() >= 4);
    const QStringList first = codes.mid(0, 3), second = codes.mid(1, 3);
    QProcess a, b;
    const QString self = QCoreApplication::applicationFilePath();
    a.start(self, {QStringLiteral("--poster"), folder, first.join(QLatin1Char(',')),
                   QStringLiteral("a")});
    b.start(self, {QStringLiteral("--poster"), folder, second.join(QLatin1Char(',')),
                   QStringLiteral("b")});
    QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    // Each prints a line per post: the product and the path written, or "!" and the error.
    Tally tally;
    QHash<QString, QSet<QString>> lastWritten;
    for (QProcess* poster : {&a, &b}) {
        QHash<QString, QString> last;
        for (const QByteArray& line : poster->readAllStandardOutput().split('\n')) {
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (parts.size() != 2)
                continue;
            ++tally.posts;
            if (parts[1].startsWith(QLatin1Char('!'))) {
                const QString error = parts[1].mid(1);
                QVERIFY2(isClean(error), qPrintable(error));
                ++tally.cleanErrors[error];
            } else {
                ++tally.written;
                last.insert(parts[0], parts[1]);
            }
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            lastWritten[it.key()] << it.value();
    }
    NoPasswords passwords;
    const QString original = m_temp.filePath(QStringLiteral("original"));
    checkFinal(queryRows(*paradox::connect(original, passwords, false), RowsSql),
               queryRows(*paradox::connect(folder, passwords, false), RowsSql), lastWritten, tally);
    qInfo("two copies: %d posts, %d written, %d misplaced, %d lost, %d other records changed; "
          "clean errors: %s",
          tally.posts, tally.written, tally.misplaced, tally.lost, tally.otherChanged,
          qPrintable(tally.errorsText()));
    QVERIFY(tally.written > 0);
    QCOMPARE(tally.misplaced, 0);
    QCOMPARE(tally.lost, 0);
    QCOMPARE(tally.otherChanged, 0);
}

void TestBusyTable::specialFilesNamedAsTables_data()
{
    QTest::addColumn<QString>("file");   // in the folder, made a link to `target`
    QTest::addColumn<QString>("target"); // "fifo" for a FIFO of its own
    QTest::addColumn<bool>("post");      // a post rather than a search
    QTest::newRow("table: FIFO") << "Cad_Produtos.DB"
                                 << "fifo" << false;
    QTest::newRow("table: /dev/zero") << "Cad_Produtos.DB"
                                      << "/dev/zero" << false;
    QTest::newRow("table: FIFO, posting") << "Cad_Produtos.DB"
                                          << "fifo" << true;
    QTest::newRow("secondary index: FIFO") << "TabelaPrecos.XG0"
                                           << "fifo" << false;
    QTest::newRow("secondary index: /dev/urandom") << "TabelaPrecos.XG0"
                                                   << "/dev/urandom" << false;
    QTest::newRow("index data: FIFO") << "TabelaPrecos.YG0"
                                      << "fifo" << false;
    QTest::newRow("primary index: FIFO") << "TabelaPrecos.PX"
                                         << "fifo" << false;
}

// Never opened for reading, so never waited on: an error naming the file, or the work done
// without it, within a second.
void TestBusyTable::specialFilesNamedAsTables()
{
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(bool, post);
    const QString folder = freshFolder(QStringLiteral("special"));
    NoPasswords passwords;
    auto connection = paradox::connect(folder, passwords, false);
    RecordUpdate update;
    if (post) {
        auto cursor = connection->query(RowsSql);
        update.table = QStringLiteral("Cad_Produtos");
        update.columns = cursor->columns();
        QVERIFY(cursor->next(update.original));
        update.field = FotoColumn;
        update.value = QStringLiteral("C:\\Fotos\\x.jpg");
    }
    const QString path = QDir(folder).filePath(file);
    QVERIFY(QFile::remove(path));
    const QString fifo = m_temp.filePath(QStringLiteral("fifo"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(target == QLatin1String("fifo") ? fifo : target, path));

    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        if (post)
            connection->updateRecord(update);
        else if (file.startsWith(QLatin1String("Cad_Produtos")))
            figures(*connection);
        else
            connection->table(QStringLiteral("TabelaPrecos"), {QStringLiteral("Inicio;Final")});
    } catch (const EDBEngineError& e) {
        error = e.message();
    }
    qInfo("%s -> %s: %lld ms, %s", qPrintable(file), qPrintable(target), clock.elapsed(),
          error.isEmpty() ? "no error" : qPrintable(firstLine(error)));
    QVERIFY(clock.elapsed() < 1000);
    if (file.endsWith(QLatin1String(".DB")) || file.contains(QLatin1String(".XG"))) {
        QCOMPARE(firstLine(error), QStringLiteral("Not a regular file."));
        QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    }
}

// A second copy of the program posting: `codes` in turn, each post with a path of its own,
// for a few seconds; a line per post on standard output.
int runPoster(const QString& folder, const QStringList& codes, const QString& tag)
{
    NoPasswords passwords;
    auto connection = paradox::connect(folder, passwords, false);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 150 && clock.elapsed() < 5000; ++round) {
        const QString code = codes[round % codes.size()];
        const QString foto = fotoPath(code, tag, round);
        const QString failed = post(*connection, code, foto);
        std::printf("%s\t%s\n", qPrintable(code),
                    qPrintable(failed.isEmpty() ? foto : QLatin1Char('!') + failed));
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--poster") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments();
        return runPoster(args.value(2), args.value(3).split(QLatin1Char(',')), args.value(4));
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestBusyTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_busytable.moc"
