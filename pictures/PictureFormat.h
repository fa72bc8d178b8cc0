#pragma once

#include <QList>
#include <QString>

namespace tfx {

// The picture formats known by file extension.
enum class PictureFormat
{
    Unknown,
    Bitmap,
    Icon,
    Metafile,
    EnhancedMetafile,
    Jpeg
};

// A known picture file type: its extension and the description an open-picture dialog shows.
struct PictureFileType
{
    QString extension;
    QString description;
    PictureFormat format;
};

// The known file types, in the order in which extensions are looked up.
const QList<PictureFileType>& pictureFileTypes();

// The part of a path after its last full stop, when that full stop comes after the last folder
// or drive separator ("\" and ":", and "/" where the platform uses it); empty otherwise.
QString pictureExtension(const QString& path);

// The format an extension names, compared without regard to case; Unknown for anything else.
PictureFormat pictureFormatForExtension(const QString& extension);

} // namespace tfx
