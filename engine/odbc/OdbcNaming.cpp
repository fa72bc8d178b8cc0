/*
 * Works out how names must be written in SQL for one data source. The constructor asks the driver
 * for its identifier quote character, how it folds the case of unquoted names, and its extra
 * keywords. Where the driver gives no answer it keeps the defaults: a double quote, upper-case
 * folding and no extra keywords. programName and reportedName leave a name bare only when it is a
 * plain identifier that is not reserved, and quote it otherwise; reportedName also quotes when a
 * bare name would not read back with the same case. sqlNaming hands out both as lambdas that
 * capture this, so the OdbcNaming must outlive the SqlNaming it returns.
 */
#include "OdbcNaming.h"

#include "OdbcText.h"

#include <QRegularExpression>

namespace tfx::odbc {

namespace {

// The reserved words of SQL-92 that data sources share; the driver adds its own.
const QSet<QString>& standardReservedWords()
{
    // Built once, on the first call, by splitting the list on single spaces.
    static const QSet<QString> words = [] {
        const char* list =
            "ABSOLUTE ACTION ADD ALL ALLOCATE ALTER AND ANY ARE AS ASC ASSERTION AT AUTHORIZATION "
            "AVG BEGIN BETWEEN BIT BIT_LENGTH BOTH BY CASCADE CASCADED CASE CAST CATALOG CHAR "
            "CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK CLOSE COALESCE COLLATE COLLATION "
            "COLUMN COMMIT CONNECT CONNECTION CONSTRAINT CONSTRAINTS CONTINUE CONVERT "
            "CORRESPONDING COUNT CREATE CROSS CURRENT CURRENT_DATE CURRENT_TIME "
            "CURRENT_TIMESTAMP CURRENT_USER CURSOR DATE DAY DEALLOCATE DEC DECIMAL DECLARE "
            "DEFAULT DEFERRABLE DEFERRED DELETE DESC DESCRIBE DESCRIPTOR DIAGNOSTICS DISCONNECT "
            "DISTINCT DOMAIN DOUBLE DROP ELSE END END-EXEC ESCAPE EXCEPT EXCEPTION EXEC EXECUTE "
            "EXISTS EXTERNAL EXTRACT FALSE FETCH FIRST FLOAT FOR FOREIGN FOUND FROM FULL GET "
            "GLOBAL GO GOTO GRANT GROUP HAVING HOUR IDENTITY IMMEDIATE IN INDICATOR INITIALLY "
            "INNER INPUT INSENSITIVE INSERT INT INTEGER INTERSECT INTERVAL INTO IS ISOLATION JOIN "
            "KEY LANGUAGE LAST LEADING LEFT LEVEL LIKE LOCAL LOWER MATCH MAX MIN MINUTE MODULE "
            "MONTH NAMES NATIONAL NATURAL NCHAR NEXT NO NOT NULL NULLIF NUMERIC OCTET_LENGTH OF "
            "ON ONLY OPEN OPTION OR ORDER OUTER OUTPUT OVERLAPS PAD PARTIAL POSITION PRECISION "
            "PREPARE PRESERVE PRIMARY PRIOR PRIVILEGES PROCEDURE PUBLIC READ REAL REFERENCES "
            "RELATIVE RESTRICT REVOKE RIGHT ROLLBACK ROWS SCHEMA SCROLL SECOND SECTION SELECT "
            "SESSION SESSION_USER SET SIZE SMALLINT SOME SPACE SQL SQLCODE SQLERROR SQLSTATE SUM "
            "SYSTEM_USER TABLE TEMPORARY THEN TIME TIMESTAMP TIMEZONE_HOUR TIMEZONE_MINUTE TO "
            "TRAILING TRANSACTION TRANSLATE TRANSLATION TRIM TRUE UNION UNIQUE UNKNOWN UPDATE "
            "UPPER USAGE USER USING VALUE VALUES VARCHAR VARYING VIEW WHEN WHENEVER WHERE WITH "
            "WORK WRITE YEAR ZONE";
        QSet<QString> set;
        for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' ')))
            set.insert(word);
        return set;
    }();
    return words;
}

QString infoText(SQLHDBC connection, SQLUSMALLINT item)
{
    SQLWCHAR buffer[8192];
    SQLSMALLINT bytes = 0;
    // A failed call gives empty text, which the constructor treats as no answer for the quote
    // character.
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, item, buffer, sizeof buffer, &bytes)))
        return QString();
    // bytes counts bytes, so it is halved to characters, then capped one short of the buffer in
    // case the driver truncated the text to fit a terminator.
    const qsizetype chars = qMin<qsizetype>(bytes / 2, qsizetype(std::size(buffer)) - 1);
    return fromWide(buffer, chars);
}

bool isRegular(const QString& name)
{
    // A letter or underscore, then letters, digits or underscores: 'Order_2' matches, while '2nd'
    // and 'Unit Price' do not.
    static const QRegularExpression regular(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return regular.match(name).hasMatch();
}

} // namespace

OdbcNaming::OdbcNaming(SQLHDBC connection)
{
    // Trimmed because a driver without identifier quoting reports a single blank; the default
    // double quote then stays.
    const QString quote = infoText(connection, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    if (!quote.isEmpty())
        m_quote = quote;
    SQLUSMALLINT identifierCase = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_IDENTIFIER_CASE, &identifierCase,
                                  sizeof identifierCase, nullptr)))
        m_case = identifierCase;
    // SQL_KEYWORDS arrives as a comma-separated list; each word is trimmed and upper-cased so that
    // reserved can look it up.
    for (const QString& word : infoText(connection, SQL_KEYWORDS).split(QLatin1Char(',')))
        m_keywords.insert(word.trimmed().toUpper());
}

QString OdbcNaming::quoted(const QString& name) const
{
    QString escaped = name;
    // Quote characters inside the name are doubled: with the quote ", the name a"b becomes "a""b".
    escaped.replace(m_quote, m_quote + m_quote);
    return m_quote + escaped + m_quote;
}

QString OdbcNaming::folded(const QString& name) const
{
    // Only lower and upper folding change the name; mixed and case-sensitive sources get it
    // unchanged.
    switch (m_case) {
    case SQL_IC_LOWER:
        return name.toLower();
    case SQL_IC_UPPER:
        return name.toUpper();
    default:
        return name;
    }
}

bool OdbcNaming::reserved(const QString& name) const
{
    // Compared in upper case against both sets, so 'select' and 'Select' both count as reserved.
    const QString upper = name.toUpper();
    return standardReservedWords().contains(upper) || m_keywords.contains(upper);
}

QString OdbcNaming::programName(const QString& name) const
{
    // With upper folding, 'Unit Price' becomes "Unit Price", 'Order' is reserved and becomes
    // "ORDER", and 'Price' stays bare.
    if (!isRegular(name))
        return quoted(name);
    // A reserved word can only have been created quoted, as the server folds bare names.
    if (reserved(name))
        return quoted(folded(name));
    return name;
}

QString OdbcNaming::reportedName(const QString& name) const
{
    // caseKept holds when the source keeps mixed case or when folding leaves the name unchanged.
    // With upper folding, 'PRICE' qualifies, but 'Price' does not and is quoted as "Price".
    const bool caseKept = m_case == SQL_IC_MIXED || folded(name) == name;
    // A case-sensitive source never gets bare names here; every name is quoted.
    if (isRegular(name) && !reserved(name) && caseKept && m_case != SQL_IC_SENSITIVE)
        return name;
    return quoted(name);
}

SqlNaming OdbcNaming::sqlNaming() const
{
    return {[this](const QString& name) { return programName(name); },
            [this](const QString& name) { return reportedName(name); }};
}

} // namespace tfx::odbc
