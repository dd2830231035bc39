/*
 * Finds the drawing for a resource by its file name and paints it into a new transparent image.
 * drawPicture reduces the path to a stem, findGlyphRule takes the first rule in a fixed table that
 * matches it, and the Look worked out from the full path goes to that rule's draw function. Grid
 * rules paint in 24 x 24 units under a scaled painter, the others in the picture's own pixels.
 * Grid pictures may then get a dark rim, which is made from the finished glyph and so has to come
 * last.
 */
#include "GlyphRules.h"

#include "Glyphs.h"

#include <QPainter>
#include <QtMath>

#include <cmath>
#include <QVector>

namespace {

using glyph::Down;
using glyph::Left;
using glyph::Right;
using glyph::Up;

// The wrapper drops the size argument, since a grid glyph draws in fixed design units and leaves
// the scaling to drawPicture. The function is captured by copy because the rule outlives this
// call.
GlyphRule grid(const char *pattern, std::function<void(QPainter &, const Look &)> draw)
{
    return {QRegularExpression(QString::fromLatin1(pattern)), true,
            [draw](QPainter &p, const QSizeF &, const Look &l) { draw(p, l); }};
}

// For pictures whose shape matters: draw receives the real picture size and must lay itself out
// from it, as the painter is not scaled.
GlyphRule sized(const char *pattern, std::function<void(QPainter &, const QSizeF &, const Look &)> draw)
{
    return {QRegularExpression(QString::fromLatin1(pattern)), false, std::move(draw)};
}

// Takes the rule by value and returns the changed copy, so it can wrap a grid() call right inside
// the table.
GlyphRule quiet(GlyphRule rule)
{
    rule.quietWhenPlain = true;
    return rule;
}

// Ordered: a longer name comes before a shorter one it contains.
QVector<GlyphRule> makeRules()
{
    using namespace glyph;
    // The two arrays are paired by index, in steps of 45 degrees clockwise from up. A change to
    // one needs the same change in the other.
    const int ptzAngles[] = {0, 45, 90, 135, 180, 225, 270, 315};
    const char *ptzNames[] = {"up", "right_up", "right", "right_down", "down", "left_down", "left", "left_up"};
    // A pattern ending in '_' accepts any name that goes on from there, while '$' fixes the end.
    // Order decides between overlapping ones: a stem starting with icon_device_alarm_off_ also
    // matches icon_device_alarm_, and would get the bell without the off mark if the two lines
    // were swapped. The same holds for ic_camera_nor_ and ic_camera_.
    QVector<GlyphRule> rules = {
        // Playback.
        grid("^bt_rewind10s_", rewind10s),
        grid("^bt_rewind_", rewindFast),
        grid("^bt_fast10s_", fast10s),
        grid("^bt_fast_", fastForward),
        grid("^bt_backframe_", backFrame),
        grid("^bt_forwordframe_", forwardFrame),
        grid("^bt_backplay_", firstPlay),
        grid("^bt_nextplay_", lastPlay),
        grid("^bt_play_", play),
        grid("^bt_pause_", pause),
        // Tile tools.
        grid("^(bt_zoom|bt_vod_zoom)_", [](QPainter &p, const Look &l) { magnifier(p, l, 1); }),
        // The playback bar's Recording button; its Capture button is the gray one.
        grid("^ic_camera_nor_", videoRecord),
        grid("^(ic_camera|bt_vod_capt)_", camera),
        grid("^bt_vod_print_", printer),
        grid("^bt_vod_ptz_", fourWay),
        grid("^bt_info_", info),
        grid("^bt_analysis_", analysis),
        grid("^(bt_vod_close|top_close)_|^btn_close_white$", cross),
        grid("^arrow_down(_2x)?$", [](QPainter &p, const Look &l) { chevronIcon(p, l, Down); }),
        grid("^arrow$", doubleChevronDown),
        grid("^btn_check_p(_2x)?$|^btn_apply_white$", check),
        grid("^btn_check_white$", checkBox),
        grid("^icon_device_alarm_off_", [](QPainter &p, const Look &l) { bell(p, l, true); }),
        grid("^icon_device_alarm_", [](QPainter &p, const Look &l) { bell(p, l, false); }),
        grid("^btn_detail_white$", detail),
        quiet(grid("^ptz_zoom_in(_|$)", [](QPainter &p, const Look &l) { ptzZoom(p, l, 1); })),
        quiet(grid("^ptz_zoom_out(_|$)", [](QPainter &p, const Look &l) { ptzZoom(p, l, -1); })),
        // Timeline.
        sized("^time_line$", playCursor),
        sized("^time_live_line$", liveLine),
        sized("^time_line_1$", timeLabel),
        sized("^time_line_S$", [](QPainter &p, const QSizeF &s, const Look &l) { rangeMarker(p, s, l, true); }),
        sized("^time_line_E$", [](QPainter &p, const QSizeF &s, const Look &l) { rangeMarker(p, s, l, false); }),
        // Bar tabs: the arrow says where the bar goes on a click.
        sized("^hidden_bt_bottom_nor(_2x)?$",
              [](QPainter &p, const QSizeF &s, const Look &l) { tabBottom(p, s, l, Up); }),
        sized("^hidden_bt_bottom_p$", [](QPainter &p, const QSizeF &s, const Look &l) { tabBottom(p, s, l, Down); }),
        sized("^hidden_bt_left_nor$", [](QPainter &p, const QSizeF &s, const Look &l) { tabSide(p, s, l, true, Right); }),
        sized("^hidden_bt_left_p$", [](QPainter &p, const QSizeF &s, const Look &l) { tabSide(p, s, l, true, Left); }),
        sized("^rignt_menu_hid$", [](QPainter &p, const QSizeF &s, const Look &l) { tabSide(p, s, l, false, Right); }),
        sized("^rignt_menu$", [](QPainter &p, const QSizeF &s, const Look &l) { tabSide(p, s, l, false, Left); }),
        // Window top bar.
        grid("^ic_top_plus_", plus),
        grid("^right_menu_sequence_", cycle),
        grid("^volume_mute16$", [](QPainter &p, const Look &l) { speaker(p, l, true); }),
        grid("^volume16$", [](QPainter &p, const Look &l) { speaker(p, l, false); }),
        grid("^ic_set01_", gear),
        grid("^top_help_", help),
        grid("^top_hide_", minimize),
        grid("^top_expend_", maximize),
        grid("^top_shorten_", restore),
        // Left bar and recording list.
        grid("^bt_create_ttx$", timetable),
        grid("^ic_top_end_", stopCircle),
        grid("^(file_password|ic_pb_lock_16)$", lock),
        grid("^file_one_ch$", oneChannel),
        grid("^file_multi_ch$", multiChannel),
        grid("^ic_pb_nor_24$", film),
        // Right bar.
        grid("^right_menu_02_lay1_", [](QPainter &p, const Look &l) { layoutGrid(p, l, 1); }),
        grid("^right_menu_02_lay4_", [](QPainter &p, const Look &l) { layoutGrid(p, l, 2); }),
        grid("^right_menu_02_lay9_", [](QPainter &p, const Look &l) { layoutGrid(p, l, 3); }),
        grid("^right_menu_02_lay16_", [](QPainter &p, const Look &l) { layoutGrid(p, l, 4); }),
        grid("^right_menu_02_all_", layoutAll),
        sized("^right_menu_02_prev_", [](QPainter &p, const QSizeF &s, const Look &l) { pager(p, s, l, Left); }),
        sized("^right_menu_02_next_", [](QPainter &p, const QSizeF &s, const Look &l) { pager(p, s, l, Right); }),
        grid("^right_menu_full_", fullScreen),
        grid("^right_menu_rollback_", undo),
        // Tab bar, go-to panel, bottom bar.
        grid("^tab_left_scroll_btn$", [](QPainter &p, const Look &l) { chevronIcon(p, l, Left); }),
        grid("^tab_right_scroll_btn$", [](QPainter &p, const Look &l) { chevronIcon(p, l, Right); }),
        grid("^bt_search_", [](QPainter &p, const Look &l) { magnifier(p, l, 0); }),
        grid("^bt_avi_convertor$", aviConvert),
        grid("^bt_goto_", clockGoto),
        grid("^ic_handler_", sliderHandle),
        // Dialogs.
        grid("^btn_delete_white$", trash),
        grid("^btn_change_white$", swapArrows),
        grid("^btn_masking_white$", mask),
        grid("^bt_path$", folder),
        grid("^ic_login_", login),
        sized("^img_loading$", loading),
        // Logos and splash pictures.
        sized("^blank_720$", blankPicture),
        sized("^logo$", logoWide),
        sized("^logo_text_white$", [](QPainter &p, const QSizeF &s, const Look &l) { logoText(p, s, l, true); }),
        sized("^(orva_)?logo_text$", [](QPainter &p, const QSizeF &s, const Look &l) { logoText(p, s, l, false); }),
        sized("_logo_64$", logoSquare),
        sized("(^|_)splash_nologo$", [](QPainter &p, const QSizeF &s, const Look &l) { splash(p, s, l, false); }),
        sized("^(ORVA_)?splash$", [](QPainter &p, const QSizeF &s, const Look &l) { splash(p, s, l, true); }),
    };
    for (int i = 0; i < 8; ++i) {
        const int angle = ptzAngles[i];
        // For i = 1 this gives ^ptz_right_up(_p|_press)?(_2x)?$ with 45 degrees, which matches
        // ptz_right_up and ptz_right_up_press_2x. The closing '$' keeps ptz_right from taking
        // ptz_right_up, so the order of these eight does not matter.
        const QByteArray pattern = QByteArray("^ptz_") + ptzNames[i] + "(_p|_press)?(_2x)?$";
        // The angle is captured by value, because the rule is used long after this turn of the
        // loop has ended.
        rules.append(quiet({QRegularExpression(QString::fromLatin1(pattern)), true,
                            [angle](QPainter &p, const QSizeF &, const Look &l) { ptzArrow(p, l, angle); }}));
    }
    return rules;
}

} // namespace

const GlyphRule *findGlyphRule(const QString &stem)
{
    // Built on the first call and never changed afterwards, so the pointers handed out stay valid
    // for the rest of the run.
    static const QVector<GlyphRule> rules = makeRules();
    for (const GlyphRule &rule : rules) {
        // match() searches the whole stem, so a pattern without '^' such as _logo_64$ accepts any
        // text in front of it.
        if (rule.pattern.match(stem).hasMatch())
            return &rule;
    }
    return nullptr;
}

namespace {

// A thin dark rim under a light glyph keeps it readable on light skins (a
// symbol stands out by 3:1 from a light button or page); on dark ones it
// disappears into the background.
QImage withRim(const QImage &glyphImage, qreal width)
{
    // The rim gets an image of the same size, so whatever part of it would fall outside the
    // picture is cut off.
    QImage shadow(glyphImage.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        // Eight copies, 45 degrees apart, are each shifted by width. Together they cover the
        // glyph's shape grown by about that much on every side: i = 0 shifts right, i = 2 shifts
        // down.
        const qreal a = i * 2 * M_PI / steps;
        p.drawImage(QPointF(width * std::cos(a), width * std::sin(a)), glyphImage);
    }
    // SourceIn keeps the fill only where the copies left ink, in proportion to their alpha. This
    // turns the coloured copies into one dark shape and leaves the rest transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shadow.rect(), QColor(0x10, 0x14, 0x1a, 230));
    // Without the return to SourceOver, drawing the glyph would wipe out the rim wherever the
    // glyph itself is transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, glyphImage);
    p.end();
    return shadow;
}

// The folder is compared by its exact name, and any state other than Hot and Pressed gets the rim.
bool wantsRim(const Look &look)
{
    return look.folder != QLatin1String("light") && look.state != GlyphState::Hot && look.state != GlyphState::Pressed;
}

} // namespace

QImage drawPicture(const QString &path, const QSize &size)
{
    // Only the stem picks the drawing, so files of one name in different folders share a glyph and
    // can differ only through their Look.
    const GlyphRule *rule = findGlyphRule(pictureStem(path));
    // A size with a side of zero or less ends here as well, so a null image does not by itself
    // mean that the name is unknown.
    if (!rule || size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and glyphs cover only part of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Look look = lookForPath(path);
    if (rule->onGrid) {
        // A square glyph sits centred in a picture of another shape.
        const qreal side = qMin(size.width(), size.height());
        // The shift comes before the scale, so it counts in picture pixels. A 48 x 32 picture has
        // side 32, moves the grid 8 pixels right and 0 down, and scales it by 32 / 24, about 1.33.
        painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
        painter.scale(side / glyph::kGrid, side / glyph::kGrid);
        rule->draw(painter, QSizeF(glyph::kGrid, glyph::kGrid), look);
    } else {
        rule->draw(painter, QSizeF(size), look);
    }
    if (rule->quietWhenPlain && look.state == GlyphState::Normal) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 180));
    }
    // Painting has to be finished before withRim reads the image or the caller gets it.
    painter.end();
    // The rim is 1/32 of the shorter side, held between 0.5 and 2 pixels: 16 gives 0.5, 48 gives
    // 1.5, and 128 would give 4 but is held at 2. Pictures drawn on their own size get no rim,
    // whatever their look.
    if (rule->onGrid && wantsRim(look))
        return withRim(image, qBound(0.5, qMin(size.width(), size.height()) / 32.0, 2.0));
    return image;
}
