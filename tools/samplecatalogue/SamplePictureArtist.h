#pragma once

#include "SampleCatalogueData.h"

#include <QImage>

namespace tfx::sample {

// Draws a product picture: a garment outline on a soft background and, for a product's own
// picture, its code in seven-segment digits (no fonts, so the pixels are the same on every
// machine).
class SamplePictureArtist
{
public:
    static QImage draw(const SamplePicture& picture);
    // Writes the picture into `folder` as JPEG or BMP by its extension.
    static void save(const SamplePicture& picture, const QString& folder);
};

} // namespace tfx::sample
