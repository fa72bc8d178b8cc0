#pragma once

#include "EmfFile.h"
#include "Graphic.h"
#include "WmfFile.h"

#include <QByteArray>

#include <memory>

namespace tfx {

// A Windows metafile or enhanced metafile; either extension reads either kind, told apart by
// content. Anything not a valid metafile raises EInvalidGraphic "Metafile is not valid".
class MetafileGraphic : public Graphic
{
public:
    static std::shared_ptr<const Graphic> load(const QByteArray& data);

    PictureKind kind() const override { return PictureKind::Metafile; }
    QSize size() const override { return m_size; }
    bool isEnhanced() const { return m_enhanced; }
    QImage image(ColourDepth depth) const override;
    void draw(QPainter& painter, const QRect& target, ColourDepth depth) const override;

private:
    MetafileGraphic() = default;

    QByteArray m_data;
    bool m_enhanced = false;
    EmfHeader m_emf;
    WmfFile::Info m_wmf;
    QSize m_size;
};

} // namespace tfx
