// Times loading and drawing metafiles of many records at their own size, median of several
// rounds: a Windows metafile whose clip region is cut again before each shape (libwmf hands the
// whole region, thousands of rectangles, to the device layer every time), the same shapes
// without clipping, and an enhanced metafile of as many records.

#include "MetafileWriter.h"
#include "Picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using tfx::test::EmfWriter;
using tfx::test::WmfWriter;

constexpr int kShapes = 500;
constexpr int kRounds = 5;

// Positions from a fixed linear congruential sequence, the same in every run.
class Positions
{
public:
    int next(int limit)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(limit));
    }

private:
    unsigned m_state = 1;
};

QRect square(Positions& positions, int extent, int size)
{
    return QRect(positions.next(extent - size), positions.next(extent - size), size, size);
}

// 1,000 records and more: a clip exclusion before each of 500 rectangles, or the rectangles
// alone.
QByteArray windowsMetafile(bool clipped)
{
    WmfWriter wmf(QRect(0, 0, 1000, 1000), 250, 2);
    wmf.windowOrg(0, 0).windowExt(1000, 1000);
    wmf.createBrush(0x3366cc).select(0).createPen(0, 0, 0).select(1);
    if (clipped)
        wmf.intersectClip(QRect(0, 0, 1000, 1000));
    Positions positions;
    for (int i = 0; i < kShapes; ++i) {
        const QRect hole = square(positions, 1000, 16);
        if (clipped)
            wmf.excludeClip(hole);
        wmf.rectangle(hole.adjusted(-6, -6, 6, 6));
    }
    return wmf.finish();
}

QByteArray enhancedMetafile()
{
    EmfWriter emf(QRect(0, 0, 10000, 10000));
    emf.createBrush(1, 0xcc6633).select(1).createPen(2, 0, 1, 0).select(2);
    Positions positions;
    for (int i = 0; i < kShapes; ++i)
        emf.intersectClip(QRect(0, 0, 320, 320)).rectangle(square(positions, 320, 12));
    return emf.finish();
}

// Milliseconds to load the file and draw it at its own size, the median of the rounds.
double medianMs(tfx::PictureFormat format, const QByteArray& data)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = tfx::Picture::fromData(format, data).image();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (image.isNull())
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray clipped = windowsMetafile(true);
    const QByteArray plain = windowsMetafile(false);
    const QByteArray enhanced = enhancedMetafile();
    std::printf("Metafiles of %d shapes, load and draw at their own size, median of %d rounds\n",
                kShapes, kRounds);
    std::printf("  WMF, a clip exclusion before each shape (%d records): %8.1f ms\n",
                2 * kShapes + 8, medianMs(tfx::PictureFormat::Metafile, clipped));
    std::printf("  WMF, the same shapes unclipped (%d records):          %8.1f ms\n", kShapes + 7,
                medianMs(tfx::PictureFormat::Metafile, plain));
    std::printf("  EMF, a clip intersection before each shape (%d records): %5.1f ms\n",
                2 * kShapes + 6, medianMs(tfx::PictureFormat::EnhancedMetafile, enhanced));
    return 0;
}
