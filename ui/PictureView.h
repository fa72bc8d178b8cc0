#pragma once

#include "Picture.h"

#include <QWidget>

namespace tfx {

// A picture area: the picture centred in the client area, reduced keeping its proportions when
// it does not fit (and, for a preview, enlarged when it is smaller), the button-face colour
// around it. A JPEG decodes at its first paint; an error there reaches the application's error
// box once the paint is over, and the picture then draws nothing.
class PictureView : public QWidget
{
    Q_OBJECT

public:
    enum class Fit
    {
        ReduceOnly,
        ReduceOrEnlarge
    };

    explicit PictureView(QWidget* parent = nullptr);

    const Picture& picture() const { return m_picture; }
    void setPicture(const Picture& picture);

    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // Shown centred when there is no picture at all.
    QString emptyText() const { return m_emptyText; }
    void setEmptyText(const QString& text);

    // Where the picture is drawn, in this widget's coordinates.
    QRect drawnRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_picture;
    Fit m_fit = Fit::ReduceOnly;
    QString m_emptyText;
};

} // namespace tfx
