/*
 * Keeps the metafile's object table and the selected pen, brush and font. Create records build a
 * Pen, Brush or Font value and store it at the index the record names. selectObject copies a
 * stored value into m_state, or sets a fixed value for a stock handle, and deleteObject empties a
 * slot. Every table access goes through object, so an index the table cannot hold is silently
 * ignored.
 */
#include "EmfPlayback.h"

#include "EmfRecordFields.h"
#include "GdiStyle.h"

namespace tfx::emf {

namespace {

constexpr quint32 kDcBrush = U_STOCK_OBJECT + 18;
constexpr quint32 kDcPen = U_STOCK_OBJECT + 19;
constexpr quint8 kOemCharset = 255;

} // namespace

Object* EmfPlayback::object(quint32 index)
{
    // Index 0 is never handed out, so a table of one slot, the smallest the constructor builds,
    // accepts no objects.
    if (index == 0 || index >= m_objects.size())
        return nullptr;
    return &m_objects[index];
}

void EmfPlayback::createPen(ByteView r, bool extended)
{
    Pen pen;
    quint32 index = 0;
    if (extended) {
        const auto rec = fixedPart<U_EMREXTCREATEPEN>(r);
        index = rec.ihPen;
        pen.style = rec.elp.elpPenStyle;
        pen.width = rec.elp.elpWidth;
        pen.colour = colorRef(rec.elp.elpColor);
        // An extended pen is cosmetic unless it is geometric with a non-zero width. A null brush
        // style makes the pen draw nothing.
        pen.cosmetic = (rec.elp.elpPenStyle & U_PS_TYPE_MASK) != U_PS_GEOMETRIC || pen.width == 0;
        if (rec.elp.elpBrushStyle == U_BS_NULL)
            pen.style = U_PS_NULL;
    } else {
        const auto rec = fixedPart<U_EMRCREATEPEN>(r);
        index = rec.ihPen;
        pen.style = rec.lopn.lopnStyle;
        // Only the x of the width point counts, and its sign is dropped. A width of -3 gives a
        // 3-unit geometric pen, while 0 or 1 stays cosmetic.
        pen.width = std::abs(double(rec.lopn.lopnWidth.x));
        pen.colour = colorRef(rec.lopn.lopnColor);
        pen.cosmetic = pen.width <= 1;
    }
    if (Object* slot = object(index))
        *slot = pen;
}

void EmfPlayback::createBrush(ByteView r)
{
    const auto rec = fixedPart<U_EMRCREATEBRUSHINDIRECT>(r);
    if (Object* slot = object(rec.ihBrush))
        *slot = Brush{
            gdi::brush(rec.lb.lbStyle, gdi::colour(colorRef(rec.lb.lbColor)), rec.lb.lbHatch)};
}

void EmfPlayback::createPatternBrush(ByteView r, bool mono)
{
    const auto rec = fixedPart<U_EMRCREATEDIBPATTERNBRUSHPT>(r);
    QImage pattern = dib(r, rec.offBmi, rec.cbBmi, rec.offBits, rec.cbBits, rec.iUsage);
    if (pattern.isNull())
        return;
    // A monochrome pattern takes the text and background colours current at its creation for
    // indices 0 and 1. Later colour changes do not reach it.
    if (mono && pattern.format() == QImage::Format_Indexed8) {
        pattern.setColor(0, gdi::colour(m_state.textColour).rgb());
        pattern.setColor(1, gdi::colour(m_state.backgroundColour).rgb());
    }
    if (Object* slot = object(rec.ihBrush))
        *slot = Brush{QBrush(pattern)};
}

void EmfPlayback::createFont(ByteView r)
{
    // The logical font is read at fixed offsets that follow the record's type, size and object
    // index.
    const quint32 index = r.u32(8);
    Font font;
    font.height = r.i32(12);
    font.escapement = r.i32(20);
    font.weight = r.i32(28);
    font.italic = r.u8(32) != 0;
    font.underline = r.u8(33) != 0;
    font.strikeOut = r.u8(34) != 0;
    font.charset = r.u8(35);
    QString face;
    // The face name is UTF-16 starting at offset 40, at most U_LF_FACESIZE units long. It ends at
    // the first zero unit or at the end of the record, whichever comes first.
    for (int i = 0; i < U_LF_FACESIZE; ++i) {
        const qint64 at = 40 + 2 * i;
        if (!r.contains(at, 2))
            break;
        const quint16 c = r.u16(at);
        if (c == 0)
            break;
        face.append(QChar(c));
    }
    font.face = face;
    if (Object* slot = object(index))
        *slot = font;
}

// The stock objects (handles 0x80000000 + index) as Windows draws them.
void EmfPlayback::selectStockObject(quint32 handle)
{
    switch (handle) {
    case U_WHITE_BRUSH:
    case kDcBrush: // the DC brush colour starts white and is never recorded
        m_state.brush = Brush{QBrush(Qt::white)};
        break;
    case U_LTGRAY_BRUSH:
        m_state.brush = Brush{QBrush(QColor(0xc0, 0xc0, 0xc0))};
        break;
    case U_GRAY_BRUSH:
        m_state.brush = Brush{QBrush(QColor(0x80, 0x80, 0x80))};
        break;
    case U_DKGRAY_BRUSH:
        m_state.brush = Brush{QBrush(QColor(0x40, 0x40, 0x40))};
        break;
    case U_BLACK_BRUSH:
        m_state.brush = Brush{QBrush(Qt::black)};
        break;
    case U_NULL_BRUSH:
        m_state.brush = Brush{QBrush(Qt::NoBrush)};
        break;
    case U_WHITE_PEN:
        m_state.pen = Pen{U_PS_SOLID, 0, 0xffffff, true};
        break;
    case U_BLACK_PEN:
    case kDcPen: // the DC pen colour starts black
        m_state.pen = Pen{U_PS_SOLID, 0, 0, true};
        break;
    case U_NULL_PEN:
        m_state.pen = Pen{U_PS_NULL, 0, 0, true};
        break;
    case U_OEM_FIXED_FONT:
        m_state.font =
            Font{QStringLiteral("Terminal"), 12, 400, 0, false, false, false, kOemCharset};
        break;
    case U_ANSI_FIXED_FONT:
        // Fields not listed keep the defaults in Font: weight 400, escapement 0, no italic,
        // underline or strike-out, and charset 1.
        m_state.font = Font{QStringLiteral("Courier New"), 13};
        break;
    case U_SYSTEM_FIXED_FONT:
        m_state.font = Font{QStringLiteral("Fixedsys"), 15};
        break;
    case U_ANSI_VAR_FONT:
        m_state.font = Font{QStringLiteral("MS Sans Serif"), 13};
        break;
    case U_SYSTEM_FONT:
    case U_DEVICE_DEFAULT_FONT:
        m_state.font = Font{QStringLiteral("System"), 16, 700};
        break;
    case U_DEFAULT_GUI_FONT:
        m_state.font = Font{QStringLiteral("MS Shell Dlg"), -11};
        break;
    default: // the default palette, and handles past the last stock object
        break;
    }
}

void EmfPlayback::selectObject(quint32 index)
{
    // A handle with the stock bit set never indexes the table.
    if (index & U_STOCK_OBJECT) {
        selectStockObject(index);
        return;
    }
    const Object* selected = object(index);
    if (!selected)
        return;
    // An empty slot, such as one freed by deleteObject, matches none of these types and leaves the
    // state unchanged.
    if (const auto* pen = std::get_if<Pen>(selected))
        m_state.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(selected))
        m_state.brush = *brush;
    else if (const auto* font = std::get_if<Font>(selected))
        m_state.font = *font;
}

// Deleting an object frees its slot only: the device context keeps drawing with what it
// selected, as Windows does.
void EmfPlayback::deleteObject(quint32 index)
{
    if (Object* slot = object(index))
        *slot = std::monostate{};
}

} // namespace tfx::emf
