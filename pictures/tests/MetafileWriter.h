#pragma once

#include "ByteWriter.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace tfx::test {

// Writes enhanced metafiles record by record, with a header whose reference device is
// 3.2 pixels per millimetre.
class EmfWriter
{
public:
    // frame in hundredths of a millimetre.
    explicit EmfWriter(QRect frame);

    EmfWriter& record(int type, const QByteArray& parameters);
    EmfWriter& createBrush(int index, quint32 colour, int style = 0, int hatch = 0);
    EmfWriter& createPen(int index, int style, int width, quint32 colour);
    EmfWriter& createFont(int index, int height, const QString& face, int weight = 400,
                          int charset = 0);
    EmfWriter& select(quint32 index);
    EmfWriter& rectangle(QRect box);
    EmfWriter& ellipse(QRect box);
    EmfWriter& polygon16(const QList<QPoint>& points);
    EmfWriter& polyline16(const QList<QPoint>& points);
    EmfWriter& intersectClip(QRect box);
    EmfWriter& saveDc();
    EmfWriter& restoreDc(int relative);
    EmfWriter& mapMode(int mode);
    EmfWriter& windowExt(int cx, int cy);
    EmfWriter& windowOrg(int x, int y);
    EmfWriter& viewportExt(int cx, int cy);
    EmfWriter& viewportOrg(int x, int y);
    EmfWriter& textColour(quint32 colour);
    EmfWriter& backgroundMode(int mode);
    EmfWriter& textOut(QPoint reference, const QString& text, const QList<int>& advances = {});
    // EXTTEXTOUTA: 8-bit text in the code page of the font's character set.
    EmfWriter& textOutA(QPoint reference, const QByteArray& text);
    // A comment record (GDI comments, EMF+ records) holding data.
    EmfWriter& comment(const QByteArray& data);
    // A 24-bit bitmap stretched into destination.
    EmfWriter& stretchDib(QRect destination, const QList<QList<quint32>>& rows);
    QByteArray finish();

private:
    ByteWriter m_w;
    int m_records = 0;
};

// Writes Windows metafiles, with or without the Aldus placeable header, record by record.
class WmfWriter
{
public:
    // bounds in metafile units, unitsPerInch of them to the inch.
    WmfWriter(QRect bounds, int unitsPerInch, int objects);
    // A metafile without the placeable header.
    explicit WmfWriter(int objects);

    WmfWriter& record(int function, const QList<int>& parameters);
    WmfWriter& createBrush(quint32 colour, int style = 0);
    WmfWriter& createPen(int style, int width, quint32 colour);
    WmfWriter& createFont(int height, const QString& face, int charset = 0);
    WmfWriter& select(int index);
    WmfWriter& deleteObject(int index);
    WmfWriter& rectangle(QRect box);
    WmfWriter& ellipse(QRect box);
    WmfWriter& polygon(const QList<QPoint>& points);
    WmfWriter& polyline(const QList<QPoint>& points);
    WmfWriter& textOut(QPoint at, const QByteArray& text);
    WmfWriter& mapMode(int mode);
    WmfWriter& windowOrg(int x, int y);
    WmfWriter& windowExt(int cx, int cy);
    WmfWriter& viewportOrg(int x, int y);
    WmfWriter& viewportExt(int cx, int cy);
    WmfWriter& intersectClip(QRect box);
    WmfWriter& excludeClip(QRect box);
    QByteArray finish();

private:
    bool m_placeable = true;
    QRect m_bounds;
    int m_inch;
    int m_objects;
    ByteWriter m_records;
    int m_maxRecordWords = 3;
};

} // namespace tfx::test
