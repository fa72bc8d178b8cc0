#pragma once

#include "SampleCatalogueData.h"
#include "SampleCatalogueOptions.h"

namespace tfx::sample {

// The catalogue's rows: the fixed edge-case rows first (SampleEdgeCases.h), then ordinary
// products and movements drawn from the seed. The same options give the same rows.
class SampleCatalogueGenerator
{
public:
    explicit SampleCatalogueGenerator(SampleCatalogueOptions options);

    static int minimumMovements();
    SampleCatalogueData generate() const;

private:
    SampleCatalogueOptions m_options;
};

} // namespace tfx::sample
