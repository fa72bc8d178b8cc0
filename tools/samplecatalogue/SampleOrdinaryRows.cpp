/*
 * Builds ordinary product rows and stock movements from fixed word and code tables, drawing every
 * choice from the caller's SampleRandom so that a seed reproduces the rows. Each description is
 * assembled word by word: kind, optional material and detail, colour, then size or width. Prices,
 * reference, unit, picture and flag follow. Movements then pick among those products, keeping a
 * running counted stock for each so that sales stay within what is on hand. The order of random
 * calls inside each loop shapes the output: adding or moving a draw shifts every later row.
 */
#include "SampleOrdinaryRows.h"

#include "SampleGarmentShape.h"

#include <QDir>

namespace tfx::sample {

namespace {

struct Kind
{
    const char* name;
    // Chooses the feminine column of details and colours, so the added words agree with the kind.
    bool feminine;
    const char* unit;
    const char* referencePrefix;
    const char* modelPicture; // nullptr: no picture
    bool fabric;              // sold by the metre: width instead of a size
};

// Each entry holds a name, gender, unit, reference prefix, model picture file name and fabric
// flag. Several kinds share one model picture.
const Kind kinds[] = {
    {"CAMISA", true, "UN", "CM", "modelo-camisa.jpg", false},
    {"CAMISETA", true, "UN", "CT", "modelo-camisa.jpg", false},
    {"CAMISA POLO", true, "UN", "PO", "modelo-camisa.jpg", false},
    {"CALÇA JEANS", true, "PC", "CJ", "modelo-calca.jpg", false},
    {"CALÇA SOCIAL", true, "PC", "CS", "modelo-calca.jpg", false},
    {"BLUSA DE ALGODÃO", true, "UN", "BA", "modelo-blusa.bmp", false},
    {"BLUSA DE MALHA", true, "UN", "BM", "modelo-blusa.bmp", false},
    {"VESTIDO", false, "UN", "VE", "modelo-vestido.bmp", false},
    {"SAIA", true, "UN", "SA", "modelo-saia.jpg", false},
    {"BERMUDA", true, "PC", "BE", "modelo-bermuda.jpg", false},
    {"SHORT", false, "PC", "SH", "modelo-bermuda.jpg", false},
    {"JAQUETA", true, "UN", "JA", "modelo-jaqueta.jpg", false},
    {"CASACO", false, "UN", "CA", "modelo-jaqueta.jpg", false},
    {"MOLETOM", false, "UN", "MO", "modelo-jaqueta.jpg", false},
    {"REGATA", true, "UN", "RE", "modelo-camisa.jpg", false},
    {"PIJAMA", false, "UN", "PJ", nullptr, false},
    {"CUECA", true, "CX", "CU", nullptr, false},
    {"CALCINHA", true, "CX", "CL", nullptr, false},
    {"MEIA", true, "PAR", "ME", "modelo-meia.jpg", false},
    {"LUVA", true, "PAR", "LU", nullptr, false},
    {"CACHECOL", false, "UN", "CC", nullptr, false},
    {"GORRO", false, "UN", "GO", nullptr, false},
    {"MACACÃO", false, "UN", "MC", nullptr, false},
    {"SUTIÃ", false, "UN", "SU", nullptr, false},
    {"CONJUNTO", false, "UN", "CO", nullptr, false},
    {"TECIDO", false, "MT", "TE", nullptr, true},
    {"ELÁSTICO", false, "MT", "EL", nullptr, true},
    {"RENDA", true, "MT", "RD", nullptr, true},
};

const char* const materials[] = {"DE LINHO",   "DE SEDA",  "DE VISCOSE",   "DE MOLETOM",
                                 "DE TRICÔ",   "DE CETIM", "DE POLIÉSTER", "DE ALGODÃO",
                                 "DE FLANELA", "DE MALHA", "JEANS",        "DE SARJA"};

struct Gendered
{
    const char* masculine;
    const char* feminine;
};

const Gendered details[] = {
    {"MANGA LONGA", "MANGA LONGA"}, {"MANGA CURTA", "MANGA CURTA"}, {"FEMININO", "FEMININA"},
    {"MASCULINO", "MASCULINA"},     {"INFANTIL", "INFANTIL"},       {"SLIM", "SLIM"},
    {"ESTAMPADO", "ESTAMPADA"},     {"LISTRADO", "LISTRADA"},       {"XADREZ", "XADREZ"},
    {"BORDADO", "BORDADA"},         {"BÁSICO", "BÁSICA"},           {"GOLA V", "GOLA V"},
};

const Gendered colours[] = {
    {"AZUL", "AZUL"},
    {"VERDE", "VERDE"},
    {"CINZA", "CINZA"},
    {"BEGE", "BEGE"},
    {"MARROM", "MARROM"},
    {"VINHO", "VINHO"},
    {"ROSA", "ROSA"},
    {"LILÁS", "LILÁS"},
    {"CARAMELO", "CARAMELO"},
    {"GRAFITE", "GRAFITE"},
    {"OFF-WHITE", "OFF-WHITE"},
    {"MOSTARDA", "MOSTARDA"},
    {"CORAL", "CORAL"},
    {"AZUL-MARINHO", "AZUL-MARINHO"},
    {"VERDE-MUSGO", "VERDE-MUSGO"},
    {"BRANCO", "BRANCA"},
    {"PRETO", "PRETA"},
    {"AMARELO", "AMARELA"},
    {"VERMELHO", "VERMELHA"},
    {"ROXO", "ROXA"},
    {"CÁQUI", "CÁQUI"},
};

const char* const sizes[] = {"PP", "P",  "M",  "G", "GG", "XG", "36", "38", "40", "42",
                             "44", "46", "48", "2", "4",  "6",  "8",  "10", "12", "14"};
const char* const widths[] = {"LARGURA 1,40 M", "LARGURA 1,60 M", "LARGURA 2,80 M", "ROLO 10 M",
                              "ROLO 25 M"};

const char* const applications[] = {
    "USO DIÁRIO",      "LINHA CASUAL",   "COLEÇÃO VERÃO",     "COLEÇÃO INVERNO",
    "MODA PRAIA",      "SOCIAL",         "ESPORTE E LAZER",   "UNIFORME ESCOLAR",
    "FESTA",           "TRABALHO",       "LINHA PROMOCIONAL", "INFANTIL",
    "PRIMAVERA-VERÃO", "OUTONO-INVERNO", "MODA ÍNTIMA",       "LINHA PREMIUM",
};

// All word tables are UTF-8 literals with accented letters, so they are decoded as UTF-8 rather
// than Latin-1.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QString reference(const Kind& kind, SampleRandom& random)
{
    QString digits;
    // Redraws until the four digits avoid "12", which keeps the edge cases' search for "12" in
    // references exact. For example, 1123 and 3412 are rejected.
    do
        digits = QString::number(random.between(1000, 9999));
    while (digits.contains(QLatin1String("12")));
    // For example, "CJ-4831" for a CALÇA JEANS.
    return QStringLiteral("%1-%2").arg(QLatin1String(kind.referencePrefix), digits);
}

// Turns whole cents into an amount, e.g. 4590 into 45.9.
double cents(int value)
{
    return value / 100.0;
}

} // namespace

QList<SampleProduct> ordinaryProducts(int count, int firstCode, const QString& pictureFolder,
                                      SampleRandom& random)
{
    static const int priceEndings[] = {90, 0, 99, 49};
    const QDir folder(pictureFolder);
    QList<SampleProduct> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Kind& kind = random.pick(kinds);
        QStringList words{u(kind.name)};
        // Fabrics and kinds whose name already holds " DE ", such as BLUSA DE ALGODÃO, get no
        // material, which avoids a second "DE" phrase.
        if (!kind.fabric && !QByteArray(kind.name).contains(" DE ") && random.percent(40))
            words << u(random.pick(materials));
        if (random.percent(50)) {
            const Gendered& d = random.pick(details);
            words << u(kind.feminine ? d.feminine : d.masculine);
        }
        const Gendered& c = random.pick(colours);
        words << u(kind.feminine ? c.feminine : c.masculine);
        // Fabrics end with a width or roll length, everything else with "TAM " and a size. The
        // shortest result reads like "CAMISA AZUL TAM M".
        words << (kind.fabric ? u(random.pick(widths))
                              : QStringLiteral("TAM ") + QLatin1String(random.pick(sizes)));

        SampleProduct p;
        p.produto = QString::number(firstCode + i);
        p.descricao = words.join(QLatin1Char(' '));
        p.aplicacao = random.percent(10) ? QString() : u(random.pick(applications));
        // The price is in cents: a whole part of 9 to 399 plus an ending. For example, 45 with
        // ending 90 gives 4590, stored as 45.90.
        const int price = random.between(9, 399) * 100 + random.pick(priceEndings);
        p.precoTabela = cents(price);
        // Grosso is 85 % of the price, truncated by integer division: 4590 * 85 / 100 = 3901, so
        // 39.01.
        p.grosso = cents(int(price * 85 / 100));
        // Roughly 8 % get an empty reference. reference() is called only otherwise, so it consumes
        // draws only for those rows.
        p.referencia = random.percent(8) ? QString() : reference(kind, random);
        // About 10 % replace the kind's unit with UN. A fabric kind may then end up as UN, and
        // appendOrdinaryMovements treats it as non-fabric because it checks the unit.
        p.unidade = random.percent(90) ? u(kind.unit) : QStringLiteral("UN");
        // Only kinds with a model picture can get a Foto, and about 60 % of those do. The stored
        // path is absolute.
        if (kind.modelPicture && random.percent(60))
            p.foto = folder.absoluteFilePath(QString::fromLatin1(kind.modelPicture));
        p.inativo = random.percent(3) ? QStringLiteral("T") : QStringLiteral("F");
        out.append(p);
    }
    return out;
}

void appendOrdinaryMovements(std::vector<SampleMovement>& out, qint64 count, int firstIndex,
                             const QList<SampleProduct>& products, SampleRandom& random)
{
    // Indexes here are relative to firstIndex, so stock[p] belongs to products[firstIndex + p]. A
    // count of zero or less, or no ordinary products, appends nothing.
    const int ordinary = int(products.size()) - firstIndex;
    if (count <= 0 || ordinary <= 0)
        return;
    // Running counted totals, so that sales never take an ordinary product below zero.
    std::vector<double> stock(static_cast<size_t>(ordinary), 0.0);
    const QDate start(2023, 1, 2);
    const qint64 spanDays = 700;
    out.reserve(out.size() + size_t(count));
    for (qint64 k = 0; k < count; ++k) {
        const int p = random.between(0, ordinary - 1);
        const bool fabric = products[firstIndex + p].unidade == QLatin1String("MT");
        // Dates spread evenly over 700 days and never decrease. With count 1400, movement k falls
        // on day k / 2, so k = 3 lands on 2023-01-03.
        const QDate day = start.addDays(k * spanDays / count);
        double q;
        const double have = stock[size_t(p)];
        if (have >= 1 && random.percent(45)) {
            // A sale needs at least 1 on hand and is capped at the stock. With 2.5 on hand and a
            // draw of 6, the quantity is -2.5 and the counted total reaches exactly 0.
            q = -qMin<double>(random.between(1, 6), have);
        } else {
            q = random.between(1, 48);
            // Half units only appear for products whose unit is MT.
            if (fabric && random.percent(50))
                q += 0.5;
        }
        const char cancelado = random.percent(3) ? 'T' : 'F';
        // Cancelled rows leave the running stock untouched, matching totals taken over Cancelado =
        // 'F'. A cancelled sale is still capped by the counted stock.
        if (cancelado == 'F')
            stock[size_t(p)] += q;
        // The stored index points into the full product list, special products included.
        out.push_back({firstIndex + p, day, q, cancelado});
    }
}

} // namespace tfx::sample
