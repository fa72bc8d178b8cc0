#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace tfx {

// A flat speed button: no frame while idle, a raised 1-pixel edge while the pointer is over it,
// a sunken edge with its content shifted by one pixel while pressed. Its glyph and caption sit
// side by side, centred together. It never takes the keyboard focus.
class SpeedButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // A bitmap of `count` glyphs of equal width side by side: the first for the normal look, the
    // second (if any) for the disabled look. The colour of its bottom-left pixel is transparent.
    void setGlyph(const QImage& bitmap, int count);
    QPixmap glyph(bool enabled = true) const;

    // Pixels between the glyph and the caption.
    static constexpr int Spacing = 4;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_disabled;
};

} // namespace tfx
