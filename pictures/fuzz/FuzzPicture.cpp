/*
 * Feeds fuzzer bytes through the picture loading and drawing path the program uses, with Qt set up
 * to paint without a display.
 */
#include "FuzzPicture.h"

#include "Exception.h"
#include "Picture.h"
#include "PictureFit.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace tfx::fuzz {

void exercisePicture(PictureFormat format, const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each depth gets a fresh load, so a failure at one depth does not stop the other.
    for (ColourDepth depth : {ColourDepth::TrueColour, ColourDepth::Palette8}) {
        // Any step may raise the program's Exception, which is swallowed; any other exception or a
        // crash reaches the fuzzer.
        try {
            const Picture picture = Picture::fromData(format, bytes);
            picture.decode(depth);
            QImage area(96, 72, QImage::Format_ARGB32_Premultiplied);
            area.fill(Qt::transparent);
            QPainter painter(&area);
            // Drawn twice on one painter, fitted into the 96 by 72 area and then into a 40 by 30
            // preview, so both scaling paths run.
            picture.draw(painter, fitRect(picture.size(), area.size()), depth);
            picture.draw(painter, previewFitRect(picture.size(), QSize(40, 30)), depth);
        } catch (const Exception&) {
        }
    }
}

} // namespace tfx::fuzz

// The decoders draw text and paint with Qt, which needs an application object.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Has to be set before the QGuiApplication is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps using argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}
