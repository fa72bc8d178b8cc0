/*
 * Builds the fixed rows of the sample catalogue: products, their stock movements, their pictures
 * and the two price-table rows. specialProducts gives the rows of the specials table the codes
 * 100001 upward, in table order. specialMovements refers to a product by its code's last digits
 * minus one, which is its position in that list, so the order of specials and the codes in
 * movements must stay in step. Sentinels in the tables (nullptr texts, negative prices) become
 * null QStrings and empty optionals on the way out.
 */
#include "SampleSpecialRows.h"

#include "SampleEdgeCases.h"
#include "SampleGarmentShape.h"

#include <QDir>

namespace tfx::sample {

namespace {

// One product as plain C strings and doubles, so the whole table can be a constant array.
struct Special
{
    const char* descricao;
    const char* aplicacao; // nullptr = NULL
    double preco;          // < 0 = NULL
    double grosso;         // < 0 = NULL
    const char* referencia;
    const char* unidade;
    // Only the name is stored here; specialProducts resolves it against the picture folder, and
    // nullptr leaves the product without a picture.
    const char* foto; // file name in the picture folder
    // "F", "T" or nullptr, which becomes a null text.
    const char* inativo;
};

// In code order from 100001; see SampleEdgeCases.h.
const Special specials[] = {
    {"CAMISA SOCIAL BRANCA MANGA LONGA", "SOCIAL MASCULINO", 89.90, 76.40, "CS-3301", "UN",
     "foto-100001.jpg", "F"},
    {"CALÇA JEANS AZUL TAM 42", "LINHA CASUAL", 129.90, 110.40, "CJ-1200", "PC", "foto-100002.JPG",
     "F"},
    {"BLUSA DE ALGODÃO ROSA TAM M", "USO DIÁRIO", 59.90, 50.90, "BA-2207", "UN", "foto-100003.bmp",
     "F"},
    {"VESTIDO D'ALVA", "COLEÇÃO VERÃO", 149.90, 127.40, "VD-7781", "UN", "foto-100004.jpg", "F"},
    {"CAMISETA 50% D'ALVA", "LINHA CASUAL", 39.90, 33.90, "CT-5050", "UN", nullptr, "F"},
    {"SAIA 50 CM D'ALVA", "COLEÇÃO VERÃO", 79.90, 67.90, "SA-3030", "UN", "modelo-saia.jpg", "F"},
    {"JAQUETA DE COURO (FORA DE LINHA)", "COLEÇÃO INVERNO", 399.90, 339.90, "JQ-1212", "UN",
     "modelo-jaqueta.jpg", "T"},
    {"CASACO D'ALVA INVERNO", "COLEÇÃO INVERNO", 259.90, 220.90, "CA-4040", "UN", nullptr, "T"},
    {"BERMUDA SARJA CÁQUI", "LINHA CASUAL", 69.90, 59.40, "BE-8080", "PC", nullptr, nullptr},
    {"MEIA SOCIAL PRETA", "SOCIAL MASCULINO", 19.90, 16.90, "MS-0909", "PAR", nullptr, "F"},
    {"CUECA BOXER ALGODÃO KIT 3", "USO DIÁRIO", 49.90, 42.40, "12", "CX", nullptr, "F"},
    {"TECIDO TRICOLINE ESTAMPADO", "TECIDOS", 24.90, 21.10, "REF 512-B", "MT", nullptr, "F"},
    {"LENÇO DE SEDA ESTAMPADO", "ACESSÓRIOS", -1, 39.90, "LS-7070", "UN", nullptr, "F"},
    {"GRAVATA LISTRADA", "SOCIAL MASCULINO", 45.00, -1, nullptr, "UN", nullptr, "F"},
    {"CHAPÉU PANAMÁ", "ACESSÓRIOS", 99.90, 84.90, "CH-6060", "UN", nullptr, "F"},
    {"BONÉ AZUL MARINHO", "ESPORTE E LAZER", 34.90, 29.70, "BO-4545", "UN", nullptr, "F"},
    {"PIJAMA DE FLANELA XADREZ", "COLEÇÃO INVERNO", 89.00, 75.65, "PJ-3434", "UN", nullptr, "F"},
    {"MACACÃO INFANTIL", "INFANTIL", 69.90, 59.40, nullptr, "UN", nullptr, "F"},
    {"SUTIÃ DE RENDA", "LINGERIE", 54.90, 46.70, "SU-9090", "UN", "foto-100019.jpg", "F"},
    {"CINTO DE COURO", "ACESSÓRIOS", 59.00, 50.15, "CI-7878", "UN", nullptr, "F"},
    {"CACHECOL DE LÃ", nullptr, 39.00, 33.15, "CC-5656", "UN", nullptr, "F"},
    {"VESTIDO LONGO DE FESTA BORDADO COM PEDRARIAS, FORRO DE CETIM E ZÍPER INVISÍVEL G",
     "COLEÇÃO FESTA: TECIDO PRINCIPAL EM CREPE DE SEDA, FORRO EM CETIM, BORDADO À MÃO COM "
     "PEDRARIAS E MIÇANGAS, ZÍPER INVISÍVEL NAS COSTAS, LAVAGEM A SECO. ACOMPANHA CAPA PROTETORA "
     "E CABIDE. PRODUTO ARTESANAL: PEQUENAS VARIAÇÕES DE COR E DE BORDADO SÃO NORMAIS.",
     1890.00, 1606.50, "VL-FESTA-BORDADO-PEDRARIAS-CETIM-ZIPER-INVISIVEL-G", "UN",
     "modelo-vestido.bmp", "F"},
    {"SACOLA ECOLÓGICA (BRINDE)", "BRINDES", 0.0, 0.0, "SE-0001", "UN", nullptr, "F"},
    {"Blusa de Tricô Lilás", "Coleção Inverno", 79.90, 67.90, "bt-3131", "UN", "modelo-blusa.bmp",
     "F"},
};
// Adding or removing a row stops the build until edge::specialProductCount is changed to match.
static_assert(std::size(specials) == edge::specialProductCount);

// nullptr gives a null QString; the SQL export writes any empty text as NULL as well.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Only negative values are sentinels: 0.0 stays a real price, as the gift bag row with both prices
// 0 relies on.
std::optional<double> price(double v)
{
    return v < 0 ? std::nullopt : std::optional<double>(v);
}

struct SpecialMovement
{
    // Codes 1 to 24 stand for products 100001 to 100024, and code - 1 is their index.
    int code; // last digits of the product code
    int day;  // of January 2024
    double quantidade;
    // 'F', 'T' or 0; the row {17, 14, 7, 0} carries the 0, which the SQL export writes as NULL.
    char cancelado;
};

// Quantities can be fractional and several rows can hit one product: code 12 ends at 1000 + 250 -
// 15.5 = 1234.5, and code 17 has a cancelled entry of 100 on day 6.
const SpecialMovement movements[] = {
    {1, 2, 30, 'F'},      {1, 9, -4, 'F'},   {2, 2, 12, 'F'},    {3, 2, 8, 'F'},
    {4, 2, 3, 'F'},       {5, 2, 40, 'F'},   {6, 2, 6, 'F'},     {7, 2, 2, 'F'},
    {8, 2, 1, 'F'},       {9, 2, 5, 'F'},    {10, 3, 5, 'F'},    {10, 10, -8, 'F'},
    {11, 3, 10, 'F'},     {11, 11, -1, 'F'}, {12, 3, 1000, 'F'}, {12, 4, 250, 'F'},
    {12, 12, -15.5, 'F'}, {13, 4, 4, 'F'},   {14, 4, 7, 'F'},    {16, 5, 10, 'T'},
    {17, 5, 20, 'F'},     {17, 6, 100, 'T'}, {17, 13, -2, 'F'},  {17, 14, 7, 0},
    {18, 5, 3, 'F'},      {19, 5, 4, 'F'},   {20, 6, 5, 'F'},    {20, 15, -5, 'F'},
    {21, 6, 2, 'F'},      {22, 6, 1, 'F'},   {23, 7, 100, 'F'},  {23, 16, -37, 'F'},
    {24, 7, 2, 'F'},
};

} // namespace

QList<SampleProduct> specialProducts(const QString& pictureFolder)
{
    QList<SampleProduct> out;
    const QDir folder(pictureFolder);
    // Counts up once per row, so the n-th row of specials becomes product 100000 + n.
    int code = 100001;
    for (const Special& s : specials) {
        SampleProduct p;
        p.produto = QString::number(code++);
        p.descricao = text(s.descricao);
        p.aplicacao = text(s.aplicacao);
        p.precoTabela = price(s.preco);
        p.grosso = price(s.grosso);
        p.referencia = text(s.referencia);
        p.unidade = text(s.unidade);
        // A relative pictureFolder is resolved against the current directory, so the stored path
        // is absolute either way.
        p.foto = s.foto ? folder.absoluteFilePath(QString::fromLatin1(s.foto)) : QString();
        p.inativo = text(s.inativo);
        out.append(p);
    }
    return out;
}

std::vector<SampleMovement> specialMovements()
{
    std::vector<SampleMovement> out;
    // Turns the one-based code into the zero-based product index and the day into a date in
    // January 2024.
    for (const SpecialMovement& m : movements)
        out.push_back({m.code - 1, QDate(2024, 1, m.day), m.quantidade, m.cancelado});
    return out;
}

// The names match the foto entries of products 100001 to 100004 character for character, including
// the .JPG and .bmp extensions, and the sizes give landscape, wide and portrait images; the last
// field is the product code.
QList<SamplePicture> specialPictures()
{
    return {
        {QStringLiteral("foto-100001.jpg"), 400, 300, int(SampleGarmentShape::Shirt),
         QStringLiteral("100001")},
        {QStringLiteral("foto-100002.JPG"), 2048, 1024, int(SampleGarmentShape::Trousers),
         QStringLiteral("100002")},
        {QStringLiteral("foto-100003.bmp"), 1000, 800, int(SampleGarmentShape::Blouse),
         QStringLiteral("100003")},
        {QStringLiteral("foto-100004.jpg"), 1024, 2048, int(SampleGarmentShape::Dress),
         QStringLiteral("100004")},
    };
}

// Each model is 480x360 and carries no product code, since several products share it.
QList<SamplePicture> modelPictures()
{
    // The shape is stored as its int value.
    auto model = [](const char* name, SampleGarmentShape shape) {
        return SamplePicture{QString::fromLatin1(name), 480, 360, int(shape), QString()};
    };
    return {
        model("modelo-camisa.jpg", SampleGarmentShape::Shirt),
        model("modelo-blusa.bmp", SampleGarmentShape::Blouse),
        model("modelo-calca.jpg", SampleGarmentShape::Trousers),
        model("modelo-bermuda.jpg", SampleGarmentShape::Shorts),
        model("modelo-vestido.bmp", SampleGarmentShape::Dress),
        model("modelo-saia.jpg", SampleGarmentShape::Skirt),
        model("modelo-jaqueta.jpg", SampleGarmentShape::Jacket),
        model("modelo-meia.jpg", SampleGarmentShape::Sock),
    };
}

QList<SamplePriceRow> samplePriceRows()
{
    // Codigo 1 covers the second half of 2024; each period runs from midnight to 23:59:59 of its
    // last day.
    SamplePriceRow later;
    later.codigo = 1;
    later.inicio = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    later.final = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    // Tier 4 has neither a title nor a percentage.
    later.titulo = {QStringLiteral("Atacado"),   QStringLiteral("Varejo"),
                    QStringLiteral("Promoção"),  QString(),
                    QStringLiteral("Crediário"), QStringLiteral("Cheque 60d")};
    later.percentual = {-20.0, 5.0, -35.0, std::nullopt, 25.0, 8.0};

    SamplePriceRow first;
    first.codigo = 2;
    first.inicio = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    first.final = QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59));
    first.titulo = {QStringLiteral("À vista"),
                    QStringLiteral("Cartão"),
                    QStringLiteral("Cheque pré"),
                    QStringLiteral("Prazo 30d"),
                    QString(),
                    QString()};
    // Tiers 5 and 6 are empty in both columns, unlike tier 3, which has a title but no percentage.
    first.percentual = {-10.0, 0.0, std::nullopt, 15.0, std::nullopt, std::nullopt};
    // Returned in Codigo order, with the later period first.
    return {later, first};
}

} // namespace tfx::sample
