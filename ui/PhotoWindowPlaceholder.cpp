/*
 * Shows a modal window with two labels, the product code and the photo file name, both read as
 * text from the Produto and Foto fields of `products`, plus a Close button.
 */
#include "PhotoWindowPlaceholder.h"

#include "DataSet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tfx {

PhotoWindowPlaceholder::PhotoWindowPlaceholder(const DataSet& products, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FFotoProduto"));
    setWindowTitle(QStringLiteral("FFotoProduto"));
    // findField gives null when the data set has no such field. The label is then left empty.
    const Field* code = products.findField(QStringLiteral("Produto"));
    const Field* photo = products.findField(QStringLiteral("Foto"));

    auto* product = new QLabel(code ? code->asString() : QString(), this);
    product->setObjectName(QStringLiteral("Produto"));
    auto* picture = new QLabel(photo ? photo->asString() : QString(), this);
    picture->setObjectName(QStringLiteral("Foto"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so it ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(picture);
    layout->addWidget(buttons);
    resize(400, 150);
}

} // namespace tfx
