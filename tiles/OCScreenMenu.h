#pragma once
// The strip across the top of a video tile: four texts (site name, channel
// title, event, status) over a translucent band, and a row of tool buttons
// with a drop-down menu of the same commands.
//
// The texts and the band are painted by the tile, with its own painter, after
// the picture (paintBackground, paintTexts); every rectangle here is in the
// tile's coordinates. All measuring happens in updateLayout so that painting
// only draws. The buttons and menu entries invoke slots of the tile (the
// bar's parent): slotPTZClicked(bool), slotZoomClicked(bool),
// slotCaptureClicked(), slotPrintClicked(), slotInfoClicked(bool),
// slotAnalysisClicked(bool), slotSelectionAreaClicked(bool),
// slotCloseClicked(), slotDropDownClicked().

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QPainter;
class QPushButton;

class OCScreenMenu : public QWidget
{
    Q_OBJECT

public:
    // Items of setText / getText / setItemVisible / isItemVisible.
    enum Item { SiteName = 0, ChannelTitle = 1, Event = 2, Status = 3, Background = 4 };
    // Buttons of setButtonChecked / isButtonChecked.
    enum Button { ZoomButton = 0, PtzButton = 1, AnalysisButton = 2 };

    explicit OCScreenMenu(QWidget *tile);
    ~OCScreenMenu() override;

    // Items 0..3; a changed event or status text also picks its colour.
    // Only a changed text runs a layout pass (the tile calls this per picture).
    void setText(int item, const QString &text);
    // 0..3 the text; -1 site name and channel title without a separator.
    QString getText(int item) const;
    // 1 switches the channel title, the event and the status together.
    virtual void setItemVisible(int item, bool visible);
    bool isItemVisible(int item) const;
    // Playback tiles show neither event nor status.
    void setPlaybackMode(bool playback);

    // Builds (anew) or discards the button row.
    void setButtonRowVisible(bool visible);
    bool isButtonRowBuilt() const { return m_rowBuilt; }
    // Checks the button (when the row exists) and emits the function signal.
    void setButtonChecked(int button, bool on);
    bool isButtonChecked(int button) const;
    // Check states only; nothing is emitted.
    void setInfoChecked(bool on);
    void setPtzChecked(bool on);
    void setZoomChecked(bool on);

    void setBackgroundColor(const QColor &color);
    // 1..5 give 13, 18, 22, 36, 48 points; any other class 11.
    void setFontSizeClass(int sizeClass);
    void updateLayout();

    // In `colour` when valid, else in the bar's own background colour.
    void paintBackground(QPainter *painter, const QColor &colour = QColor());
    void paintTexts(QPainter *painter);

    // Read-only views for the tile and the tests.
    int barHeight() const { return m_barHeight; }
    int fontSize() const { return m_fontSize; }
    const QFont &textFont() const { return m_textFont; }
    QColor eventColor() const { return m_eventColor; }
    QColor statusColor() const { return m_statusColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QRect siteNameRect() const { return m_siteRect; }
    QRect channelTitleRect() const { return m_titleRect; }
    QRect eventRect() const { return m_eventRect; }
    QRect statusRect() const { return m_statusRect; }
    QRect joinedRect() const { return m_joinedRect; }
    QMenu *menu() const { return m_menu; }
    // The site name and title as paintTexts draws them, cut to the room
    // left of the event and status texts; `where` gets their rectangle and
    // `font` the font they are drawn in.
    QString shownTitle(QRect *where = nullptr, QFont *font = nullptr) const;
    // How far down the bar's texts reach; 0 when it paints none.
    int textBottom() const;

    // Colour of an event or status kind (0..5; others as 0).
    static QColor kindColor(int kind);

signals:
    void signalZoomFunctionChange(bool on);
    void signalPTZFunctionChange(bool on);
    void signalAnalysisFunctionChange(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A language switch retranslates the menu, the buttons' tips and the event word.
    void changeEvent(QEvent *event) override;

private:
    // Drop-down with the menu on a tile narrower than the row's full width
    // (144 pixels), the D-Zoom, print and capture buttons on a wider one;
    // buttons that would not fit whole are hidden.
    void applyWidthRule();

    // Fits the title into its room (updateLayout); paintTexts draws the result.
    void fitTitle();
    void buildMenu();
    // The menu's texts and the row's tips in the language now.
    void retranslate();
    void buildButtonRow();
    void discardButtonRow();
    QRect tileRect() const;

    bool m_rowBuilt = false;
    int m_fontSize = 13;
    int m_barHeight = 24;
    const int m_margin = 7;
    QFont m_textFont;
    QColor m_textColor, m_statusColor, m_eventColor, m_backgroundColor;
    int m_statusKind = 0;
    int m_eventKind = 1;
    bool m_eventIsWord = false; // the event text is "Motion" or "Sensor" of the language
    QRect m_siteRect, m_titleRect, m_eventRect, m_statusRect, m_joinedRect;
    QString m_shownTitle;
    QRect m_shownTitleRect;
    QFont m_shownTitleFont;
    bool m_visible[5] = {};
    QString m_texts[4];
    QWidget *m_tile = nullptr;

    QMenu *m_menu = nullptr;
    QAction *m_actPtz = nullptr, *m_actZoom = nullptr, *m_actCapture = nullptr,
            *m_actPrint = nullptr, *m_actInfo = nullptr, *m_actAnalysis = nullptr,
            *m_actArea = nullptr;

    // Null while the row is not built.
    QHBoxLayout *m_thisHLayout = nullptr;
    QWidget *m_wgButtonMenu = nullptr;
    QHBoxLayout *m_hLayout = nullptr;
    QPushButton *m_pbInformation = nullptr, *m_pbMenuPTZ = nullptr, *m_pbMenuZoom = nullptr,
                *m_pbMenuPrint = nullptr, *m_pbMenuCapture = nullptr,
                *m_pbMenuDropDown = nullptr, *m_pbMenuClose = nullptr;
};
