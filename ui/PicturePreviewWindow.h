#pragma once

#include <QDialog>

namespace tfx {

class Picture;
class PictureView;

// The separate "Preview" window of the open-picture dialog: the picture fitted in a sizeable
// window, closed by Esc.
class PicturePreviewWindow : public QDialog
{
    Q_OBJECT

public:
    PicturePreviewWindow(const Picture& picture, QWidget* parent);

    PictureView* view() const { return m_view; }

private:
    PictureView* m_view;
};

} // namespace tfx
