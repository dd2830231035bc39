// Writes the edition file "orva.dat" (the enciphered "oem_<code>") until the
// resource tools that make it join the build.

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

#include "TextCipher.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_edition_file <orva.dat path> <edition code>\n");
        return 2;
    }
    bool ok = false;
    const int code = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "edition code is not a number: %s\n", argv[2]);
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(encryptText(QStringLiteral("oem_%1").arg(code)).toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
