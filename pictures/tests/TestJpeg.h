/*
 * Qt Test slots for the JPEG path; m_dir is the temporary folder where the djpeg comparison writes
 * its input file, created with the test object and removed with it.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

namespace tfx {

class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void translatesMessageCodesToRelease6_data();
    void translatesMessageCodesToRelease6();
    void loadingReadsTheHeaderOnly_data();
    void loadingReadsTheHeaderOnly();
    void notAJpegFailsOnLoad();
    void emptyFileFailsOnFirstPaintOnly();
    void decodingErrorIsReportedOnce();
    void decodesLikeDjpeg_data();
    void decodesLikeDjpeg();
    void greyscaleAlwaysTakesThePalettePath();
    void fileCutShortShowsWithoutError();
    void cmykShowsItsColours();
    void hugePictureIsRefusedOnLoad();
    void endlessScansAreRefused();

private:
    QTemporaryDir m_dir;
};

} // namespace tfx
