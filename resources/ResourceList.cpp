/*
 * Turns the text of the resource list into entries, one line at a time, and stops at the first
 * line that breaks a rule. readResourceList only fetches the bytes and hands them to
 * parseResourceList, which does all the checking. Both report failure through the list's error
 * text, so callers must look at it before they use the entries: those read before the bad line are
 * still in the list.
 */
#include "ResourceList.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

QString lineError(int line, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

ResourceList parseResourceList(const QByteArray &text)
{
    // One to five digits without a leading zero on each side, so neither number can be zero or too
    // large for toInt: 16x16 passes, 016x16 and 0x16 do not.
    static const QRegularExpression sizePattern(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
    ResourceList list;
    QSet<QString> seen;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines.at(i)).trimmed();
        static const QLatin1String absentMark("# absent:");
        const bool absent = line.startsWith(absentMark);
        // Rewritten as path plus a second field, so that "# absent: css/a.css" becomes "css/a.css
        // absent" and passes the same checks as other lines. A mark without a path leaves an empty
        // first field, which the prefix check refuses.
        if (absent)
            line = line.mid(absentMark.size()).trimmed() + QLatin1String(" absent");
        else if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        ResourceEntry entry;
        entry.line = i + 1;
        entry.path = fields.at(0);
        if (fields.size() > 2) {
            list.error = lineError(entry.line, QStringLiteral("more than a path and a size"));
            return list;
        }
        if (!entry.path.startsWith(QLatin1String(":/")) && !entry.path.startsWith(QLatin1String("css/"))) {
            list.error = lineError(entry.line, QStringLiteral("path neither compiled (\":/\") nor a style sheet"));
            return list;
        }
        if (entry.path.contains(QLatin1String("..")) || entry.path.contains(QLatin1Char('\\'))) {
            list.error = lineError(entry.line, QStringLiteral("path leaves its folder"));
            return list;
        }
        const bool picture = entry.path.endsWith(QLatin1String(".png"));
        // Needs the mark as well as two fields: a plain line "css/a.css absent" goes on to the
        // size check and is refused there.
        if (absent && fields.size() == 2) {
            entry.absent = true;
        } else if (entry.path.endsWith(QLatin1Char('/'))) {
            list.error = lineError(entry.line, QStringLiteral("a folder can only be absent"));
            return list;
        } else if (fields.size() == 2) {
            const QRegularExpressionMatch m = sizePattern.match(fields.at(1));
            // A well-formed size is refused too when the path is not a .png.
            if (!m.hasMatch() || !picture) {
                list.error = lineError(entry.line, QStringLiteral("bad size \"%1\"").arg(fields.at(1)));
                return list;
            }
            entry.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (picture) {
            list.error = lineError(entry.line, QStringLiteral("picture without a size"));
            return list;
        }
        // Absent and shipped paths share one set, so a path cannot be listed as both.
        if (seen.contains(entry.path)) {
            list.error = lineError(entry.line, QStringLiteral("%1 listed twice").arg(entry.path));
            return list;
        }
        seen.insert(entry.path);
        list.entries.append(entry);
    }
    return list;
}

ResourceList readResourceList(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ResourceList list;
        list.error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return list;
    }
    return parseResourceList(file.readAll());
}
