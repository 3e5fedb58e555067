/*
 * Opens and saves single files through one Qt-drawn dialog in detail view, sized to fit the
 * screen. It widens the columns once a folder's listing arrives and remembers the folder of each
 * accepted pick. The folder is kept in a user-scope INI file under one key. StartFolder reads that
 * key back and falls back to the home folder when the key is empty or the folder is gone. Each
 * read or write builds its own QSettings, so a pick is visible to the very next dialog. A
 * cancelled dialog yields an empty string and leaves the stored folder as it was.
 */
#include "editors/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>
#include <memory>

namespace FileChooser {

namespace {
// The only key written here; its value is always a folder path, never a file.
const QString LastFolderKey = QStringLiteral("FileChooser/LastFolder");

// The user's own settings file (~/.config/CorvinaDesktop/), not the program folder's.
std::unique_ptr<QSettings> userSettings()
{
    // Both the organization and application names set the file's name and folder under the user's
    // configuration location.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CorvinaDesktop"),
                                       QStringLiteral("CorvinaDesktop"));
}

QString run(QFileDialog &dialog)
{
    // With a native dialog, the findChild calls below would find no tree view or model, and the
    // column fitting would never run.
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog on every desktop, sized here
    dialog.setViewMode(QFileDialog::Detail);
    // the default leaves the names and dates cut; a small desktop bounds it
    QSize size(760, 480);
    // The 760×480 wish is cut to the screen's available area minus 16×48. For example, an 800×500
    // area gives 784×452, so the dialog becomes 760×452.
    if (const QScreen *screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    dialog.resize(size);
    auto *tree = dialog.findChild<QTreeView *>();
    auto *files = dialog.findChild<QFileSystemModel *>();
    // If either child is missing, the columns keep their default widths and the dialog still
    // works.
    if (tree && files)
        // each column as wide as its longest text, once the folder's listing arrives
        QObject::connect(files, &QFileSystemModel::directoryLoaded, tree, [tree] {
            for (int c = 0; c < tree->header()->count(); ++c)
                tree->resizeColumnToContents(c);
        });
    // Cancel, or an accept with no selection, returns empty and remembers nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    Remember(file);
    return file;
}
} // namespace

QString StartFolder()
{
    const QString last = userSettings()->value(LastFolderKey).toString();
    // A stored folder that was since deleted or renamed falls back to home rather than opening
    // somewhere else.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void Remember(const QString &file)
{
    if (file.isEmpty())
        return;
    // Keeps the file's folder, not the file; /home/a/x.ics stores /home/a.
    userSettings()->setValue(LastFolderKey, QFileInfo(file).absolutePath());
}

QString OpenFile(QWidget *parent, const QString &caption, const QString &filter)
{
    QFileDialog dialog(parent, caption, StartFolder(), filter);
    dialog.setObjectName(QStringLiteral("FileChooser"));
    // Only one file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return run(dialog);
}

QString SaveFile(QWidget *parent, const QString &caption, const QString &suggestedName, const QString &filter)
{
    // The suggested name is joined to the start folder, so "tasks.ics" in ~/docs opens as
    // ~/docs/tasks.ics. QDir::filePath returns an absolute suggestedName unchanged.
    QFileDialog dialog(parent, caption, QDir(StartFolder()).filePath(suggestedName), filter);
    dialog.setObjectName(QStringLiteral("FileChooser"));
    // AnyFile lets the user type a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return run(dialog);
}

} // namespace FileChooser
