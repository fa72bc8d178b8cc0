/*
 * Declares the object that plays an enhanced metafile's records as QPainter calls. play hands each
 * record to record, which dispatches by type to the shape, object, text and bitmap members. Those
 * members share the current State (pen, brush, font, position, clip, transforms), the saved-state
 * stack and the object table. While a path bracket is open, shape members append to m_path instead
 * of painting, and endPathDrawing later strokes or fills it. Clip changes and painter restores set
 * m_clipDirty.
 */
#pragma once

#include "BitmapAllowance.h"
#include "ByteView.h"
#include "DibDecoder.h"
#include "EmfDeviceState.h"
#include "EmfFile.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace tfx::emf {

// One playback of an enhanced metafile onto a painter: the device context, the object table and
// the path under construction. Its members are defined by topic in EmfPlayback.cpp (state and
// dispatch), EmfShapes.cpp, EmfObjects.cpp, EmfText.cpp and EmfBitmaps.cpp.
class EmfPlayback
{
public:
    EmfPlayback(const EmfHeader& header, QPainter& painter, const QRectF& target);
    void play(ByteView data);

private:
    void record(quint32 type, ByteView r);

    // Transforms and painter state.
    QTransform pageTransform() const;
    // The world transform acts first, then the page mapping, since in a QTransform product the
    // left factor is applied first.
    QTransform logicalToDevice() const { return m_state.world * pageTransform(); }
    bool prepare(bool useLogical);
    void applyClip();
    QPen currentPen() const;
    bool drawWith(bool stroke, bool fill);
    double deviceScale() const;

    // Shapes.
    void shape(const QPainterPath& path, bool stroke, bool fill);
    // sixteen selects 16-bit coordinate pairs; fromCurrent starts at the current position and
    // leaves it at the last point; bezier takes the points in groups of three.
    void polyline(ByteView r, bool sixteen, bool fromCurrent, bool bezier);
    void polygon(ByteView r, bool sixteen);
    void polyPoly(ByteView r, bool sixteen, bool closed);
    void polyDraw(ByteView r, bool sixteen);
    void arc(ByteView r, quint32 type);
    void lineTo(QPointF point);
    void moveTo(QPointF point);
    // Reads count points starting at offset, throwing InvalidPictureData when the count cannot fit
    // in the record.
    QList<QPointF> points(ByteView r, qint64 offset, qint64 count, bool sixteen) const;
    void startFigureIfNeeded();

    // Paths, clipping, regions.
    void endPathDrawing(bool stroke, bool fill);
    QPainterPath regionPath(ByteView r, qint64 offset, qint64 bytes) const;
    void combineClip(const QPainterPath& device, quint32 mode);
    void fillRegion(const QPainterPath& device, const QBrush& brush);

    // Objects.
    void createPen(ByteView r, bool extended);
    void createBrush(ByteView r);
    void createPatternBrush(ByteView r, bool mono);
    void createFont(ByteView r);
    void selectObject(quint32 index);
    void selectStockObject(quint32 handle);
    void deleteObject(quint32 index);
    Object* object(quint32 index);

    // Text and bitmaps.
    void text(ByteView r, bool wide);
    QImage dib(ByteView r, quint32 offBmi, quint32 cbBmi, quint32 offBits, quint32 cbBits,
               quint32 usage, DibDecoder::Alpha alpha = DibDecoder::Alpha::Ignore);
    void drawBitmap(const QRectF& destination, const QImage& image, QRectF source, quint32 rop,
                    double opacity);
    void patternBlt(const QRectF& destination, quint32 rop);
    void bitBlt(ByteView r, bool stretch);
    void stretchDiBits(ByteView r);
    void setDiBitsToDevice(ByteView r);
    void alphaBlend(ByteView r);

    const EmfHeader& m_header;
    QPainter& m_painter;
    QTransform m_base;
    QTransform m_deviceToTarget;
    QRectF m_target;
    State m_state;
    std::vector<State> m_saved;
    std::vector<Object> m_objects;
    // Path built between a begin-path and an end-path record; shape members append here while
    // m_inPath is true.
    QPainterPath m_path;
    bool m_inPath = false;
    // True when the next joined segment must open a new figure with a move to the current
    // position; see startFigureIfNeeded.
    bool m_figureClosed = true;
    // Set when the clip in m_state changes or the painter state has been restored, so the
    // painter's clip may no longer match it.
    bool m_clipDirty = true;
    bool m_usable = true;
    BitmapAllowance m_allowance;
};

} // namespace tfx::emf
