/*
 * Writes the catalogue as one SQL script for Firebird isql or PostgreSQL psql. The order of calls
 * is fixed: write emits the header and the CREATE TABLE statements, then for each table beginRows,
 * one row per record, and endRows, and finally close. Each cell is first turned into a
 * dialect-free Value, and sqlLiteral or copyField renders it for the chosen dialect. ScriptWriter
 * encodes every line into m_buffer and writes it to the file in chunks of about 1 MiB. For
 * Firebird it also gathers INSERTs in m_block and counts rows in m_rowsInBatch to place the
 * COMMITs.
 */
#include "SampleSqlExport.h"

#include "Exception.h"
#include "Windows1252.h"

#include <QFile>
#include <QLocale>

namespace tfx::sample {

namespace {

// For example, 12000 rows are committed after rows 5000 and 10000, and endRows commits the last
// 2000.
constexpr int rowsPerCommit = 5000;
// Counted in QString characters and checked after an INSERT is appended, so a block holds at most
// this much plus one INSERT.
constexpr int maxBlockText = 30000;

struct Column
{
    const char* name;
    const char* type;
};

const Column productColumns[] = {
    {"Produto", "VARCHAR(15) NOT NULL"}, {"Descricao", "VARCHAR(80)"},
    {"Aplicacao", "VARCHAR(255)"},       {"Preco_Tabela", "DOUBLE PRECISION"},
    {"Grosso", "DOUBLE PRECISION"},      {"Referencia", "VARCHAR(50)"},
    {"Unidade", "VARCHAR(10)"},          {"Foto", "VARCHAR(255)"},
    {"Inativo", "VARCHAR(1)"},
};
const Column movementColumns[] = {
    {"Lancamento", "INTEGER NOT NULL"}, {"Produto", "VARCHAR(15)"},  {"Data", "TIMESTAMP"},
    {"Quantidade", "DOUBLE PRECISION"}, {"Cancelado", "VARCHAR(1)"},
};

// One value of a row, not yet quoted for a dialect.
struct Value
{
    // Text, Integer and Stamp keep their final text in `text`; only Number uses `number`.
    enum Kind
    {
        Null,
        Text,
        Integer,
        Number,
        Stamp
    } kind = Null;
    QString text;
    double number = 0;
};

Value textValue(const QString& s)
{
    // An empty string becomes NULL, so the script never holds an empty text value.
    return s.isEmpty() ? Value{} : Value{Value::Text, s, 0};
}

Value numberValue(double v)
{
    return {Value::Number, {}, v};
}

Value integerValue(qint64 v)
{
    // The integer is formatted once here, and both dialects print that text unchanged.
    return {Value::Integer, QString::number(v), 0};
}

Value numberValue(const std::optional<double>& v)
{
    return v ? numberValue(*v) : Value{};
}

// Wall-clock text, "yyyy-MM-dd HH:mm:ss", built by hand: going through the time zone for each
// of millions of rows costs seconds.
QString stampText(QDate d, QTime t)
{
    // Zero-padded fields, so 2024-01-02 00:00:00 comes out the same way in both dialects.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

Value stampValue(const QDateTime& dt)
{
    // An invalid QDateTime becomes NULL instead of a malformed timestamp.
    return dt.isValid() ? Value{Value::Stamp, stampText(dt.date(), dt.time()), 0} : Value{};
}

class ScriptWriter
{
public:
    // Truncates an existing file; failing to open throws at once, before any line is buffered.
    ScriptWriter(const QString& path, SqlDialect dialect) : m_file(path), m_dialect(dialect)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("Cannot create %1: %2").arg(path, m_file.errorString()));
    }

    void line(const QString& text)
    {
        // Firebird text is encoded to Windows-1252 and throws on the first line holding a
        // character that code page lacks; PostgreSQL gets UTF-8.
        if (m_dialect == SqlDialect::Firebird) {
            const auto bytes = toWindows1252(text);
            if (!bytes)
                throw Exception(QStringLiteral("'%1' is not Windows-1252 text").arg(text));
            m_buffer += *bytes;
        } else {
            m_buffer += text.toUtf8();
        }
        m_buffer += '\n';
        // Writes to disk once the buffer passes 1 << 20 = 1048576 bytes, so memory stays bounded
        // for millions of rows.
        if (m_buffer.size() > (1 << 20))
            flush();
    }

    void createTable(const char* table, const Column* columns, int count, const char* key)
    {
        line(QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(table)));
        // Every column line ends in a comma because the PRIMARY KEY constraint always follows.
        for (int i = 0; i < count; ++i)
            line(QStringLiteral("    %1 %2,")
                     .arg(QLatin1String(columns[i].name), QLatin1String(columns[i].type)));
        line(QStringLiteral("    CONSTRAINT PK_%1 PRIMARY KEY (%2)")
                 .arg(QLatin1String(table), QLatin1String(key)));
        line(QStringLiteral(");"));
    }

    // Starts the rows of a table; `columns` is the column list.
    void beginRows(const QString& table, const QString& columns)
    {
        m_table = table;
        m_columns = columns;
        m_rowsInBatch = 0;
        if (m_dialect == SqlDialect::Postgres)
            line(QStringLiteral("COPY %1 (%2) FROM stdin;").arg(table, columns));
        else
            line(QStringLiteral("SET TERM ^ ;"));
    }

    void row(const QList<Value>& values)
    {
        QStringList parts;
        for (const Value& v : values)
            parts << (m_dialect == SqlDialect::Firebird ? sqlLiteral(v) : copyField(v));
        if (m_dialect == SqlDialect::Postgres) {
            // A COPY data line, with the columns in the order given to beginRows.
            line(parts.join(QLatin1Char('\t')));
            return;
        }
        // isql prepares each statement it reads; inserts grouped in EXECUTE BLOCKs load about
        // three times faster. A block's text stays well below Firebird 3's 64 KiB limit.
        m_block += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                       .arg(m_table, m_columns, parts.join(QStringLiteral(", ")));
        if (m_block.size() > maxBlockText)
            flushBlock();
        // A full batch flushes the pending block before its COMMIT, so the commit covers every row
        // counted so far.
        if (++m_rowsInBatch == rowsPerCommit) {
            flushBlock();
            line(QStringLiteral("COMMIT^"));
            m_rowsInBatch = 0;
        }
    }

    void endRows()
    {
        if (m_dialect == SqlDialect::Postgres) {
            // Ends the COPY data; a PostgreSQL table gets no COMMIT here, because the whole script
            // runs in one transaction.
            line(QStringLiteral("\\."));
            return;
        }
        // Flushes a partial block and commits it only if the batch has rows, then restores the
        // terminator to ;.
        flushBlock();
        if (m_rowsInBatch > 0)
            line(QStringLiteral("COMMIT^"));
        line(QStringLiteral("SET TERM ; ^"));
    }

    void close()
    {
        // Empties the internal buffer first, then asks QFile to flush, so a disk-full error shows
        // up as an exception and not as a short file.
        flush();
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            throw Exception(
                QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_file.close();
    }

private:
    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        line(QStringLiteral("EXECUTE BLOCK AS BEGIN"));
        // Drops the newline after the last INSERT, because line appends its own.
        m_block.chop(1);
        line(m_block);
        line(QStringLiteral("END^"));
        m_block.clear();
    }

    void flush()
    {
        // A short write throws with the file name and Qt's error text.
        if (m_file.write(m_buffer) != m_buffer.size())
            throw Exception(
                QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
    }

    // Firebird: a number with an exponent is a DOUBLE PRECISION literal, read exactly;
    // a plain decimal would be an exact numeric first and then converted.
    static QString sqlLiteral(const Value& v)
    {
        switch (v.kind) {
        case Value::Null:
            return QStringLiteral("NULL");
        case Value::Text:
            // Single quotes are doubled: D'ALVA becomes 'D''ALVA'.
            return QLatin1Char('\'') +
                   QString(v.text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        case Value::Integer:
            return v.text;
        case Value::Number:
            // For example 89.9 becomes 8.99e+01, the shortest digits that read back as the same
            // double.
            return QString::number(v.number, 'e', QLocale::FloatingPointShortest);
        case Value::Stamp:
            return QStringLiteral("TIMESTAMP '") + v.text + QLatin1Char('\'');
        }
        // Reached only for a kind outside the enum.
        return {};
    }

    static QString copyField(const Value& v)
    {
        switch (v.kind) {
        case Value::Null:
            return QStringLiteral("\\N");
        case Value::Text: {
            QString s = v.text;
            // The backslash is escaped first, so the backslashes added for tab, newline and
            // carriage return are not doubled again.
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            return s;
        }
        case Value::Integer:
            return v.text;
        case Value::Number:
            // 'g' with the shortest precision: 89.9 stays 89.9 and 1e20 becomes 1e+20.
            return QString::number(v.number, 'g', QLocale::FloatingPointShortest);
        case Value::Stamp:
            return v.text;
        }
        return {};
    }

    QFile m_file;
    SqlDialect m_dialect;
    QByteArray m_buffer;
    QString m_table;
    QString m_columns;
    // INSERTs waiting for the next EXECUTE BLOCK; used only for Firebird.
    QString m_block;
    // Rows since the last COMMIT; reset by beginRows and at each commit.
    int m_rowsInBatch = 0;
};

// Gives the column list used by both COPY and INSERT, so the values of row must come in the same
// order.
QString columnList(const Column* columns, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QLatin1String(columns[i].name);
    return names.join(QStringLiteral(", "));
}

} // namespace

void SampleSqlExport::write(const SampleCatalogueData& data, const QString& path,
                            SqlDialect dialect)
{
    ScriptWriter out(path, dialect);
    const bool firebird = dialect == SqlDialect::Firebird;
    if (firebird) {
        out.line(QStringLiteral("/* Tarifex sample catalogue for Firebird (isql, dialect 3), "
                                "text in Windows-1252."));
        out.line(QStringLiteral("   Create the database with DEFAULT CHARACTER SET WIN1252 and "
                                "run: isql-fb -ch WIN1252 -i THIS_FILE DATABASE */"));
        // Under SET BAIL ON isql stops at the first failing statement.
        out.line(QStringLiteral("SET SQL DIALECT 3;"));
        out.line(QStringLiteral("SET BAIL ON;"));
        out.line(QStringLiteral("SET AUTODDL ON;"));
    } else {
        out.line(QStringLiteral("-- Tarifex sample catalogue for PostgreSQL: psql -f THIS_FILE"));
        // Makes psql stop at the first error, so a failure inside BEGIN cannot leave half a
        // catalogue.
        out.line(QStringLiteral("\\set ON_ERROR_STOP on"));
        out.line(QStringLiteral("SET client_encoding = 'UTF8';"));
        out.line(QStringLiteral("BEGIN;"));
    }

    out.createTable("Cad_Produtos", productColumns, int(std::size(productColumns)), "Produto");
    out.createTable("Estoque", movementColumns, int(std::size(movementColumns)), "Lancamento");
    // The price table is spelled out by hand because of its six numbered Titulo/Percentual pairs.
    out.line(QStringLiteral("CREATE TABLE TabelaPrecos ("));
    out.line(QStringLiteral("    Codigo INTEGER NOT NULL,"));
    out.line(QStringLiteral("    Inicio TIMESTAMP,"));
    out.line(QStringLiteral("    Final TIMESTAMP,"));
    for (int n = 1; n <= 6; ++n) {
        out.line(QStringLiteral("    Titulo%1 VARCHAR(30),").arg(n));
        out.line(QStringLiteral("    Percentual%1 DOUBLE PRECISION,").arg(n));
    }
    out.line(QStringLiteral("    CONSTRAINT PK_TabelaPrecos PRIMARY KEY (Codigo)"));
    out.line(QStringLiteral(");"));
    out.line(QStringLiteral("CREATE INDEX IX_TabelaPrecos_Vigencia ON TabelaPrecos (Inicio, "
                            "Final);"));
    // Commits the table definitions before the first SET TERM and the rows.
    if (firebird)
        out.line(QStringLiteral("COMMIT;"));

    out.beginRows(QStringLiteral("Cad_Produtos"),
                  columnList(productColumns, int(std::size(productColumns))));
    for (const SampleProduct& p : data.products)
        out.row({textValue(p.produto), textValue(p.descricao), textValue(p.aplicacao),
                 numberValue(p.precoTabela), numberValue(p.grosso), textValue(p.referencia),
                 textValue(p.unidade), textValue(p.foto), textValue(p.inativo)});
    out.endRows();

    out.beginRows(QStringLiteral("Estoque"),
                  columnList(movementColumns, int(std::size(movementColumns))));
    const QString counted = QStringLiteral("F"), cancelled = QStringLiteral("T");
    // Lancamento numbers movements 1, 2, 3 ... in data order.
    qint64 lancamento = 0;
    QDate lastDay;
    Value day;
    for (const SampleMovement& m : data.movements) {
        // The day's Value is rebuilt only when the date changes from the previous row, so a run of
        // movements on one day shares one formatted stamp.
        if (m.data != lastDay) {
            lastDay = m.data;
            day = {Value::Stamp, stampText(m.data, QTime(0, 0)), 0};
        }
        // Any code other than 'F' or 'T', such as 0, is written as NULL.
        const Value cancelado = m.cancelado == 'F'   ? textValue(counted)
                                : m.cancelado == 'T' ? textValue(cancelled)
                                                     : Value{};
        // productIndex has to be a valid index into data.products, because the code is looked up
        // there.
        out.row({integerValue(++lancamento), textValue(data.products[m.productIndex].produto), day,
                 numberValue(m.quantidade), cancelado});
    }
    out.endRows();

    QStringList priceColumns{QStringLiteral("Codigo"), QStringLiteral("Inicio"),
                             QStringLiteral("Final")};
    for (int n = 1; n <= 6; ++n)
        priceColumns << QStringLiteral("Titulo%1").arg(n) << QStringLiteral("Percentual%1").arg(n);
    out.beginRows(QStringLiteral("TabelaPrecos"), priceColumns.join(QStringLiteral(", ")));
    for (const SamplePriceRow& r : data.priceRows) {
        QList<Value> values{integerValue(r.codigo), stampValue(r.inicio), stampValue(r.final)};
        for (int n = 0; n < 6; ++n)
            values << textValue(r.titulo[n]) << numberValue(r.percentual[n]);
        out.row(values);
    }
    out.endRows();
    // Closes the BEGIN that the PostgreSQL header opened.
    if (!firebird)
        out.line(QStringLiteral("COMMIT;"));
    out.close();
}

} // namespace tfx::sample
