/*
 * Checks the options once, in the constructor. generate() then builds the rows in a fixed order:
 * the special products and movements first, then ordinary ones drawn from a fresh seeded random
 * stream.
 */
#include "SampleCatalogueGenerator.h"

#include "Exception.h"
#include "SampleEdgeCases.h"
#include "SampleOrdinaryRows.h"
#include "SampleRandom.h"
#include "SampleSpecialRows.h"

namespace tfx::sample {

namespace {

// Codes run from 100001 to 100000 + 899999 = 999999, so every product code keeps six digits.
constexpr int maxProducts = 899999; // six-digit codes from 100001

} // namespace

SampleCatalogueGenerator::SampleCatalogueGenerator(SampleCatalogueOptions options)
    : m_options(std::move(options))
{
    if (m_options.products < edge::specialProductCount || m_options.products > maxProducts)
        throw Exception(QStringLiteral("--products must be between %1 and %2")
                            .arg(edge::specialProductCount)
                            .arg(maxProducts));
    if (m_options.movements < minimumMovements())
        throw Exception(QStringLiteral("--movements must be at least %1").arg(minimumMovements()));
    // Ordinary movements go only to ordinary products. With exactly 24 products, all of them
    // special, no extra movement would have a product to use.
    if (m_options.movements > minimumMovements() && m_options.products == edge::specialProductCount)
        throw Exception(QStringLiteral("More movements need more than %1 products")
                            .arg(edge::specialProductCount));
}

int SampleCatalogueGenerator::minimumMovements()
{
    return int(specialMovements().size());
}

SampleCatalogueData SampleCatalogueGenerator::generate() const
{
    SampleRandom random(m_options.seed);
    SampleCatalogueData data;
    data.products = specialProducts(m_options.outputFolder);
    data.products += ordinaryProducts(m_options.products - edge::specialProductCount,
                                      edge::firstOrdinaryCode, m_options.outputFolder, random);
    data.movements = specialMovements();
    // Ordinary products are drawn before ordinary movements from the same stream, so swapping
    // these calls changes every ordinary row. The index 24 marks where the ordinary products
    // start.
    appendOrdinaryMovements(data.movements, m_options.movements - minimumMovements(),
                            edge::specialProductCount, data.products, random);
    data.priceRows = samplePriceRows();
    data.pictures = specialPictures() + modelPictures();
    return data;
}

} // namespace tfx::sample
