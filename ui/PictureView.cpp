#include "PictureView.h"

#include "ExceptionHandler.h"
#include "PictureFit.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>

namespace tfx {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void PictureView::setPicture(const Picture& picture)
{
    m_picture = picture;
    update();
}

void PictureView::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void PictureView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    update();
}

QRect PictureView::drawnRect() const
{
    const QRect area = contentsRect();
    const QRect placed = m_fit == Fit::ReduceOnly ? fitRect(m_picture.size(), area.size())
                                                  : previewFitRect(m_picture.size(), area.size());
    return placed.translated(area.topLeft());
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.kind() == PictureKind::None) {
        if (!m_emptyText.isEmpty())
            painter.drawText(contentsRect(), Qt::AlignCenter, m_emptyText);
        return;
    }
    if (m_picture.isEmpty())
        return;
    const ColourDepth depth = colourDepthForScreen(screen() ? screen()->depth() : 32);
    try {
        // Decoded even when there is no room to draw: an empty JPEG fails here.
        m_picture.decode(depth);
        const QRect target = drawnRect();
        if (!target.isEmpty())
            m_picture.draw(painter, target, depth);
    } catch (...) {
        // An error box cannot open in the middle of a paint: the error reaches the application
        // once the paint is over.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [error = std::current_exception()] { handleException(error); }, Qt::QueuedConnection);
    }
}

} // namespace tfx
