#pragma once

#include <QString>

namespace tfx::bench {

// The stock query and the product query with a description search, line for line as the
// catalogue sends them.
inline const QString stockQuery = QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque\n"
                                                 "FROM Estoque\n"
                                                 "WHERE Cancelado = 'F'\n"
                                                 "GROUP BY Produto");

inline QString searchQuery(const QString& word)
{
    return QStringLiteral("SELECT Produto, Descricao, Aplicacao, Preco_Tabela, Grosso, "
                          "Referencia, Unidade, Foto\n"
                          "FROM Cad_Produtos\n"
                          "WHERE Inativo = 'F'\n"
                          "AND Descricao LIKE '%%1%'\n"
                          "ORDER BY Descricao")
        .arg(word);
}

// The word the targets are set for, and another one for a search the engine has not answered
// before over tables it already holds.
inline const QString searchWord = QStringLiteral("CAMISA");
inline const QString otherWord = QStringLiteral("BLUSA");

} // namespace tfx::bench
