#include "look/FileDialog.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace {
#ifndef Q_OS_WIN
// Icons and type names by the file's name: nothing is opened to look inside.
class NameOnlyIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), QFileIconProvider::icon(File)));
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }
};
#endif

QString ask(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
            QFileDialog::Options options, bool save)
{
#ifdef Q_OS_WIN
    return save ? QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options)
                : QFileDialog::getOpenFileName(parent, caption, start, filter, nullptr, options);
#else
    NameOnlyIcons icons;  // outlives the dialog, whose model asks it from a thread of its own
    // Made on the program's resources, not on the disk: a dialog made on a folder lists it,
    // and one made on a file looks the file up, before any icon provider of ours is in place.
    QFileDialog dialog(parent, caption, QStringLiteral(":/"), filter);
    dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    const QFileInfo proposed(start);
    if (proposed.isDir()) {
        dialog.setDirectory(proposed.absoluteFilePath());
    } else {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
#endif
}
}  // namespace

QString askFileToSave(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                      QFileDialog::Options options)
{
    return ask(parent, caption, start, filter, options, true);
}

QString askFileToOpen(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    return ask(parent, caption, start, filter, {}, false);
}
