/*
 * Turns SQL text of one shape into a GroupedSumStatement: SELECT a field and SUM of a field in
 * either order, FROM a table, optionally WHERE field = 'literal', then GROUP BY the selected
 * field. Anything else gives nullopt. tokenize first splits the text into words, quoted literals
 * and single-character symbols. Parser then walks those tokens with a cursor that moves only when
 * a check matches, so a failed check leaves the token for the next one. parse makes these checks
 * in the statement's order and stops at the first mismatch.
 */
#include "ParadoxGroupedSumStatement.h"

#include <QList>

namespace tfx::paradox {

namespace {

struct Token
{
    enum Kind
    {
        Word,    // a bare or double-quoted identifier, or a keyword
        Literal, // a single-quoted string, quotes undone
        Symbol,
    } kind;
    QString text;
    bool quoted = false; // a double-quoted identifier is never a keyword
};

// Splits the statement into tokens; nullopt for anything this shape never holds (comments,
// numbers, brackets, unterminated quotes).
std::optional<QList<Token>> tokenize(const QString& sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            // A word starts with a letter or underscore and may go on with digits and '$', so
            // "a$1" is one word. A leading digit falls through to the final else and rejects the
            // whole text.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            tokens << Token{Token::Word, sql.mid(start, i - start)};
        } else if (c == u'\'' || c == u'"') {
            QString text;
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (sql[i] == c) {
                    // A doubled quote inside the quotes stands for one quote character, so 'it''s'
                    // yields it's.
                    if (i + 1 < n && sql[i + 1] == c) {
                        text += c;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i];
            }
            if (c == u'\'')
                tokens << Token{Token::Literal, text};
            else
                tokens << Token{Token::Word, text, true};
        } else if (c == u',' || c == u'(' || c == u')' || c == u'=' || c == u';') {
            tokens << Token{Token::Symbol, QString(c)};
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

class Parser
{
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    // Matches only unquoted words, case-insensitively, and leaves the cursor in place when the
    // word does not match.
    bool keyword(const char* word)
    {
        if (m_at < m_tokens.size() && m_tokens[m_at].kind == Token::Word &&
            !m_tokens[m_at].quoted &&
            m_tokens[m_at].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool symbol(char s)
    {
        if (m_at < m_tokens.size() && m_tokens[m_at].kind == Token::Symbol &&
            m_tokens[m_at].text == QLatin1Char(s)) {
            ++m_at;
            return true;
        }
        return false;
    }
    std::optional<QString> identifier()
    {
        if (m_at >= m_tokens.size() || m_tokens[m_at].kind != Token::Word)
            return std::nullopt;
        const Token& t = m_tokens[m_at];
        // Unquoted reserved words are refused here. This is why the optional alias in column()
        // cannot swallow the following FROM.
        if (!t.quoted && isReserved(t.text))
            return std::nullopt;
        ++m_at;
        return t.text;
    }
    std::optional<QString> literal()
    {
        if (m_at >= m_tokens.size() || m_tokens[m_at].kind != Token::Literal)
            return std::nullopt;
        return m_tokens[m_at++].text;
    }
    bool atEnd()
    {
        // One trailing semicolon is allowed. Any token after it, including a second semicolon,
        // leaves the cursor short of the end.
        symbol(';');
        return m_at == m_tokens.size();
    }

    // One result column: a field, or SUM of a field; an alias after either.
    bool column(std::optional<QString>& field, std::optional<QString>& summed)
    {
        // Each column sets only one of its two outputs, either summed or field. parse relies on
        // this to tell the key from the sum.
        if (keyword("SUM")) {
            if (!symbol('('))
                return false;
            summed = identifier();
            if (!summed || !symbol(')'))
                return false;
        } else {
            field = identifier();
            if (!field)
                return false;
        }
        // After AS, an alias is required. Without AS, a non-reserved word is taken as the alias if
        // one is there.
        if (keyword("AS"))
            return identifier().has_value();
        identifier(); // an alias without AS
        return true;
    }

private:
    static bool isReserved(const QString& word)
    {
        for (const char* reserved :
             {"SELECT", "FROM", "WHERE", "GROUP", "BY", "AS", "SUM", "ORDER", "HAVING", "LIMIT",
              "UNION", "DISTINCT", "ALL", "AND", "OR", "NOT", "ON", "JOIN"}) {
            if (word.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    QList<Token> m_tokens;
    qsizetype m_at = 0;
};

} // namespace

std::optional<GroupedSumStatement> GroupedSumStatement::parse(const QString& sql)
{
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;
    Parser p(std::move(*tokens));
    std::optional<QString> first, second, firstSum, secondSum;
    if (!p.keyword("SELECT") || !p.column(first, firstSum) || !p.symbol(',') ||
        !p.column(second, secondSum) || !p.keyword("FROM"))
        return std::nullopt;
    // Exactly one plain field and one sum.
    if (first.has_value() == second.has_value())
        return std::nullopt;
    GroupedSumStatement s;
    s.keyFirst = first.has_value();
    s.keyField = s.keyFirst ? *first : *second;
    s.valueField = s.keyFirst ? *secondSum : *firstSum;
    const auto table = p.identifier();
    if (!table)
        return std::nullopt;
    s.table = *table;
    // Only a single equality against a single-quoted literal is accepted. A number on the right
    // fails to tokenize.
    if (p.keyword("WHERE")) {
        const auto field = p.identifier();
        if (!field || !p.symbol('='))
            return std::nullopt;
        const auto value = p.literal();
        if (!value)
            return std::nullopt;
        s.conditionField = *field;
        s.conditionValue = *value;
    }
    if (!p.keyword("GROUP") || !p.keyword("BY"))
        return std::nullopt;
    const auto grouped = p.identifier();
    // GROUP BY must name the selected key field, compared case-insensitively. Only end-of-text or
    // one semicolon may follow it.
    if (!grouped || grouped->compare(s.keyField, Qt::CaseInsensitive) != 0 || !p.atEnd())
        return std::nullopt;
    return s;
}

} // namespace tfx::paradox
