/*
 * Runs every file under the fuzz corpus and tests/hostile folders through load, decode and draw,
 * as the picture window would, at both colour depths. The data slot makes one row per file,
 * labelled collection/format/name, and takes the format from the folder the file sits in rather
 * than from its name or content. The test slot passes when the whole sequence returns normally or
 * throws the program's own Exception. Any other exception type, or a crash, fails the row.
 */
#include "TestHostileFiles.h"

#include "Exception.h"
#include "Picture.h"
#include "PictureFit.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

namespace tfx {

void TestHostileFiles::loadsAndDrawsSafely_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    const struct
    {
        const char* folder;
        PictureFormat format;
    } kFolders[] = {{"jpeg", PictureFormat::Jpeg},
                    {"bitmap", PictureFormat::Bitmap},
                    {"icon", PictureFormat::Icon},
                    {"wmf", PictureFormat::Metafile},
                    {"emf", PictureFormat::EnhancedMetafile}};
    // TFX_PICTURES_SOURCE_DIR is set at build time; a format folder that does not exist lists no
    // files and so adds no rows.
    const QString root = QStringLiteral(TFX_PICTURES_SOURCE_DIR);
    for (const QString& collection :
         {QStringLiteral("fuzz/corpus"), QStringLiteral("tests/hostile")}) {
        for (const auto& folder : kFolders) {
            const QDir dir(root + QLatin1Char('/') + collection + QLatin1Char('/') +
                           QLatin1String(folder.folder));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                const QString label = collection + QLatin1Char('/') + QLatin1String(folder.folder) +
                                      QLatin1Char('/') + name;
                QTest::newRow(qPrintable(label)) << dir.filePath(name) << int(folder.format);
            }
        }
    }
}

void TestHostileFiles::loadsAndDrawsSafely()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The load sits inside the loop, so a file refused at one depth is still loaded again and
    // tried at the other.
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Palette8}) {
        try {
            const Picture picture = Picture::fromData(PictureFormat(format), data);
            picture.decode(depth);
            QImage area(96, 72, QImage::Format_ARGB32_Premultiplied);
            area.fill(Qt::transparent);
            QPainter painter(&area);
            // Drawn twice, fitted to the 96 x 72 area and to a 40 x 30 preview box, so sizes read
            // from damaged headers pass through both fitting functions.
            picture.draw(painter, fitRect(picture.size(), area.size()), depth);
            picture.draw(painter, previewFitRect(picture.size(), QSize(40, 30)), depth);
        } catch (const Exception&) {
            // Refusing a hostile file with the program's own message is what should happen.
        }
    }
}

} // namespace tfx
