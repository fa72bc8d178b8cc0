#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tfx::sample {

// A null QString is a NULL column; Paradox cannot tell an empty text from NULL, so we never
// produce an empty non-null text.
struct SampleProduct
{
    QString produto;
    QString descricao;
    QString aplicacao;
    std::optional<double> precoTabela;
    std::optional<double> grosso;
    QString referencia;
    QString unidade;
    QString foto;
    QString inativo;
};

// Compact: the large catalogue holds millions of these.
struct SampleMovement
{
    qint32 productIndex; // into the product list
    QDate data;
    double quantidade;
    char cancelado; // 'F', 'T', or 0 for NULL
};

struct SamplePriceRow
{
    qint32 codigo;
    QDateTime inicio;
    QDateTime final;
    std::array<QString, 6> titulo;
    std::array<std::optional<double>, 6> percentual;
};

// A picture the generator draws into the output folder.
struct SamplePicture
{
    QString fileName;
    int width;
    int height;
    int shape;           // SampleGarmentShape
    QString productCode; // drawn on it; empty for the shared model pictures
};

struct SampleCatalogueData
{
    QList<SampleProduct> products;
    std::vector<SampleMovement> movements; // Lancamento = position + 1
    QList<SamplePriceRow> priceRows;       // in Codigo order
    QList<SamplePicture> pictures;
};

} // namespace tfx::sample
