#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace contact_sheet_test {

// One grid image of every picture, for a person to look at: each picture
// enlarged to its cell on the dark skin's background, its real size on the
// light skin's background in the corner, and its name below.
TEST(ContactSheet, ShowsEveryPicture)
{
    resourcetest::initResources();
    const QVector<ResourceEntry> pictures = resourcetest::pictures();
    ASSERT_FALSE(pictures.isEmpty());

    const int columns = 16;
    const QSize cell(168, 176);
    const int box = 128;
    const int rows = (pictures.size() + columns - 1) / columns;
    QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_RGB32);
    sheet.fill(QColor(0x0c, 0x0e, 0x11));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    painter.setFont(font);

    for (int i = 0; i < pictures.size(); ++i) {
        const ResourceEntry &entry = pictures.at(i);
        const QImage image(entry.path);
        ASSERT_FALSE(image.isNull()) << qPrintable(entry.path);
        const QPoint origin((i % columns) * cell.width(), (i / columns) * cell.height());
        const QRect area(origin + QPoint(4, 4), QSize(cell.width() - 8, box + 8));
        painter.fillRect(area, QColor(0x1e, 0x23, 0x29));
        const QSize shown = image.size().scaled(QSize(box, box), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft() + QPoint((area.width() - shown.width()) / 2,
                                                        (area.height() - shown.height()) / 2),
                                shown),
                          image);
        // Real size, on a light plate, when it is small enough to fit.
        if (image.width() <= 64 && image.height() <= 64) {
            const QRect plate(area.bottomRight() - QPoint(image.width() + 5, image.height() + 5),
                              image.size() + QSize(4, 4));
            painter.fillRect(plate, QColor(0xf2, 0xf4, 0xf7));
            painter.drawImage(plate.topLeft() + QPoint(2, 2), image);
        }
        painter.setPen(QColor(0xc8, 0xcd, 0xd3));
        QString name = entry.path;
        name.remove(QStringLiteral(":/ORVA/"));
        const QRect label(origin.x() + 2, area.bottom() + 2, cell.width() - 4, cell.height() - area.height() - 6);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, name);
    }
    painter.end();

    const QString fileName = testsupport::binaryDir() + QStringLiteral("/resources-contact-sheet.png");
    ASSERT_TRUE(sheet.save(fileName));
    EXPECT_EQ(QImage(fileName).size(), sheet.size());
}

} // namespace contact_sheet_test
