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
    void zeroLengthIsAnEmptyPicture();
    void invalidBitmapsAreRefused_data();
    void invalidBitmapsAreRefused();
    void hugeBitmapIsRefusedBeforeAllocating();
};

} // namespace tfx
