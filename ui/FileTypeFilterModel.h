#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace tfx {

// A file dialog's file list cut down to one file type: folders always, files whose name matches
// one of the type's patterns ("*.jpg"), whatever the case. The source is the dialog's file system
// model, which keeps its own order (folders first, names in natural order).
class FileTypeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FileTypeFilterModel(QObject* parent = nullptr);

    void setPatterns(const QStringList& patterns);

    // Sorting is the file system model's: a proxy sorting by display text would put the files
    // before the folders.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QList<QRegularExpression> m_patterns;
};

} // namespace tfx
