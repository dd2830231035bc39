// The scale's labels read as text (WCAG 4.5:1) in every skin: each label's
// ink as the view paints it (its colour and opacity over the ground the view
// drew under it) against that ground, at every level from seconds to days.

#include "TimelineUiSupport.h"

#include "OCTimeTableGraphicsItems.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QVector>
#include <QImage>

#include <algorithm>
#include <cmath>

#include "Configuration.h"

namespace label_contrast_test {

using namespace timelineui;

namespace {

// Gives the relative luminance of WCAG, 0 for black to 1 for white. Alpha plays no part in it, so
// a translucent ink must be blended with its ground before it comes here.
double luminance(const QColor &c)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it: a channel
    // of 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    // Sorting the two by lightness makes the order of the arguments irrelevant. Black on white
    // gives 1.05 / 0.05 = 21, two equal colours give 1.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground a label lies on: the median colour (by lightness) of the ring
// of pixels just inside its box, the margin around its text.
QColor groundOf(const QImage &image, const QRect &rect)
{
    QVector<QRgb> ring;
    // Clipped to the image, so that no pixel is asked for outside it.
    const QRect r = rect.adjusted(1, 1, -1, -1) & image.rect();
    for (int x = r.left(); x <= r.right(); ++x)
        ring << image.pixel(x, r.top()) << image.pixel(x, r.bottom());
    // The rows above already hold the corners, so the sides leave them out.
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        ring << image.pixel(r.left(), y) << image.pixel(r.right(), y);
    // An empty ring has no middle element to index.
    if (ring.isEmpty())
        return QColor();
    // With a median, a few pixels of a line or glyph crossing the ring don't tint the result, as
    // they would an average.
    std::sort(ring.begin(), ring.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    return QColor(ring[ring.size() / 2]);
}

class LabelContrast : public TimelineUiTest
{
protected:
    void TearDown() override
    {
        // The skin is global to the process and the test leaves it at the last one tried; later
        // tests must find the one they had.
        g_configuration.skin = m_skin;
        TimelineUiTest::TearDown();
    }

    // Read when the fixture is constructed, before the test body changes it.
    int m_skin = g_configuration.skin;
};

} // namespace

TEST_F(LabelContrast, EveryLabelReadsOnItsGroundInEverySkinAtEveryLevel)
{
    // Each range spans 18 to 40 units of its level, few enough for the 50 ticks of 20 pixels that
    // fit in 1000.
    const struct {
        const char *name;
        QDateTime start, end;
    } cases[] = {
        {"seconds", recorded(2024, 3, 1, 9, 59, 40), recorded(2024, 3, 1, 10, 0, 20)},
        {"minutes", recorded(2024, 3, 1, 9, 40), recorded(2024, 3, 1, 10, 20)},
        {"hours", recorded(2024, 2, 29, 20), recorded(2024, 3, 1, 14)},
        {"days", recorded(2024, 2, 20), recorded(2024, 3, 10)},
    };
    const char *const skins[] = {"Gray-Orange", "Blue-Sky", "Black-Red", "Navy-Sky"};
    for (int skin = 0; skin < 4; ++skin) {
        SCOPED_TRACE(skins[skin]);
        // Set before the strip is made, so that each strip is built under the skin it is judged
        // in.
        g_configuration.skin = skin;
        makeStrip(1000);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            view->showRange(c.start, c.end, false);
            settle();
            const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (skin == 0)
                shown.save(QStringLiteral(OPLAYER_BINARY_DIR "/screenshots/timeline_labels_%1.png")
                               .arg(QLatin1String(c.name)));
            int labels = 0;
            QStringList faint;
            for (QGraphicsItem *item : view->scene()->items()) {
                auto *label = dynamic_cast<OCTimeTableGraphicsTextItem *>(item);
                if (!label || label->text().isEmpty() || !label->isVisible() || label->effectiveOpacity() <= 0)
                    continue;
                // Labels cut by the viewport's edge are left out: part of their ring was never
                // grabbed.
                const QRect box = view->mapFromScene(label->sceneBoundingRect()).boundingRect();
                if (!view->viewport()->rect().contains(box))
                    continue;
                ++labels;
                const QColor ground = groundOf(shown, box);
                const QColor colour = label->defaultTextColor();
                // The colour's own alpha and the item's opacity multiply. At a = 0.6, an ink
                // channel of 0 over a ground of 200 is seen as 80.
                const double a = colour.alphaF() * label->effectiveOpacity();
                const auto over = [a](int ink, int under) { return qRound(ink * a + under * (1 - a)); };
                const QColor ink(over(colour.red(), ground.red()), over(colour.green(), ground.green()),
                                 over(colour.blue(), ground.blue()));
                const double ratio = contrast(ink, ground);
                // Faint labels are gathered instead of failing one by one, so that a single
                // message can list up to six per level.
                if (ratio < 4.5)
                    faint << QStringLiteral("\"%1\" %2 on %3 (%4:1)")
                                 .arg(label->text(), ink.name(), ground.name())
                                 .arg(ratio, 0, 'f', 2);
            }
            // Without a minimum, a view that showed no labels would pass with an empty list.
            EXPECT_GE(labels, 5);
            EXPECT_TRUE(faint.isEmpty()) << faint.size() << " of " << labels << ": "
                                         << faint.mid(0, 6).join(QStringLiteral("; ")).toStdString();
        }
    }
}

} // namespace label_contrast_test
