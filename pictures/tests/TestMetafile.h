/*
 * Declares a QtTest fixture for reading enhanced and Windows metafiles. QtTest runs each private
 * slot as a test function. Each slot ending in _data fills the table of rows that QTest feeds into
 * the same-named slot without that suffix.
 */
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
    void enhancedMetafileSelectsStockObjects_data();
    void enhancedMetafileSelectsStockObjects();
    void deletedObjectStaysSelected();
    void enhancedMetafileSkipsEmfPlusRecords();
    void eightBitTextUsesTheFontsCodePage_data();
    void eightBitTextUsesTheFontsCodePage();
    void textInAnotherCharsetIsDecoded_data();
    void textInAnotherCharsetIsDecoded();
    void windowsMetafileDrawsItsShapes();
    void windowsMetafileKeepsItsFrame_data();
    void windowsMetafileKeepsItsFrame();
    void windowsMetafileClipsToComplexRegions_data();
    void windowsMetafileClipsToComplexRegions();
    void eitherExtensionReadsEitherKind();
    void damagedMetafilesAreRefused_data();
    void damagedMetafilesAreRefused();
    void rendersLikeLibreOffice_data();
    void rendersLikeLibreOffice();

private:
    // Created once with the fixture object and kept across all test functions. QTemporaryDir
    // removes it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace tfx
