#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <uemf.h>

#include <optional>
#include <variant>

namespace tfx::emf {

// The state of the device context an enhanced metafile draws with, saved and restored whole.
struct Pen
{
    quint32 style = 0;
    double width = 0;
    quint32 colour = 0;
    bool cosmetic = true;
};

struct Brush
{
    QBrush brush{Qt::white};
};

struct Font
{
    QString face = QStringLiteral("Arial");
    double height = 16;
    int weight = 400;
    int escapement = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 1; // DEFAULT_CHARSET; decides the code page of 8-bit text
};

// A slot of the object table: empty, or a pen, brush or font.
using Object = std::variant<std::monostate, Pen, Brush, Font>;

struct State
{
    quint32 mapMode = U_MM_TEXT;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    QTransform world;
    Pen pen;
    Brush brush;
    Font font;
    quint32 textColour = 0;
    quint32 backgroundColour = 0xffffff;
    quint32 backgroundMode = U_OPAQUE;
    quint32 polyFillMode = U_ALTERNATE;
    quint32 textAlign = 0;
    quint32 rop2 = U_R2_COPYPEN;
    bool clockwise = false;
    std::optional<QPainterPath> clip; // reference-device pixels
    QPointF position;
};

} // namespace tfx::emf
