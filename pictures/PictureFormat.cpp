#include "PictureFormat.h"

namespace tfx {

namespace {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u':';
#else
    return c == u'\\' || c == u':' || c == u'/';
#endif
}

} // namespace

QString pictureExtension(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'.')
            return path.mid(i + 1);
        if (isSeparator(c))
            break;
    }
    return {};
}

PictureFormat pictureFormatForExtension(const QString& extension)
{
    struct Entry
    {
        const char16_t* extension;
        PictureFormat format;
    };
    static constexpr Entry kFormats[] = {
        {u"wmf", PictureFormat::Metafile}, {u"emf", PictureFormat::EnhancedMetafile},
        {u"ico", PictureFormat::Icon},     {u"bmp", PictureFormat::Bitmap},
        {u"jpeg", PictureFormat::Jpeg},    {u"jpg", PictureFormat::Jpeg},
    };
    for (const Entry& entry : kFormats) {
        if (extension.compare(QStringView(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return PictureFormat::Unknown;
}

} // namespace tfx
