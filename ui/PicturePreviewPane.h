#pragma once

#include "Picture.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tfx {

class PictureView;

// The preview pane of the open-picture dialog. When the selection is an existing file that
// loads as a picture, the picture is shown fitted and centred (enlarged too if small) under a
// caption with its size, and the preview button opens it in a window of its own; otherwise the
// caption reads "Picture:" and the pane "(None)". It never reports an error.
class PicturePreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PicturePreviewPane(QWidget* parent = nullptr);

    void showFile(const QString& path);
    const Picture& picture() const;

private:
    void openPreviewWindow();

    QLabel* m_caption;
    QPushButton* m_previewButton;
    PictureView* m_view;
};

} // namespace tfx
