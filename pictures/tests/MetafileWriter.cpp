/*
 * Builds enhanced and Windows metafiles for tests. EmfWriter writes a 108-byte header when
 * constructed, appends each record as type, byte size and parameters while counting records, and
 * finish adds the end-of-file record and then patches the total size and record count into the
 * header. WmfWriter collects 16-bit-word records apart from any header and tracks the largest one;
 * finish puts the standard header, and the placeable header with its XOR checksum when wanted, in
 * front of them. In both writers finish must be the last call, since the sizes are only known
 * then.
 */
#include "MetafileWriter.h"

namespace tfx::test {

namespace {

// Turns QRect's inclusive right and bottom into exclusive ones: QRect(0,0,10,5) is written as
// 0,0,10,5.
QByteArray rectl(QRect r)
{
    ByteWriter w;
    w.i32(r.left()).i32(r.top()).i32(r.right() + 1).i32(r.bottom() + 1);
    return w.data();
}

} // namespace

EmfWriter::EmfWriter(QRect frame)
{
    // Hundredths of a millimetre times 32/1000 gives pixels at 3.2 per millimetre: a right edge of
    // 10000 (100 mm) becomes 320.
    const int deviceRight = frame.right() * 32 / 1000;
    const int deviceBottom = frame.bottom() * 32 / 1000;
    // The header is record type 1 of 108 bytes. The zeros at offsets 48 (file size) and 52 (record
    // count) are placeholders that finish patches.
    m_w.u32(1).u32(108);
    m_w.i32(0).i32(0).i32(deviceRight).i32(deviceBottom);                          // bounds
    m_w.i32(frame.left()).i32(frame.top()).i32(frame.right()).i32(frame.bottom()); // frame
    m_w.u32(0x464D4520).u32(0x10000).u32(0).u32(0);   // bytes, records later
    m_w.u16(16).u16(0).u32(0).u32(0).u32(0);          // handles, description, palette
    // A reference device of 1024 x 768 pixels over 320 x 240 mm, the same 3.2 pixels per
    // millimetre the bounds use; the micrometre fields repeat the millimetres.
    m_w.i32(1024).i32(768).i32(320).i32(240);         // device and millimetres
    m_w.u32(0).u32(0).u32(0).i32(320000).i32(240000); // pixel format, OpenGL, micrometres
    // The header counts as the first record.
    m_records = 1;
}

EmfWriter& EmfWriter::record(int type, const QByteArray& parameters)
{
    // The size field covers the 8 bytes of type and size plus the parameters; callers pad their
    // parameters to a multiple of four themselves.
    m_w.u32(type).u32(8 + parameters.size()).bytes(parameters);
    ++m_records;
    return *this;
}

EmfWriter& EmfWriter::createBrush(int index, quint32 colour, int style, int hatch)
{
    return record(39, ByteWriter().u32(index).u32(style).u32(colour).u32(hatch).data());
}

EmfWriter& EmfWriter::createPen(int index, int style, int width, quint32 colour)
{
    // The width goes into the x of a point whose y is 0.
    return record(38, ByteWriter().u32(index).u32(style).i32(width).i32(0).u32(colour).data());
}

EmfWriter& EmfWriter::createFont(int index, int height, const QString& face, int weight,
                                 int charset)
{
    ByteWriter w;
    w.u32(index).i32(height).i32(0).i32(0).i32(0).i32(weight);
    // Italic, underline, strikeout and charset bytes, then four bytes of precision, quality and
    // pitch. Thirty-two UTF-16 units of face name follow: longer names are cut and shorter ones
    // are zero-padded.
    w.u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0);
    for (int i = 0; i < 32; ++i)
        w.u16(i < face.size() ? face.at(i).unicode() : 0);
    return record(82, w.data());
}

EmfWriter& EmfWriter::select(quint32 index)
{
    return record(37, ByteWriter().u32(index).data());
}

EmfWriter& EmfWriter::rectangle(QRect box)
{
    return record(43, rectl(box));
}

EmfWriter& EmfWriter::ellipse(QRect box)
{
    return record(42, rectl(box));
}

EmfWriter& EmfWriter::polygon16(const QList<QPoint>& points)
{
    ByteWriter w;
    // The bounds are a placeholder rectangle of 0,0,1,1; each point takes two 16-bit coordinates.
    w.bytes(rectl(QRect(0, 0, 1, 1))).u32(quint32(points.size()));
    for (const QPoint& p : points)
        w.u16(p.x()).u16(p.y());
    if (w.size() % 4)
        w.u16(0);
    return record(86, w.data());
}

EmfWriter& EmfWriter::polyline16(const QList<QPoint>& points)
{
    ByteWriter w;
    w.bytes(rectl(QRect(0, 0, 1, 1))).u32(quint32(points.size()));
    for (const QPoint& p : points)
        w.u16(p.x()).u16(p.y());
    if (w.size() % 4)
        w.u16(0);
    return record(87, w.data());
}

EmfWriter& EmfWriter::intersectClip(QRect box)
{
    return record(30, rectl(box));
}

EmfWriter& EmfWriter::saveDc()
{
    return record(33, {});
}

EmfWriter& EmfWriter::restoreDc(int relative)
{
    return record(34, ByteWriter().i32(relative).data());
}

EmfWriter& EmfWriter::mapMode(int mode)
{
    return record(17, ByteWriter().u32(mode).data());
}

EmfWriter& EmfWriter::windowExt(int cx, int cy)
{
    return record(9, ByteWriter().i32(cx).i32(cy).data());
}

EmfWriter& EmfWriter::windowOrg(int x, int y)
{
    return record(10, ByteWriter().i32(x).i32(y).data());
}

EmfWriter& EmfWriter::viewportExt(int cx, int cy)
{
    return record(11, ByteWriter().i32(cx).i32(cy).data());
}

EmfWriter& EmfWriter::viewportOrg(int x, int y)
{
    return record(12, ByteWriter().i32(x).i32(y).data());
}

EmfWriter& EmfWriter::textColour(quint32 colour)
{
    return record(24, ByteWriter().u32(colour).data());
}

EmfWriter& EmfWriter::backgroundMode(int mode)
{
    return record(18, ByteWriter().u32(mode).data());
}

EmfWriter& EmfWriter::textOut(QPoint reference, const QString& text, const QList<int>& advances)
{
    // EXTTEXTOUTW: bounds, graphics mode, two scales, the text block with its rectangle, then
    // the characters and their advances.
    const int fixed = 8 + 16 + 12 + 20 + 16 + 4;
    // fixed (76) is where the string starts within the record: 8 record header + 16 bounds + 12
    // mode and scales + 20 reference, count, offset and options + 16 rectangle + 4 advance offset.
    // The string is rounded up to four bytes, so "abc" takes 6 + 2 = 8.
    const int stringBytes = int(text.size()) * 2 + (text.size() % 2 ? 2 : 0);
    ByteWriter w;
    w.bytes(rectl(QRect(0, 0, 1, 1))).u32(1).u32(0).u32(0);
    w.i32(reference.x()).i32(reference.y()).u32(quint32(text.size())).u32(fixed).u32(0);
    // A rectangle of 0,0,-1,-1, then an advance offset that is 0 when no advances are given;
    // otherwise the advances follow the padded string.
    w.i32(0).i32(0).i32(-1).i32(-1).u32(advances.isEmpty() ? 0 : fixed + stringBytes);
    for (QChar c : text)
        w.u16(c.unicode());
    if (text.size() % 2)
        w.u16(0);
    for (int advance : advances)
        w.i32(advance);
    return record(84, w.data());
}

EmfWriter& EmfWriter::textOutA(QPoint reference, const QByteArray& text)
{
    const int fixed = 8 + 16 + 12 + 20 + 16 + 4;
    ByteWriter w;
    w.bytes(rectl(QRect(0, 0, 1, 1))).u32(1).u32(0).u32(0);
    w.i32(reference.x()).i32(reference.y()).u32(quint32(text.size())).u32(fixed).u32(0);
    w.i32(0).i32(0).i32(-1).i32(-1).u32(0);
    // The 8-bit text is zero-padded to a multiple of four, so "abcde" gets three zeros; no
    // advances are written.
    w.bytes(text).zeros((4 - text.size() % 4) % 4);
    return record(83, w.data());
}

EmfWriter& EmfWriter::comment(const QByteArray& data)
{
    ByteWriter w;
    // The size field counts the data without its padding.
    w.u32(quint32(data.size())).bytes(data).zeros((4 - data.size() % 4) % 4);
    return record(70, w.data());
}

EmfWriter& EmfWriter::stretchDib(QRect destination, const QList<QList<quint32>>& rows)
{
    const int height = int(rows.size());
    // With no rows, width is 0 and the bitmap has no bits.
    const int width = height ? int(rows[0].size()) : 0;
    // 24-bit rows are padded to four bytes: width 5 needs 15 bytes and gets a stride of 16.
    const int stride = ((width * 24 + 31) / 32) * 4;
    // fixed (80) is the size of the record's own fields, so the 40-byte bitmap header starts at 80
    // and the bits at 120, with no colour table between them.
    const int fixed = 8 + 16 + 8 + 8 + 8 + 16 + 4 + 4 + 8;
    ByteWriter w;
    w.bytes(rectl(destination));
    w.i32(destination.left()).i32(destination.top());          // Dest
    w.i32(0).i32(0).i32(width).i32(height);                    // Src, cSrc
    w.u32(fixed).u32(40).u32(fixed + 40).u32(stride * height); // offBmi, cbBmi, offBits, cbBits
    w.u32(0).u32(0x00CC0020);                                  // usage, SRCCOPY
    w.i32(destination.width()).i32(destination.height());      // cDest
    w.u32(40).i32(width).i32(height).u16(1).u16(24).u32(0).u32(stride * height);
    w.i32(0).i32(0).u32(0).u32(0);
    // A positive height means the rows are stored bottom-up; each pixel is written in blue, green,
    // red order.
    for (int row = height - 1; row >= 0; --row) {
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const quint32 c = rows[row][x]; // 0xRRGGBB
            line[3 * x] = char(c & 0xff);
            line[3 * x + 1] = char((c >> 8) & 0xff);
            line[3 * x + 2] = char((c >> 16) & 0xff);
        }
        w.bytes(line);
    }
    return record(81, w.data());
}

QByteArray EmfWriter::finish()
{
    // End-of-file record: no palette entries, offset 16, and a final size field of 20, the
    // record's own length.
    record(14, ByteWriter().u32(0).u32(16).u32(20).data());
    m_w.patch32(48, quint32(m_w.size()));
    m_w.patch32(52, quint32(m_records));
    return m_w.data();
}

WmfWriter::WmfWriter(QRect bounds, int unitsPerInch, int objects)
    : m_bounds(bounds), m_inch(unitsPerInch), m_objects(objects)
{}

WmfWriter::WmfWriter(int objects) : m_placeable(false), m_inch(0), m_objects(objects) {}

WmfWriter& WmfWriter::record(int function, const QList<int>& parameters)
{
    // The size in 16-bit words: 2 for the 32-bit size, 1 for the function, plus one per parameter.
    const int words = 3 + int(parameters.size());
    m_records.u32(words).u16(function);
    for (int p : parameters)
        m_records.u16(p);
    // Starting the maximum at 3 makes a file with only the end record report 3.
    m_maxRecordWords = qMax(m_maxRecordWords, words);
    return *this;
}

WmfWriter& WmfWriter::createBrush(quint32 colour, int style)
{
    // The colour is split into its low and high 16-bit words, followed by a zero hatch.
    return record(0x02FC, {style, int(colour & 0xffff), int(colour >> 16), 0});
}

WmfWriter& WmfWriter::createPen(int style, int width, quint32 colour)
{
    return record(0x02FA, {style, width, 0, int(colour & 0xffff), int(colour >> 16)});
}

WmfWriter& WmfWriter::createFont(int height, const QString& face, int charset)
{
    // Height, width, escapement, orientation and weight 400, then byte pairs packed into words,
    // with charset in the high byte next to strikeout. The face is cut to 31 Latin-1 bytes and
    // zero-padded to 32, so it always ends in a zero; each word holds two characters, the first in
    // the low byte.
    QList<int> p = {height, 0, 0, 0, 400, 0, charset << 8, 0, 0};
    QByteArray name = face.toLatin1().left(31);
    name.append(QByteArray(32 - name.size(), '\0'));
    for (int i = 0; i < 32; i += 2)
        p.append(uchar(name[i]) | (uchar(name[i + 1]) << 8));
    return record(0x02FB, p);
}

WmfWriter& WmfWriter::select(int index)
{
    return record(0x012D, {index});
}

WmfWriter& WmfWriter::deleteObject(int index)
{
    return record(0x01F0, {index});
}

WmfWriter& WmfWriter::rectangle(QRect box)
{
    // Parameters run in reverse order (bottom, right, top, left), with right and bottom made
    // exclusive.
    return record(0x041B, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
}

WmfWriter& WmfWriter::ellipse(QRect box)
{
    return record(0x0418, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
}

WmfWriter& WmfWriter::polygon(const QList<QPoint>& points)
{
    QList<int> p = {int(points.size())};
    for (const QPoint& pt : points)
        p << pt.x() << pt.y();
    return record(0x0324, p);
}

WmfWriter& WmfWriter::polyline(const QList<QPoint>& points)
{
    QList<int> p = {int(points.size())};
    for (const QPoint& pt : points)
        p << pt.x() << pt.y();
    return record(0x0325, p);
}

WmfWriter& WmfWriter::textOut(QPoint at, const QByteArray& text)
{
    // The length, then the text padded to an even byte count and packed two bytes per word, then y
    // before x.
    QList<int> p = {int(text.size())};
    QByteArray padded = text;
    if (padded.size() % 2)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 2)
        p.append(uchar(padded[i]) | (uchar(padded[i + 1]) << 8));
    p << at.y() << at.x();
    return record(0x0521, p);
}

WmfWriter& WmfWriter::mapMode(int mode)
{
    return record(0x0103, {mode});
}

WmfWriter& WmfWriter::windowOrg(int x, int y)
{
    // As in every coordinate record here, y is written before x.
    return record(0x020B, {y, x});
}

WmfWriter& WmfWriter::windowExt(int cx, int cy)
{
    return record(0x020C, {cy, cx});
}

WmfWriter& WmfWriter::viewportOrg(int x, int y)
{
    return record(0x020D, {y, x});
}

WmfWriter& WmfWriter::viewportExt(int cx, int cy)
{
    return record(0x020E, {cy, cx});
}

WmfWriter& WmfWriter::intersectClip(QRect box)
{
    return record(0x0416, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
}

WmfWriter& WmfWriter::excludeClip(QRect box)
{
    return record(0x0415, {box.bottom() + 1, box.right() + 1, box.top(), box.left()});
}

QByteArray WmfWriter::finish()
{
    record(0x0000, {});
    ByteWriter file;
    // The 18-byte standard header plus the records, in words; records are always whole words, so
    // the halving loses nothing.
    const qint64 totalWords = (18 + m_records.size()) / 2;
    if (!m_placeable) {
        // Type 1, header size 9 words, version 0x0300, file size in words, object count, largest
        // record, and a zero parameter count.
        file.u16(1).u16(9).u16(0x0300).u32(totalWords).u16(m_objects).u32(m_maxRecordWords);
        file.u16(0).bytes(m_records.data());
        return file.data();
    }
    // The placeable header: two key words, a zero handle, the bounds as exclusive 16-bit edges,
    // units per inch and a zero reserved 32-bit field. Its checksum XORs these ten words.
    const int words[10] = {0xCDD7,
                           0x9AC6,
                           0,
                           m_bounds.left(),
                           m_bounds.top(),
                           m_bounds.right() + 1,
                           m_bounds.bottom() + 1,
                           m_inch,
                           0,
                           0};
    int checksum = 0;
    for (int w : words) {
        file.u16(w);
        checksum ^= (w & 0xffff);
    }
    file.u16(checksum);
    file.u16(1).u16(9).u16(0x0300).u32(totalWords).u16(m_objects).u32(m_maxRecordWords).u16(0);
    file.bytes(m_records.data());
    return file.data();
}

} // namespace tfx::test
