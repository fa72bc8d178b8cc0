#pragma once

#include <QObject>
#include <QTemporaryDir>

namespace tfx {

class TestMetafile : public QObject
{
    Q_OBJECT

private slots:
    void enhancedMetafileDrawsItsShapes();
    void enhancedMetafileMapsWindowToViewport();
    void enhancedMetafileClipsAndRestores();
    void enhancedMetafileDrawsBitmaps();
    void enhancedMetafileDrawsText();
    void enhancedMetafileFillsPaths();
    void windowsMetafileDrawsItsShapes();
    void eitherExtensionReadsEitherKind();
    void damagedMetafilesAreRefused_data();
    void damagedMetafilesAreRefused();
    void rendersLikeLibreOffice_data();
    void rendersLikeLibreOffice();

private:
    QTemporaryDir m_dir;
};

} // namespace tfx
