#pragma once
// The strip across the bottom of a video tile: the picture's date and time on
// the left, and PTZ, REC, D-ZOOM, the resolution and the mode text chained
// from the right edge. Like the top bar it owns texts, colours and
// rectangles (in the tile's coordinates) and the tile paints them with its
// own painter.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

#include "BarText.h"

class QPainter;

class OCScreenBottomMenu : public QWidget
{
    Q_OBJECT

public:
    // Rows at the bar's bottom a selected tile's border covers (half its
    // width): the texts sit above them.
    static constexpr int kBorderInset = 3;
    // Items of every operation; 6 is the band and has no text.
    enum Item { Mode = 0, Ptz = 1, Rec = 2, DZoom = 3, DateTime = 4, Resolution = 5, Background = 6 };

    explicit OCScreenBottomMenu(QWidget *tile);

    // Items 0..5. The date and time (item 4) changes with every picture: it
    // runs a layout pass only while its rectangle is narrower than 100 pixels,
    // which was sized with room for a frame-rate suffix. No comparison here:
    // the tiles pass only changed texts.
    void setText(int item, const QString &text);
    // Where the texts' baseline lies in the tile: one for every text and
    // script, in the band above the border (kBorderInset).
    int textBaseline() const;
    QString getText(int item) const;
    // A notice in the mode text: it stands ahead of every other text of the
    // bar, which give way to it; `name` (the file's name within it) may be
    // shortened, what happened never. Any other mode text set afterwards
    // ends it, and so does an empty text.
    void setNotice(const QString &text, const QString &name);
    bool showsNotice() const;
    // The notice's lines as paintTexts draws them at the tile's width (top
    // line first; empty without a notice), and their font.
    QStringList shownNotice() const { return plan().noticeLines; }
    QFont shownNoticeFont() const { return plan().noticeFont; }
    // Where the notice's top line starts in the tile; INT_MAX without one.
    // A tile too short for it and the top bar's texts shows the notice.
    int noticeTop() const;
    // Where the tile's title (the top bar's texts) is drawn: a notice's
    // lines stay clear of it, below it or beside it.
    void setTitleArea(std::function<QRect()> area) { m_titleArea = std::move(area); }
    // Each line of the notice where paintTexts draws it (its band).
    QVector<QRect> shownNoticeRects() const { return plan().noticeLineRects; }
    // Whether a line of the notice meets `area`.
    bool noticeCovers(const QRect &area) const;
    void setItemVisible(int item, bool visible);
    bool isItemVisible(int item) const;
    void setBackgroundColor(const QColor &color);
    // "Arial" of the class's size (1..5: 13, 18, 22, 36, 48; others 11).
    void setFontSizeClass(int sizeClass);
    void updateLayout();

    // In `colour` when valid, else in the bar's own background colour.
    void paintBackground(QPainter *painter, const QColor &colour = QColor());
    // Nothing is drawn when the bar's band would start above `topLimit`
    // (where the top bar's texts end): on a tile too short for both lines
    // the top bar's title, which tells the tiles apart, is the one shown.
    void paintTexts(QPainter *painter, int topLimit = 0);

    int barHeight() const { return m_barHeight; }
    int fontSize() const { return m_fontSize; }
    const QFont &textFont() const { return m_textFont; }
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    // Rectangle of items 0..5, or of the joined resolution and mode for -1.
    QRect itemRect(int item) const;

    // The date-and-time text as paintTexts draws it at the tile's width:
    // the frame rate, then the date give way to the chain on the right; the
    // time is whole, and only absent where it does not fit the tile alone.
    QString shownDateTime() const { return plan().dateTime; }
    // The mode text's lines as paintTexts draws them at the tile's width
    // (a notice's, or the mode text alone or beside the resolution, maybe
    // elided); empty when it is not drawn.
    QStringList shownMode() const
    {
        const Plan p = plan();
        if (!p.noticeLines.isEmpty())
            return p.noticeLines;
        if (p.joined)
            return {m_texts[Mode]};
        return p.modeShown ? QStringList{p.modeText} : QStringList();
    }
    // Whether paintTexts draws the mode text at the tile's width.
    bool showsMode() const
    {
        const Plan p = plan();
        return p.joined || p.modeShown;
    }

    // Pen of the REC text.
    static QColor recColor() { return QColor(250, 20, 20); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A language switch puts the fixed words shown in the new language.
    void changeEvent(QEvent *event) override;

private:
    // What a paint pass draws where, in the tile's current rectangle.
    struct Plan {
        bool joined = false;    // resolution and mode in the joined rectangle
        bool modeShown = false; // the mode alone
        QRect modeRect;         // the mode alone (elided) when not joined
        QString modeText;
        bool drawn[6] = {};     // by item, for the chained items
        QRect rects[6];         // by item, where each chained item is drawn
        QRect dateRect;
        QString dateTime;
        QStringList noticeLines; // the notice, ahead of the mode text
        QFont noticeFont;
        QRect noticeRect;        // both lines; above the band for two
        QVector<QRect> noticeLineRects;
    };
    Plan plan() const;
    // givenWay: 0 every item, 1 without the resolution, 2 without the mode too.
    Plan planChain(const QRect &tile, int givenWay) const;
    Plan planNotice(const QRect &tile) const;

    QWidget *m_tile = nullptr;
    QRect m_tileRect;
    int m_fontSize = 13;
    int m_barHeight = 24;
    const int m_margin = 7;
    QColor m_backgroundColor;
    QFont m_textFont;
    QColor m_textColor;
    QRect m_rects[6];   // by item
    QRect m_joinedRect; // resolution and mode together
    bool m_visible[7] = {};
    QString m_texts[6];
    int m_words[6] = {-1, -1, -1, -1, -1, -1}; // tilewords::Word shown, by item
    QString m_codes[6];                         // the code that word carries, by item
    bool m_notice = false;
    QString m_noticeText;
    QString m_noticeName;
    // The notice's fit for the last width and font: paints come with every
    // picture, the fit only changes with them.
    NoticeFit fittedNotice(int room, int lastRoom, int above, int titleRoom) const;
    // The mode text says why the tile stands on its picture ("No Data"):
    // it is not given up for the date, and takes the notice's lines where
    // the bar has no room for it.
    bool modeTellsStand() const;
    std::function<QRect()> m_titleArea;
    mutable int m_fitAbove = -2;
    mutable int m_fitTitleRoom = -1;
    mutable NoticeFit m_fit;
    mutable QString m_fitText;
    mutable int m_fitRoom = -1;
    mutable int m_fitLastRoom = -1;
    mutable QFont m_fitFont;
};
