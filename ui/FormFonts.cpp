#include "FormFonts.h"

#include <QFont>
#include <QWidget>

namespace tfx {

namespace {
void applyPixelSize(QWidget* widget)
{
    const QVariant pixels = widget->property("pixelSize");
    if (!pixels.isValid())
        return;
    QFont font = widget->font();
    font.setPixelSize(pixels.toInt());
    widget->setFont(font);
}
} // namespace

void applyFormPixelSizes(QWidget* form)
{
    applyPixelSize(form);
    // findChildren lists parents before their children.
    for (QWidget* child : form->findChildren<QWidget*>())
        applyPixelSize(child);
}

void installFontSubstitutes()
{
    // The bitmap font of the old dialogs; Liberation Sans has Arial's metrics, the closest
    // match for its widths at these sizes.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace tfx
