#pragma once

#include <QFileDialog>

namespace tfx {

class FileTypeFilterModel;
class PicturePreviewPane;

// The open-picture dialog: seven file types, "All" first and selected, then each known
// extension; a preview pane to the right of the file list. It does not check that a typed file
// exists, and choosing a file makes its folder the process's current folder.
class OpenPictureDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit OpenPictureDialog(QWidget* parent = nullptr);

    // Runs the dialog from the current folder; true when a file was chosen.
    bool execute();
    // The chosen file's full path.
    QString fileName() const;

    PicturePreviewPane* previewPane() const { return m_preview; }

    // "Description (patterns)" of each file type, patterns separated by semicolons.
    static QStringList fileTypeFilters();
    // The patterns of one of those filters.
    static QStringList patternsOf(const QString& filter);

    void done(int result) override;

private:
    void addPreviewPane();
    void preview(const QString& path);
    void applyPatterns(const QString& filter);
    void closeCompletionList();

    FileTypeFilterModel* m_files;
    PicturePreviewPane* m_preview;
    QString m_previewed;
};

} // namespace tfx
