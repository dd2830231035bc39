#pragma once
// A recording left out of its channel's chain, as the text of status
// SOURCE_STATUS_FILE_LEFT_OUT carries it: two lines, its path and the path
// of the file that plays its time (UTF-8).

#include <QByteArray>
#include <QString>

struct FileLeftOut
{
    QString path;
    QString kept;

    QByteArray toText() const { return path.toUtf8() + '\n' + kept.toUtf8(); }
    // False (out untouched) for a null or malformed text.
    static bool parse(const char *text, FileLeftOut *out)
    {
        if (text == nullptr)
            return false;
        const QByteArray all(text);
        const int line = all.indexOf('\n');
        if (line <= 0 || line + 1 >= all.size())
            return false;
        out->path = QString::fromUtf8(all.left(line));
        out->kept = QString::fromUtf8(all.mid(line + 1));
        return true;
    }
};
