/*
 * Works out where a picture goes inside an area. proportional finds the largest size with the
 * picture's aspect ratio that fits: it fills the longer side first and switches to the other side
 * if the result overflows. centred then places that size in the middle of the area. fitRect only
 * ever shrinks a picture, while previewFitRect always scales it.
 */
#include "PictureFit.h"

#include <cmath>

namespace tfx {

namespace {

// trunc() of a floating value, cut towards zero, kept within int.
int truncated(double value)
{
    const double cut = std::trunc(value);
    // The comparisons are negated so that NaN, which fails both, returns the upper bound instead
    // of going through an undefined conversion; infinities are clamped the same way.
    if (!(cut < 2147483647.0))
        return 2147483647;
    if (!(cut > -2147483648.0))
        return -2147483647 - 1;
    return static_cast<int>(cut);
}

// The proportional reduction (or enlargement) of w x h into cw x ch.
QSize proportional(int w, int h, int cw, int ch)
{
    // A picture with a degenerate size fills the whole area.
    if (w <= 0 || h <= 0)
        return QSize(cw, ch);
    const double aspect = double(w) / double(h);
    int drawnWidth = 0;
    int drawnHeight = 0;
    // Example: 400 x 200 into 100 x 100 gives aspect 2, width 100 and height trunc(50) = 50, which
    // fits. 200 x 400 takes the else branch and gives height 100, width 50.
    if (w > h) {
        drawnWidth = cw;
        drawnHeight = truncated(cw / aspect);
        if (drawnHeight > ch) {
            drawnHeight = ch;
            drawnWidth = truncated(ch * aspect);
        }
    } else {
        drawnHeight = ch;
        drawnWidth = truncated(ch * aspect);
        if (drawnWidth > cw) {
            drawnWidth = cw;
            drawnHeight = truncated(cw / aspect);
        }
    }
    return QSize(drawnWidth, drawnHeight);
}

QRect centred(QSize drawn, QSize area)
{
    // Integer halving splits an odd leftover unevenly: a leftover of 5 puts 2 pixels before the
    // picture and 3 after.
    const int left = (area.width() - drawn.width()) / 2;
    const int top = (area.height() - drawn.height()) / 2;
    return QRect(QPoint(left, top), drawn);
}

} // namespace

QRect fitRect(QSize picture, QSize area)
{
    const int w = picture.width();
    const int h = picture.height();
    // The picture already fits, so it keeps its own size and is not enlarged.
    if (w <= area.width() && h <= area.height())
        return centred(picture, area);
    return centred(proportional(w, h, area.width(), area.height()), area);
}

QRect previewFitRect(QSize picture, QSize area)
{
    return centred(proportional(picture.width(), picture.height(), area.width(), area.height()),
                   area);
}

} // namespace tfx
