/*
 * Gets a PDF's text through the external pdftotext tool, kept in layout and written to standard
 * output, with whitespace collapsed. Returns empty when the tool is not installed, and a fixed
 * message when it fails or runs past 30 seconds.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

QString pdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    QProcess convert;
    convert.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(convert.readAllStandardOutput()).simplified();
}
