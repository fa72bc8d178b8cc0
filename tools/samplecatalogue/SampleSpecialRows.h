#pragma once

#include "SampleCatalogueData.h"

namespace tfx::sample {

// The fixed rows listed in SampleEdgeCases.h, and the two price rows. Photo paths point into
// `pictureFolder`.
QList<SampleProduct> specialProducts(const QString& pictureFolder);
// Movements of the special products (product indexes 0 .. specialProductCount - 1).
std::vector<SampleMovement> specialMovements();
// Pictures drawn for special products, and the shared model pictures of ordinary ones.
QList<SamplePicture> specialPictures();
QList<SamplePicture> modelPictures();
// Two rows; the one with the smaller Inicio comes second in Codigo order, so that a reader
// taking the first physical row gets the wrong one. It has tiers 1, 2 and 4 active
// ("À vista" -10, "Cartão" 0, "Prazo 30d" 15) and a title without percentage in tier 3.
QList<SamplePriceRow> samplePriceRows();

} // namespace tfx::sample
