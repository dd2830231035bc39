#include "ExportOverlay.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

std::string exportOverlayText(const std::string &channelName, int date, int time)
{
    const QString stamp = QString("%1-%2-%3 %4:%5:%6")
                              .arg(date / 10000, 2, 10, QChar('0'))
                              .arg(date / 100 % 100, 2, 10, QChar('0'))
                              .arg(date % 100, 2, 10, QChar('0'))
                              .arg(time / 10000, 2, 10, QChar('0'))
                              .arg(time / 100 % 100, 2, 10, QChar('0'))
                              .arg(time % 100, 2, 10, QChar('0'));
    return QString("%1 (%2)").arg(QString::fromStdString(channelName), stamp).toStdString();
}

void drawExportOverlay(uint8_t *rgba, int width, int height, const std::string &channelName, int date, int time)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return;
    // Text needs the GUI application's font database.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    QImage picture(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    painter.setFont(QFont("Tahoma", 20));
    const QString text = QString::fromStdString(exportOverlayText(channelName, date, time));
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(101, 101, text);
    painter.setPen(QColor(255, 255, 0, 200));
    painter.drawText(100, 100, text);
}
