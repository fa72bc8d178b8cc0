#pragma once

#include "SampleCatalogueData.h"
#include "SampleRandom.h"

namespace tfx::sample {

// Products from `firstCode` on, with Portuguese clothing descriptions built from word lists;
// photo paths point at the model pictures in `pictureFolder`. Never a quote, "%" or "50" in a
// description, never "12" in a reference.
QList<SampleProduct> ordinaryProducts(int count, int firstCode, const QString& pictureFolder,
                                      SampleRandom& random);

// `count` movements over the products from `firstIndex` on, dated from 2023-01-02 in
// increasing order. Counted totals never go below zero; about 3 % are cancelled.
void appendOrdinaryMovements(std::vector<SampleMovement>& out, qint64 count, int firstIndex,
                             const QList<SampleProduct>& products, SampleRandom& random);

} // namespace tfx::sample
