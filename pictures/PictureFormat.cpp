/*
 * Maps a path to a picture format in two steps. pictureExtension takes the text after the last
 * full stop that follows the last separator. pictureFormatForExtension then looks that text up,
 * ignoring case, in the fixed table that pictureFileTypes also offers to a dialog.
 */
#include "PictureFormat.h"

namespace tfx {

namespace {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u':';
#else
    // Backslash and colon are separators on every platform, so "dir.x\file" gives no extension.
    return c == u'\\' || c == u':' || c == u'/';
#endif
}

} // namespace

QString pictureExtension(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        // The last full stop wins: "a.tar.bmp" gives "bmp", and a trailing full stop gives an
        // empty extension.
        if (c == u'.')
            return path.mid(i + 1);
        if (isSeparator(c))
            break;
    }
    return {};
}

const QList<PictureFileType>& pictureFileTypes()
{
    // Built once, on the first call, as a function-local static; both JPEG spellings map to the
    // same format.
    static const QList<PictureFileType> types = {
        {QStringLiteral("wmf"), QStringLiteral("Metafiles"), PictureFormat::Metafile},
        {QStringLiteral("emf"), QStringLiteral("Enhanced Metafiles"),
         PictureFormat::EnhancedMetafile},
        {QStringLiteral("ico"), QStringLiteral("Icons"), PictureFormat::Icon},
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps"), PictureFormat::Bitmap},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), PictureFormat::Jpeg},
        {QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), PictureFormat::Jpeg},
    };
    return types;
}

PictureFormat pictureFormatForExtension(const QString& extension)
{
    for (const PictureFileType& type : pictureFileTypes()) {
        if (extension.compare(type.extension, Qt::CaseInsensitive) == 0)
            return type.format;
    }
    return PictureFormat::Unknown;
}

} // namespace tfx
