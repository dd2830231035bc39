// Writes the edition file the program reads at start-up: the product
// family's text cipher over "oem_<code>", Base64. It can also write the broken
// forms start-up must refuse, for tests.
//
//   make_edition_file --code <n> <file>       the edition file of edition n
//   make_edition_file --not-enciphered <n> <file>   "oem_<n>" in plain text
//   make_edition_file --empty <file>          a cipher text of nothing
//   make_edition_file --missing <file>        removes the file

#include "TextCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: make_edition_file --code <n> <file>\n"
                 "       make_edition_file --not-enciphered <n> <file>\n"
                 "       make_edition_file --empty <file>\n"
                 "       make_edition_file --missing <file>\n");
    return 2;
}

int writeText(const QString &fileName, const QString &text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "make_edition_file: cannot write %s: %s\n", qPrintable(fileName),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

bool parseCode(const QString &text, int *code)
{
    bool ok = false;
    *code = text.toInt(&ok, 10);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString mode = args.at(0);
    int code = 0;
    if ((mode == QLatin1String("--code") || mode == QLatin1String("--not-enciphered")) && args.size() == 3) {
        if (!parseCode(args.at(1), &code)) {
            std::fprintf(stderr, "make_edition_file: \"%s\" is not an edition code\n", qPrintable(args.at(1)));
            return 2;
        }
        const QString plain = QStringLiteral("oem_%1").arg(code);
        return writeText(args.at(2), mode == QLatin1String("--code") ? encryptText(plain) : plain);
    }
    if (mode == QLatin1String("--empty") && args.size() == 2)
        return writeText(args.at(1), encryptText(QString()));
    if (mode == QLatin1String("--missing") && args.size() == 2) {
        QFile file(args.at(1));
        if (file.exists() && !file.remove()) {
            std::fprintf(stderr, "make_edition_file: cannot remove %s: %s\n", qPrintable(args.at(1)),
                         qPrintable(file.errorString()));
            return 1;
        }
        return 0;
    }
    return usage();
}
