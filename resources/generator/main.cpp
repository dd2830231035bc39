// Build-time generator: draws every picture of the resource list, copies the
// shaders beside them and writes the .qrc that compiles them in.
//
//   make_resources <resource-list.txt> <shader folder> <output folder>

#include "GlyphRules.h"
#include "ResourceList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Creates missing parent folders first. QSaveFile writes to a temporary file, so an existing
// target keeps its old content until commit() succeeds. On failure the message goes to *error,
// which must not be null.
bool writeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(fileName);
        return false;
    }
    QSaveFile file(fileName);
    // A short write counts as failure too; the chain then stops before commit() and the temporary
    // file is dropped.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Must run before QGuiApplication is constructed, because that is when the platform plugin is
    // chosen. A non-empty value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the product names
    const QStringList args = app.arguments();
    // The program name counts, so three operands give 4. Wrong usage exits with 2, later failures
    // with 1.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: make_resources <resource-list.txt> <shader folder> <output folder>\n");
        return 2;
    }
    const ResourceList list = readResourceList(args.at(1));
    if (!list.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(list.error));
        return 1;
    }
    const QDir shaderDir(args.at(2));
    const QDir outDir(args.at(3));

    QStringList qrcFiles;
    QString error;
    for (const ResourceEntry &entry : list.entries) {
        if (!entry.isCompiled() || !entry.isShipped())
            continue; // style sheets are files next to the program
        // Drops the leading ":/", so ":/ORVA/images/a.png" becomes "ORVA/images/a.png". This is
        // both the place under the output folder and the .qrc entry, and the "/" prefix below
        // restores the resource path.
        const QString relative = entry.path.mid(2);
        QByteArray data;
        if (entry.isPicture()) {
            const QImage image = drawPicture(entry.path, entry.size);
            if (image.isNull()) {
                std::fprintf(stderr, "%s:%d: no drawing for %s\n", qPrintable(args.at(1)), entry.line,
                             qPrintable(entry.path));
                return 1;
            }
            data = pngBytes(image);
        } else {
            // Only the file name is used for the lookup, so entries in different folders with the
            // same file name get the same source.
            QFile source(shaderDir.filePath(QFileInfo(relative).fileName()));
            if (!source.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s:%d: no source for %s\n", qPrintable(args.at(1)), entry.line,
                             qPrintable(entry.path));
                return 1;
            }
            data = source.readAll();
        }
        if (!writeFile(outDir.filePath(relative), data, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Reached only after a successful write, so each listed file exists.
        qrcFiles.append(relative);
    }

    QByteArray qrc;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString &file : qrcFiles)
        out << "  <file>" << file.toHtmlEscaped() << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    // The stream buffers its text; without the flush qrc could be incomplete when written.
    out.flush();
    // rcc resolves entries relative to the .qrc, so it belongs at the output folder's root.
    // Written last, it stays untouched when an earlier step fails.
    if (!writeFile(outDir.filePath(QStringLiteral("oplayer_resources.qrc")), qrc, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
