#pragma once
// Reader of resource-list.txt, the one list of every resource the program
// names: "<path> <width>x<height>" for a picture, the bare path for a shader
// or a style sheet. A comment "# absent: <path>" names a path the program
// names but we ship nothing under on purpose (a path ending in '/' stands for
// a whole folder). Other lines starting with '#' and blank lines are skipped.

#include <QSize>
#include <QString>
#include <QVector>

struct ResourceEntry {
    QString path;  // ":/ORVA/images/arrow.png", a shader, or "css/style.css"
    QSize size;    // picture size; invalid for shaders and style sheets
    int line = 0;  // line number in the list, for messages
    bool absent = false;

    bool isPicture() const { return size.isValid(); }
    // Ships a file: a picture, a shader or a style sheet.
    bool isShipped() const { return !absent; }
    // Compiled into the resource library (a ":/" path).
    bool isCompiled() const { return path.startsWith(QLatin1String(":/")); }
};

struct ResourceList {
    QVector<ResourceEntry> entries;
    QString error; // empty when the whole list read cleanly
};

// Reads the list; a malformed line, a repeated path or a picture path without
// size stops the reading with a message naming the line.
ResourceList readResourceList(const QString &fileName);
ResourceList parseResourceList(const QByteArray &text);
