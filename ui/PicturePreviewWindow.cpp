#include "PicturePreviewWindow.h"

#include "PictureView.h"

#include <QScreen>
#include <QVBoxLayout>

namespace tfx {

PicturePreviewWindow::PicturePreviewWindow(const Picture& picture, QWidget* parent)
    : QDialog(parent), m_view(new PictureView(this))
{
    setWindowTitle(QStringLiteral("Preview"));
    m_view->setObjectName(QStringLiteral("previewPicture"));
    m_view->setFit(PictureView::Fit::ReduceOrEnlarge);
    m_view->setPicture(picture);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // Opens at the picture's own size where the screen leaves room for it.
    const QSize room = screen()->availableSize() * 3 / 4;
    resize(picture.size().boundedTo(room).expandedTo(QSize(160, 120)));
}

} // namespace tfx
