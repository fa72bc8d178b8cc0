#pragma once

#include <QDialog>
#include <QSize>
#include <memory>

namespace Ui {
class TFFotoProduto;
}

namespace tfx {

class DataSet;
class OpenPictureDialog;

// The photo window: the picture of the product on the current row of the product query, and
// the command that points that product at another picture file. The photo command creates it,
// shows it modally and destroys it.
class TFFotoProduto : public QDialog
{
    Q_OBJECT

public:
    // Works on the price lookup window's product query; it has no data set of its own. Creation
    // shows the current product's picture; a failure is reported and the window opens empty.
    TFFotoProduto(DataSet& products, QWidget* parent);
    ~TFFotoProduto() override;

    // The designed bounds, frame included, and the client area they leave inside the frame of
    // the workstation the form was designed on (4-pixel borders, a 26-pixel caption).
    static constexpr QSize DesignedSize{850, 679};
    static constexpr QSize DesignedClientSize{842, 645};
    // The form is designed at this many pixels per inch and scaled with the system's.
    static constexpr int DesignedDpi = 96;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormResize();
    void SBAlterarFotoClick();
    // Sizes and font for a system of `dpi` logical pixels per inch; returns the outer size.
    QSize scaleTo(int dpi);
    OpenPictureDialog& openPictureDialog();

    std::unique_ptr<Ui::TFFotoProduto> ui;
    DataSet& m_products;
    OpenPictureDialog* OPDFoto = nullptr;
};

// The window's single instance while it exists.
extern TFFotoProduto* FFotoProduto;

} // namespace tfx
