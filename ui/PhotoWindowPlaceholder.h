#pragma once

#include <QDialog>

namespace tfx {

class DataSet;

// Stands in for the photo window until it exists: a modal window over the product on the
// current row, naming the picture file it would show (nothing for an empty list).
class PhotoWindowPlaceholder : public QDialog
{
    Q_OBJECT

public:
    PhotoWindowPlaceholder(const DataSet& products, QWidget* parent);
};

} // namespace tfx
