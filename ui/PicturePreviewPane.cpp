/*
 * Shows a picture file's preview beside a caption and a Preview button. showFile loads and decodes
 * through previewOf, then updates the PictureView, the caption and the button together. An empty
 * result shows the view's "(None)" text and disables the button. The button opens a
 * PicturePreviewWindow on the picture the view currently holds.
 */
#include "PicturePreviewPane.h"

#include "PicturePreviewWindow.h"
#include "PictureView.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tfx {

namespace {
// The picture a file holds when it is one that loads and decodes; nothing otherwise.
Picture previewOf(const QString& path, ColourDepth depth)
{
    // Folders, missing paths and an empty path give an empty picture without any load attempt.
    if (!QFileInfo(path).isFile())
        return Picture();
    // Any exception from loading or decoding yields an empty picture.
    try {
        Picture picture = Picture::loadFromFile(path);
        picture.decode(depth);
        return picture;
    } catch (...) {
        // A preview shows what it can; a file that is no picture is simply not shown.
        return Picture();
    }
}
} // namespace

PicturePreviewPane::PicturePreviewPane(QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_previewButton(new QPushButton(this)),
      m_view(new PictureView)
{
    m_caption->setObjectName(QStringLiteral("pictureLabel"));
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_previewButton->setText(QStringLiteral("Preview"));
    // Without autoDefault the button never becomes the dialog's default when focused, so Enter
    // does not trigger it.
    m_previewButton->setAutoDefault(false);
    m_view->setObjectName(QStringLiteral("previewPicture"));
    m_view->setFit(PictureView::Fit::ReduceOrEnlarge);
    m_view->setEmptyText(QStringLiteral("(None)"));

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_view);

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption, 1);
    top->addWidget(m_previewButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(frame, 1);
    setMinimumWidth(180);

    connect(m_previewButton, &QPushButton::clicked, this, &PicturePreviewPane::openPreviewWindow);
    // Starts empty: the caption reads "Picture:" and the button is disabled.
    showFile(QString());
}

const Picture& PicturePreviewPane::picture() const
{
    return m_view->picture();
}

void PicturePreviewPane::showFile(const QString& path)
{
    // Before the pane is on a screen, screen() may be null, and a 32-bit depth is assumed.
    const Picture picture =
        previewOf(path, colourDepthForScreen(screen() ? screen()->depth() : 32));
    const bool shown = picture.kind() != PictureKind::None;
    m_view->setPicture(picture);
    // Example: a 640x480 picture gives the caption " (640x480)".
    m_caption->setText(
        shown ? QString::asprintf(" (%dx%d)", picture.size().width(), picture.size().height())
              : QStringLiteral("Picture:"));
    m_previewButton->setEnabled(shown);
}

void PicturePreviewPane::openPreviewWindow()
{
    // The window is modal and lives on the stack until exec returns.
    PicturePreviewWindow window(picture(), this);
    window.exec();
}

} // namespace tfx
