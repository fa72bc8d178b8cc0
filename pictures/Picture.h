#pragma once

#include "ColourDepth.h"
#include "PictureFormat.h"
#include "PictureKind.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

namespace tfx {

class Graphic;

// A picture loaded from a file, chosen by its extension: bitmap, icon, metafile or JPEG.
// Copies share the loaded content. A default-constructed picture is empty.
class Picture
{
public:
    Picture();

    // Loads the picture a path names. Raises EInvalidGraphic "Unknown picture file extension
    // (.%s)" for an extension of no known format, EFOpenError "Cannot open file %s" when the file
    // cannot be opened for reading (others may read it, nobody may write it meanwhile), and the
    // format's own error for content that is not a valid picture. Nothing is returned unless all
    // of it succeeded, so assigning the result replaces a picture only on success.
    static Picture loadFromFile(const QString& path);
    // The same from bytes already read (tests and fuzzing).
    static Picture fromData(PictureFormat format, const QByteArray& data);

    PictureKind kind() const;
    bool isEmpty() const;
    QSize size() const;

    // Decodes a JPEG's pixels for the given depth; raises its decoding error the first time.
    // Other pictures have nothing to decode.
    void decode(ColourDepth depth = ColourDepth::TrueColour) const;
    // The picture's pixels at its own size (a metafile rendered on transparency).
    QImage image(ColourDepth depth = ColourDepth::TrueColour) const;
    // Draws the picture filling target; raster pictures are reduced or enlarged by dropping or
    // repeating pixels. A JPEG decodes first (see decode).
    void draw(QPainter& painter, const QRect& target,
              ColourDepth depth = ColourDepth::TrueColour) const;
    // The picture drawn filling an image of the given size, on transparency.
    QImage render(QSize size, ColourDepth depth = ColourDepth::TrueColour) const;

private:
    explicit Picture(std::shared_ptr<const Graphic> graphic);

    std::shared_ptr<const Graphic> m_graphic;
};

} // namespace tfx
