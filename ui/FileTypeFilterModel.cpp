/*
 * Proxy model that hides files whose names match none of a set of wildcard patterns, while always
 * keeping directories. It filters only when the source model is a QFileSystemModel and forwards
 * sorting to that source.
 */
#include "FileTypeFilterModel.h"

#include <QFileSystemModel>

#include <algorithm>

namespace tfx {

FileTypeFilterModel::FileTypeFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void FileTypeFilterModel::setPatterns(const QStringList& patterns)
{
    m_patterns.clear();
    // Wildcards such as "*.db" match case-insensitively. invalidateFilter then re-runs the filter
    // on the existing rows.
    for (const QString& pattern : patterns)
        m_patterns << QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    invalidateFilter();
}

void FileTypeFilterModel::sort(int column, Qt::SortOrder order)
{
    // The sort is delegated to the source model rather than done by the proxy.
    if (sourceModel())
        sourceModel()->sort(column, order);
}

bool FileTypeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    const QModelIndex file = files->index(sourceRow, 0, sourceParent);
    if (files->isDir(file))
        return true;
    const QString name = files->fileName(file);
    // With no patterns set, any_of is false, so every file is hidden and only directories remain.
    return std::any_of(
        m_patterns.cbegin(), m_patterns.cend(),
        [&](const QRegularExpression& pattern) { return pattern.match(name).hasMatch(); });
}

} // namespace tfx
