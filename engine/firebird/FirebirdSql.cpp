/*
 * Decides when a table or field name in a built statement needs double quotes for
 * Firebird/InterBase to read it back as the same name. programName takes a name as the program
 * wrote it, where an unquoted regular name is left for the server to fold to capitals.
 * reportedName takes a name exactly as the server stored it, where only capitals may stay bare.
 * Both use the same regular-name pattern and reserved-word set, and naming bundles them for one
 * dialect. Below dialect 3 every name passes unchanged.
 */
#include "FirebirdSql.h"

#include <QRegularExpression>
#include <QSet>

namespace tfx::firebird {

namespace {

// Reserved words in capitals, checked against upper-cased names. As a function-local static, the
// set is built once on the first call and shared after that. A name found here cannot stand bare,
// so both naming functions quote it.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {QStringLiteral("ADD"),
                                        QStringLiteral("ADMIN"),
                                        QStringLiteral("ALL"),
                                        QStringLiteral("ALTER"),
                                        QStringLiteral("AND"),
                                        QStringLiteral("ANY"),
                                        QStringLiteral("AS"),
                                        QStringLiteral("AT"),
                                        QStringLiteral("AVG"),
                                        QStringLiteral("BEGIN"),
                                        QStringLiteral("BETWEEN"),
                                        QStringLiteral("BIGINT"),
                                        QStringLiteral("BIT_LENGTH"),
                                        QStringLiteral("BLOB"),
                                        QStringLiteral("BOOLEAN"),
                                        QStringLiteral("BOTH"),
                                        QStringLiteral("BY"),
                                        QStringLiteral("CASE"),
                                        QStringLiteral("CAST"),
                                        QStringLiteral("CHAR"),
                                        QStringLiteral("CHAR_LENGTH"),
                                        QStringLiteral("CHARACTER"),
                                        QStringLiteral("CHARACTER_LENGTH"),
                                        QStringLiteral("CHECK"),
                                        QStringLiteral("CLOSE"),
                                        QStringLiteral("COLLATE"),
                                        QStringLiteral("COLUMN"),
                                        QStringLiteral("COMMIT"),
                                        QStringLiteral("CONNECT"),
                                        QStringLiteral("CONSTRAINT"),
                                        QStringLiteral("CORR"),
                                        QStringLiteral("COUNT"),
                                        QStringLiteral("COVAR_POP"),
                                        QStringLiteral("COVAR_SAMP"),
                                        QStringLiteral("CREATE"),
                                        QStringLiteral("CROSS"),
                                        QStringLiteral("CURRENT"),
                                        QStringLiteral("CURRENT_CONNECTION"),
                                        QStringLiteral("CURRENT_DATE"),
                                        QStringLiteral("CURRENT_ROLE"),
                                        QStringLiteral("CURRENT_TIME"),
                                        QStringLiteral("CURRENT_TIMESTAMP"),
                                        QStringLiteral("CURRENT_TRANSACTION"),
                                        QStringLiteral("CURRENT_USER"),
                                        QStringLiteral("CURSOR"),
                                        QStringLiteral("DATE"),
                                        QStringLiteral("DAY"),
                                        QStringLiteral("DEC"),
                                        QStringLiteral("DECIMAL"),
                                        QStringLiteral("DECLARE"),
                                        QStringLiteral("DEFAULT"),
                                        QStringLiteral("DELETE"),
                                        QStringLiteral("DELETING"),
                                        QStringLiteral("DETERMINISTIC"),
                                        QStringLiteral("DISCONNECT"),
                                        QStringLiteral("DISTINCT"),
                                        QStringLiteral("DOUBLE"),
                                        QStringLiteral("DROP"),
                                        QStringLiteral("ELSE"),
                                        QStringLiteral("END"),
                                        QStringLiteral("ESCAPE"),
                                        QStringLiteral("EXECUTE"),
                                        QStringLiteral("EXISTS"),
                                        QStringLiteral("EXTERNAL"),
                                        QStringLiteral("EXTRACT"),
                                        QStringLiteral("FALSE"),
                                        QStringLiteral("FETCH"),
                                        QStringLiteral("FILTER"),
                                        QStringLiteral("FLOAT"),
                                        QStringLiteral("FOR"),
                                        QStringLiteral("FOREIGN"),
                                        QStringLiteral("FROM"),
                                        QStringLiteral("FULL"),
                                        QStringLiteral("FUNCTION"),
                                        QStringLiteral("GDSCODE"),
                                        QStringLiteral("GLOBAL"),
                                        QStringLiteral("GRANT"),
                                        QStringLiteral("GROUP"),
                                        QStringLiteral("HAVING"),
                                        QStringLiteral("HOUR"),
                                        QStringLiteral("IN"),
                                        QStringLiteral("INDEX"),
                                        QStringLiteral("INNER"),
                                        QStringLiteral("INSENSITIVE"),
                                        QStringLiteral("INSERT"),
                                        QStringLiteral("INSERTING"),
                                        QStringLiteral("INT"),
                                        QStringLiteral("INTEGER"),
                                        QStringLiteral("INTO"),
                                        QStringLiteral("IS"),
                                        QStringLiteral("JOIN"),
                                        QStringLiteral("LEADING"),
                                        QStringLiteral("LEFT"),
                                        QStringLiteral("LIKE"),
                                        QStringLiteral("LONG"),
                                        QStringLiteral("LOWER"),
                                        QStringLiteral("MAX"),
                                        QStringLiteral("MERGE"),
                                        QStringLiteral("MIN"),
                                        QStringLiteral("MINUTE"),
                                        QStringLiteral("MONTH"),
                                        QStringLiteral("NATIONAL"),
                                        QStringLiteral("NATURAL"),
                                        QStringLiteral("NCHAR"),
                                        QStringLiteral("NO"),
                                        QStringLiteral("NOT"),
                                        QStringLiteral("NULL"),
                                        QStringLiteral("NUMERIC"),
                                        QStringLiteral("OCTET_LENGTH"),
                                        QStringLiteral("OF"),
                                        QStringLiteral("OFFSET"),
                                        QStringLiteral("ON"),
                                        QStringLiteral("ONLY"),
                                        QStringLiteral("OPEN"),
                                        QStringLiteral("OR"),
                                        QStringLiteral("ORDER"),
                                        QStringLiteral("OUTER"),
                                        QStringLiteral("OVER"),
                                        QStringLiteral("PARAMETER"),
                                        QStringLiteral("PLAN"),
                                        QStringLiteral("POSITION"),
                                        QStringLiteral("POST_EVENT"),
                                        QStringLiteral("PRECISION"),
                                        QStringLiteral("PRIMARY"),
                                        QStringLiteral("PROCEDURE"),
                                        QStringLiteral("RDB$DB_KEY"),
                                        QStringLiteral("RDB$RECORD_VERSION"),
                                        QStringLiteral("REAL"),
                                        QStringLiteral("RECORD_VERSION"),
                                        QStringLiteral("RECREATE"),
                                        QStringLiteral("RECURSIVE"),
                                        QStringLiteral("REFERENCES"),
                                        QStringLiteral("RELEASE"),
                                        QStringLiteral("RETURNING_VALUES"),
                                        QStringLiteral("RETURNS"),
                                        QStringLiteral("REVOKE"),
                                        QStringLiteral("RIGHT"),
                                        QStringLiteral("ROLLBACK"),
                                        QStringLiteral("ROW"),
                                        QStringLiteral("ROW_COUNT"),
                                        QStringLiteral("ROWS"),
                                        QStringLiteral("SAVEPOINT"),
                                        QStringLiteral("SCROLL"),
                                        QStringLiteral("SECOND"),
                                        QStringLiteral("SELECT"),
                                        QStringLiteral("SENSITIVE"),
                                        QStringLiteral("SET"),
                                        QStringLiteral("SIMILAR"),
                                        QStringLiteral("SMALLINT"),
                                        QStringLiteral("SOME"),
                                        QStringLiteral("SQLCODE"),
                                        QStringLiteral("SQLSTATE"),
                                        QStringLiteral("START"),
                                        QStringLiteral("STDDEV_POP"),
                                        QStringLiteral("STDDEV_SAMP"),
                                        QStringLiteral("SUM"),
                                        QStringLiteral("TABLE"),
                                        QStringLiteral("THEN"),
                                        QStringLiteral("TIME"),
                                        QStringLiteral("TIMESTAMP"),
                                        QStringLiteral("TO"),
                                        QStringLiteral("TRAILING"),
                                        QStringLiteral("TRIGGER"),
                                        QStringLiteral("TRIM"),
                                        QStringLiteral("TRUE"),
                                        QStringLiteral("UNION"),
                                        QStringLiteral("UNIQUE"),
                                        QStringLiteral("UNKNOWN"),
                                        QStringLiteral("UPDATE"),
                                        QStringLiteral("UPDATING"),
                                        QStringLiteral("UPPER"),
                                        QStringLiteral("USER"),
                                        QStringLiteral("USING"),
                                        QStringLiteral("VALUE"),
                                        QStringLiteral("VALUES"),
                                        QStringLiteral("VAR_POP"),
                                        QStringLiteral("VAR_SAMP"),
                                        QStringLiteral("VARCHAR"),
                                        QStringLiteral("VARIABLE"),
                                        QStringLiteral("VARYING"),
                                        QStringLiteral("VIEW"),
                                        QStringLiteral("WHEN"),
                                        QStringLiteral("WHERE"),
                                        QStringLiteral("WHILE"),
                                        QStringLiteral("WITH"),
                                        QStringLiteral("YEAR")};
    return words;
}

// A regular name is an ASCII letter followed by letters, digits, underscores or dollar signs.
// CUSTOMER_ID, Customer and RDB$X match; 2ND, "ORDER LINE" with its space, and the empty string do
// not.
bool isRegular(const QString& name)
{
    // Static, so the pattern is compiled once; the anchors make it match the whole name, not a
    // part of it.
    static const QRegularExpression regular(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return regular.match(name).hasMatch();
}

// Wraps a copy of the name in double quotes and doubles any double quote inside, leaving the
// argument as it is: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

QString programName(const QString& name, unsigned short dialect)
{
    // For dialects below 3 the name is returned as given, even when it has spaces or is reserved.
    if (dialect < 3)
        return name;
    // A name that is not regular keeps its own case inside the quotes: Order Line becomes "Order
    // Line".
    if (!isRegular(name))
        return quoted(name);
    // A reserved word can only have been created quoted, and so in capitals.
    if (reservedWords().contains(name.toUpper()))
        return quoted(name.toUpper());
    // Any other regular name goes bare in whatever case it has: Customer stays Customer, which the
    // server folds to CUSTOMER.
    return name;
}

// The name is taken as stored, case included, so it may stay bare only when folding it gives back
// exactly the same text.
QString reportedName(const QString& name, unsigned short dialect)
{
    if (dialect < 3)
        return name;
    // Bare only when regular, already in capitals and not reserved. CUSTOMER stays bare. Customer
    // becomes "Customer", because bare it would be read as CUSTOMER. ORDER becomes "ORDER".
    // Because the name equals its upper case here, the set lookup needs no conversion.
    if (isRegular(name) && name == name.toUpper() && !reservedWords().contains(name))
        return name;
    return quoted(name);
}

// Each lambda captures the dialect by value, so the pair keeps working after the caller's variable
// is gone; the first converts program names, the second reported ones.
SqlNaming naming(unsigned short dialect)
{
    return {[dialect](const QString& name) { return programName(name, dialect); },
            [dialect](const QString& name) { return reportedName(name, dialect); }};
}

} // namespace tfx::firebird
