#include "OpenPictureDialog.h"

#include "FileTypeFilterModel.h"
#include "PictureFormat.h"
#include "PicturePreviewPane.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>

namespace tfx {

namespace {
// The widgets Tab visits in a window, in its order.
QList<QWidget*> tabStops(const QWidget* window)
{
    QList<QWidget*> widgets;
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            widgets << widget;
    }
    return widgets;
}
} // namespace

OpenPictureDialog::OpenPictureDialog(QWidget* parent)
    : QFileDialog(parent), m_files(new FileTypeFilterModel(this)), m_preview(new PicturePreviewPane)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    setProxyModel(m_files);
    setNameFilters(fileTypeFilters());
    connect(this, &QFileDialog::filterSelected, this, &OpenPictureDialog::applyPatterns);
    applyPatterns(selectedNameFilter());

    m_preview->setObjectName(QStringLiteral("previewPane"));
    addPreviewPane();
    // The preview follows the current file, whether clicked or reached by keys, and the file
    // whose name is typed, which the dialog selects without making it current.
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::preview);
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, [this] { preview(selectedFiles().value(0)); });
    else
        qWarning("OpenPictureDialog: no file name box, typed names are not previewed");
}

// The file dialog's own layout moves onto a widget of its own, which the dialog lays out beside
// the preview pane with the margins and spacing its layout had. The move lines the widgets up
// for Tab in the order of the layout; their own order is set back.
void OpenPictureDialog::addPreviewPane()
{
    QLayout* dialogLayout = layout();
    if (!dialogLayout) {
        qWarning("OpenPictureDialog: the file dialog has no layout, the preview pane is left out");
        m_preview->setParent(this);
        m_preview->hide();
        return;
    }
    const QList<QWidget*> tabOrder = tabStops(this);
    const QMargins margins = dialogLayout->contentsMargins();
    const int spacing = dialogLayout->spacing();
    auto* fileChooser = new QWidget;
    fileChooser->setObjectName(QStringLiteral("fileChooser"));
    fileChooser->setLayout(dialogLayout);
    dialogLayout->setContentsMargins(0, 0, 0, 0);

    auto* sideBySide = new QHBoxLayout(this);
    sideBySide->setContentsMargins(margins);
    sideBySide->setSpacing(spacing);
    sideBySide->addWidget(fileChooser);
    sideBySide->addWidget(m_preview);
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Clicking a file both makes it current and puts its name in the file name box: one picture
// load is enough.
void OpenPictureDialog::preview(const QString& path)
{
    if (path == m_previewed)
        return;
    m_previewed = path;
    m_preview->showFile(path);
}

QStringList OpenPictureDialog::fileTypeFilters()
{
    const QList<PictureFileType>& types = pictureFileTypes();
    QStringList patterns;
    QStringList filters;
    for (auto type = types.crbegin(); type != types.crend(); ++type) {
        const QString pattern = QStringLiteral("*.") + type->extension;
        patterns << pattern;
        filters << QStringLiteral("%1 (%2)").arg(type->description, pattern);
    }
    filters.prepend(QStringLiteral("All (%1)").arg(patterns.join(QLatin1Char(';'))));
    return filters;
}

QStringList OpenPictureDialog::patternsOf(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {filter};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void OpenPictureDialog::applyPatterns(const QString& filter)
{
    // The file dialog splits a filter's patterns at blanks and has its file system model match
    // them; ours are separated by semicolons. So the model lists every file and the filter model
    // matches our patterns. The dialog has set the model's patterns by the time it tells which
    // filter was selected.
    if (auto* model = qobject_cast<QFileSystemModel*>(m_files->sourceModel()))
        model->setNameFilters({});
    m_files->setPatterns(patternsOf(filter));
}

void OpenPictureDialog::done(int result)
{
    closeCompletionList();
    QFileDialog::done(result);
}

// The file-name box's completion list is a popup window of its own, which the file dialog leaves
// on screen when Enter chooses a typed path; it goes with the dialog. A completer's popup
// passes its focus to the box it completes, a widget of this dialog.
void OpenPictureDialog::closeCompletionList()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Popup &&
            isAncestorOf(window->focusProxy()))
            window->hide();
    }
}

bool OpenPictureDialog::execute()
{
    setDirectory(QDir::currentPath());
    if (exec() != QDialog::Accepted)
        return false;
    QDir::setCurrent(QFileInfo(fileName()).absolutePath());
    return true;
}

QString OpenPictureDialog::fileName() const
{
    return QDir::toNativeSeparators(selectedFiles().value(0));
}

} // namespace tfx
