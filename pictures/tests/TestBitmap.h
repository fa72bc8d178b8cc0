/*
 * Qt Test slots for the bitmap decoder: each _data slot fills the rows its partner runs, and the
 * rest check run-length deltas, zero-length input, and refusal of invalid or oversized files.
 */
#pragma once

#include <QObject>

namespace tfx {

class TestBitmap : public QObject
{
    Q_OBJECT

private slots:
    void decodesLikeQt_data();
    void decodesLikeQt();
    void decodesRunLengthLikeQt_data();
    void decodesRunLengthLikeQt();
    void runLengthDeltaSkipsPixels();
    void os2BitmapsDecodeExactly_data();
    void os2BitmapsDecodeExactly();
    void os2BitmapsDecodeLikeImageMagick_data();
    void os2BitmapsDecodeLikeImageMagick();
    void zeroLengthIsAnEmptyPicture();
    void invalidBitmapsAreRefused_data();
    void invalidBitmapsAreRefused();
    void hugeBitmapIsRefusedBeforeAllocating();
};

} // namespace tfx
