#pragma once
// The painter tile: a widget that shows the pictures of its channels with
// QPainter, under its top and bottom bars, with a playback bar on playback
// tiles, an optional PTZ pad and information panel. The decisions that do
// not need a widget live in TileLogic, shared with the OpenGL tile.
//
// GUI thread only. Pictures arrive already on the GUI thread (the display
// frame copies them there); each accepted picture is copied once, converted
// to a format the raster engine paints directly.

#include "IDPWidget.h"
#include "OCInfoPanel.h"
#include "OCPTZPanel.h"
#include "DragRectWidget.h"
#include "NSGridWidget.h"
#include "OCScreenMenuSub.h"
#include "TileLogic.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QRecursiveMutex>
#include <QTimer>
#include <QVector>
#include <QWidget>

class OCScreenBottomMenu;
class OCScreenMenu;
class QHBoxLayout;
class QPropertyAnimation;
class QVBoxLayout;

// Starts decoding the tiles' blank picture off the GUI thread, so that the
// first tile of a page does not wait for it. GUI thread.
void preloadTilePictures();

class NDWidget : public QWidget, public IDPWidget
{
    Q_OBJECT

public:
    NDWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode,
             int channelCount);
    ~NDWidget() override;

    // The logic shared with the OpenGL tile (tests inject a clock through it).
    TileLogic &logic() { return m_logic; }
    QPropertyAnimation *geometryAnimation() const { return m_animation; }
    OCScreenMenu *topBar() const { return m_topBar; }
    OCScreenBottomMenu *bottomBar() const { return m_bottomBar; }
    OCScreenMenuSub *playbackBar() const { return m_playbackBar; }
    OCPTZPanel *ptzPanel() const { return m_ptzPanel; }
    OCInfoPanel *infoPanel() const { return m_infoPanel; }
    QWidget *dropHighlight() const { return m_dropHighlight; }
    QColor borderColor() const { return m_borderColor; }
    int borderWidth() const { return m_selected ? 6 : m_unselectedBorderWidth; }
    bool isNoVideo() const { return m_noVideo; }
    QString bannerText() const { return m_bannerText; }
    // The selection grid, null until first shown.
    NSGridWidget *selectionGrid() const { return m_grid; }
    // The picture shown for a channel index (empty when none).
    QImage picture(int index) const;
    // The picture the next paint shows for channel `index`: the one the last
    // tick took while its paint is due, else the latest.
    QImage paintedPicture(int index) const;
    // The date and time of that picture; false for no channel `index`.
    bool paintedDateAndTime(int index, int &date, int &time);
    bool paintedDateAndTime(int index, int &date, int &time, int &millisecond);
    // What paintedPicture gives is the blank picture: no video yet when the
    // last tick took the pictures (the first real one may already wait).
    bool paintsBlank() const { return m_tickedPictures.isEmpty() ? m_noVideo : m_tickedBlank; }
    // Channel index `index` holds a picture the render tick has not taken yet.
    bool pictureAwaitsTick(int index) const;
    // Milliseconds until the pending refresh; -1 when none is pending.
    int refreshDue() const { return m_refreshTimer.isActive() ? m_refreshTimer.remainingTime() : -1; }
    // Where picture `index` is painted, in the tile's coordinates before the
    // zoom transform; empty when it is not painted.
    virtual QRect pictureRect(int index) const;

    virtual void updateMotionState(bool motion, int date, int time);

    // The pictures with the bands and their texts as the tile shows them,
    // without the border, the event highlight or any control: what a print
    // of the tile holds. Null for an empty tile.
    virtual QImage printPicture();

public slots:
    void slotCaptureClicked() override;
    void slotPrintClicked() override;
    void slotCloseClicked() override;
    void slotZoomClicked(bool checked) override;
    void slotDropDownClicked() override {}
    void slotPTZClicked(bool checked) override;
    void slotInfoClicked(bool checked) override;
    void slotPanelClicked() override;
    void slotRefresh() override;
    void slotShowHideTimer() override;
    void slotPlayCheckTimer() override;
    void slotPtzSignal(int direction, int speed, bool press) override;
    int getPtzPos(QRect rect, QPoint point, int &speed, int mode = 1) override;
    void slotAnimationFinished() override {}
    void setOverlayIcon(int index) override;
    void slotAnalysisClicked(bool checked) override;
    void slotSelectionAreaClicked(bool checked, bool readOnly = false) override;
    void slotPlayback(bool checked);
    void slotEnterTimer();

public:
    void setBackgroundColor(QColor color) override;
    void setSelected(bool on) override;
    bool isSelected() override { return m_selected; }
    void lockFrames() override { m_frameLock.lock(); }
    void unlockFrames() override { m_frameLock.unlock(); }
    void setChannelInfo(const CHANNEL_DB_ITEM &row, int index) override;
    bool getChannelInfo(CHANNEL_DB_ITEM &out, int index) override;
    void setAspectRatio(float ratio) override { m_aspectRatio = ratio; }
    float getAspectRatio() override { return m_aspectRatio; }
    void setZoomPan(float, float, float, float) override {}
    QRect zoomRect(QRect current, QWheelEvent *event) override;
    bool isDigitalZoom() override { return m_logic.digitalZoom; }
    QColor setBorderColor(QColor color) override;
    void tick() override;
    int pushVideo(PUSHVIDEO *video) override;
    int pushImage(const uchar *rgba, int width, int height, int ignored, ISite *site, int channel, int date,
                  int time, int sourceWidth, int sourceHeight) override;
    bool setSite(ISite *site, int channel, int index) override;
    void addChannel(ISite *site, int channel) override;
    int removeChannel(ISite *site, int channel) override;
    void clearChannels() override;
    int getBorderZone(QPoint point) override;
    void hideDropHighlight() override;
    void showDropHighlight() override;
    void clearDropHighlight() override;
    void borderDragMove(QMouseEvent *event) override;
    void borderDragPress(QMouseEvent *event) override;
    void borderDragRelease(QMouseEvent *event) override;
    void setBottomItemVisible(int item, bool visible) override;
    bool isBottomItemVisible(int item) override;
    void setBottomText(int item, QString text) override;
    void setNotice(const QString &text, int ms, const QString &name = QString()) override;
    QString getBottomText(int item) override;
    void setBarColor(QColor color) override;
    void setBottomBarColor(QColor color) override;
    void setTopItemVisible(int item, bool visible) override;
    bool isTopItemVisible(int item) override;
    void setTopText(int item, QString text) override;
    QString getTopText(int item) override;
    bool isTopButtonChecked(int button) override;
    void setTopButtonChecked(int button, bool on) override;
    bool isMaximized() override { return m_logic.maximized; }
    void animateMaximize(bool on, QRect target) override;
    void maximizeNow(QRect target) override;
    bool isPoppedUp() override { return m_logic.poppedUp; }
    void animatePopup(bool on, QRect target) override;
    void stopAnimation() override;
    void toggleTopButtonRow() override;
    void setShownWithRefresh(bool on) override;
    ISite *getSite(int index) override;
    int getChannel(int index) override;
    int getChannelCount() override { return m_channelCount; }
    int getContentWidth() override;
    int getContentHeight() override;
    bool getFrameDateTime(QDateTime &out, int index) override;
    bool getFrameDateAndTime(int &date, int &time, int index) override;
    int getLayoutMode() override { return m_layoutMode; }
    bool isPtzMode() override { return m_logic.ptzMode; }
    bool isAutoStreamSelect() override { return m_autoStreamSelect; }
    void setAutoStreamSelect(bool on) override { m_autoStreamSelect = on; }
    bool isLargerThanMinimum(bool onlyIfVisible) override;
    void setResizeBlocked(bool on) override { m_logic.resizeBlocked = on; }
    bool isEndOfData() override { return m_endOfData; }
    void setPopupHomeRect(QRect rect) override { m_logic.popupHomeRect = rect; }
    void setNormalRect(QRect rect) override { m_logic.normalRect = rect; }
    QRect getMaximizedRect() override { return m_logic.maximizedRect; }
    void setFontSizeClass(int sizeClass) override;
    void setSuspended(bool on) override { m_suspended = on; }
    void setNoVideo(bool on) override;
    void convertAllPending() override {}
    void convertPending(int) override {}
    void buildLayout() override;
    void createPlaybackBar(QBoxLayout *layout) override;
    void createBottomMenu(QBoxLayout *layout) override;
    void createPtzPanel(QBoxLayout *layout) override;
    void createInfoPanel(QBoxLayout *layout) override;
    void setPlayback(bool on) override;
    bool isPlayback() override { return m_playback == 1; }
    void setPlayButtonState(bool playing) override;
    int getFps() override { return m_logic.fps; }
    bool isDisplayed() override { return m_shown; }
    bool isSuspended() override { return m_suspended; }
    void setEndOfData(bool on) override;
    bool getEndOfData() override { return m_endOfData; }
    void showEventPopup(EVENT_POPUP_INFO info) override;
    bool getEventPopup(EVENT_POPUP_INFO &out) override;
    void setEventState(bool on) override;
    void showLiveStreamInfo(LIVESTREAM_INFO *info) override;
    DragRectWidget *getDragRectWidget() override;
    void closeAndDelete() override;
    void setTileGeometry(QRect rect) override { setGeometry(rect); }
    QRect getTileGeometry() override { return geometry(); }
    void requestShow() override;
    void requestHide() override;

signals:
    void clicked();
    void signalCapture(QWidget *displayFrame, IDPWidget *dpWidget);
    void signalPrint(QWidget *displayFrame, IDPWidget *dpWidget);
    void signalClose(IDPWidget *dpWidget);
    void signalMousePress(IDPWidget *dpWidget, bool multi, bool right);
    void signalMouseRelease(IDPWidget *dpWidget, bool multi);
    void signalEnterEvent(IDPWidget *dpWidget, QEvent *event);
    void signalLeaveEvent(IDPWidget *dpWidget, QEvent *event);
    void signalEndOfResize(QPoint pt, IDPWidget *dpWidget);
    void signalShowHide(bool isShow, IDPWidget *dpWidget);
    void signalDoubleClickOnView(IDPWidget *dpWidget);
    void signalPtzControl(int channel, PTZCMD::CMD command);
    void signalEndOfData(IDPWidget *dpWidget, bool isEOF);
    void signalIDPEvent(IDP_AI_DATA data);
    void signalChangeChannelGrid(IDPWidget *dpWidget, QString gridArray);
    void signalChannelFuncClicked(IDPWidget *dpWidget, int funcIndex, bool onOff);
    void signalRW();
    void signalBFrame();
    void signalPlay();
    void signalGotoPlay(QDateTime time);
    void signalPause();
    void signalFFrame();
    void signalFF();
    void signalBack10Sec();
    void signalFwd10Sec();
    void signalVideoRec();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the mouse cursor is over the tile now. A tile moved or resized
    // under a still cursor (a swap, the end of full mode) gets no leave
    // event: its hover bars are dropped here instead.
    bool cursorOverTile() const;
    void dropHoverIfCursorLeft();

    // Whether pictures fill their cells instead of keeping their aspect.
    bool stretchPictures() const;
    virtual void paintEventHighlight(QPainter &painter);
    // The bars' bands and texts, over the pictures.
    virtual void paintBars(QPainter &painter);
    // Where the top bar draws its title (or, with an event or status text,
    // its whole band), in the tile; empty when it draws none.
    QRect titleArea() const;

    // ---- The overlays over the whole tile: the area editor and the
    // selection grid. ----
    virtual void placeAreaEditor(bool shown);
    virtual void showSelectionGrid(const QString &text);
    // Fits the grid to the tile; a non-null `text` replaces its cells.
    virtual void placeSelectionGrid(bool shown, const QString &text);
    // Hides the grid and returns its text (null without a grid).
    virtual QString hideSelectionGrid();
    // Channel record `index`, or null (GUI thread).
    DISPLAY_CHANNEL *channelRecord(int index);
    // Tells channel `index`'s site the picture it holds is painted (GUI
    // thread, no tile lock held).
    void tellPainted(int index);
    // The bars, banner, border and event highlight over the pictures.
    void paintOverPictures(QPainter &painter);
    // Keeps picture `index` (its record is filled already; the channel lock is held).
    // `rgba` is null for a kept next picture (convertedPicture).
    virtual void storePicture(int index, const uchar *rgba, int width, int height);
    // The kept next picture being stored, already in the painter tiles'
    // format, when it has this size; null outside that.
    const QImage *convertedPicture(int width, int height) const;
    // Keeps the overlay picture of channel index 0.
    virtual void storeOverlay(const PUSHVIDEO &video);
    // The render tick's look at a channel: true when it holds a picture the
    // tick has not counted yet.
    virtual bool takeNewPicture(DISPLAY_CHANNEL &channel);
    // Sets the channel's waiting picture (under the channel lock).
    void acceptPicture(int index, const uchar *rgba, int width, int height, int date, int time, int millisecond,
                       int sourceWidth, int sourceHeight, bool firstAfterBlank);
    // Keeps a copy of a picture that has to wait behind the waiting one
    // (`rgba` may be null when it came converted).
    void keepNextPicture(DISPLAY_CHANNEL &c, const uchar *rgba, int width, int height, int date, int time,
                         int millisecond, int sourceWidth, int sourceHeight);
    // pushImage with the picture's millisecond (pushVideo knows it).
    int pushImageAt(const uchar *rgba, int width, int height, ISite *site, int channel, int date, int time,
                    int millisecond, int sourceWidth, int sourceHeight);
    // Each channel whose waiting picture was consumed goes on to the one kept behind it.
    void takeNextPictures();
    // One tick of a channel without a new picture; true asks for a repaint.
    virtual bool noPictureStep();
    // The repaint a tick asked for.
    virtual void repaintAfterTick();

    // The refresh after a resize or a show (its own slot stops it).
    QTimer &refreshTimer() { return m_refreshTimer; }
    // The shown flag isDisplayed answers.
    void setShownFlag(bool on) { m_shown = on; }
    // The text slotRefresh loads into the selection grid; null keeps its cells.
    virtual QString refreshedGridText();

    TileLogic m_logic;
    // The pictures a tick took, until the paint it asked for shows them:
    // pictures coming meanwhile would otherwise be painted in their place and
    // those taken never shown. Empty when no such paint is due.
    QVector<QImage> m_tickedPictures;
    // Date and time per channel index of the pictures the last tick took
    // (with m_tickedPictures, under m_pictureLock).
    struct TickedTime
    {
        int date = 0, time = 0, millisecond = 0;
    };
    QVector<TickedTime> m_tickedTimes;
    bool m_tickedBlank = true;
    // Ticks since the first picture after a blank went to a paint that has
    // not come yet; 0 when none waits.
    int m_firstAwaitingPaint = 0;
    // Looks the OpenGL tile draws its own way.
    QColor m_bannerColor = QColor(255, 255, 0);
    int m_highlightRoundness = 10;
    int m_unselectedBorderWidth = 3;
    // Painting for printPicture: no border, no highlight.
    bool m_paintingPrint = false;

private:
    void connectToFrame();
    void connectToMainWindow();
    void placeBottomBar();
    // The open information panel at its natural size: inside the tile, left
    // and vertically centred, when the tile holds it whole beside the bands
    // and the playback bar; else over the page beside the tile. Never in the
    // tile's layout, so the hover bars do not move it.
    void placeInfoPanel();
    void startAnimation(const QRect &from, const QRect &to, int curve);
    int contentExtent(int DISPLAY_CHANNEL::*size, int summingLayout);
    IDP_AI_DATA motionEvent(int type);

    QWidget *m_mainWindow = nullptr;
    QWidget *m_frame = nullptr;

    // Channels and pictures: the channel lock guards the channel list, the
    // picture lock the pictures (both GUI thread; kept for the contract).
    QRecursiveMutex m_channelLock;
    mutable QMutex m_pictureLock;
    QMutex m_frameLock;
    QVector<DISPLAY_CHANNEL *> m_channels;
    int m_channelCount = 0;
    int m_layoutMode = 0;
    QVector<QImage> m_pictures;  // Format_RGB32 / ARGB32_Premultiplied
    const QImage *m_convertedPicture = nullptr;
    QVector<CHANNEL_DB_ITEM> m_rows;

    QImage m_blankPicture;
    QImage m_overlayPicture;
    float m_overlayMargins[4] = {};
    QString m_bannerText;

    bool m_noVideo = true;
    bool m_suspended = true;
    bool m_shown = false;
    bool m_endOfData = false;
    // While it lasts, the notice stands in the mode text (setNotice): until
    // this time of the tile's clock, -1 until it is ended.
    qint64 m_noticeUntilMs = 0;
    bool noticeLasts() const;
    int m_playback = 0;
    bool m_selected = false;
    bool m_eventState = false;
    QDateTime m_eventStart;
    bool m_popupMode = false;
    bool m_acceptNextPicture = false;
    bool m_motionState = false;
    qint64 m_lastMotionKey = 0;
    bool m_autoStreamSelect = false;
    float m_aspectRatio = -1;
    QColor m_backgroundColor = Qt::black;

    QColor m_borderColor = Qt::darkGray;
    QPoint m_lastMousePos;

    OCScreenMenu *m_topBar = nullptr;
    OCScreenBottomMenu *m_bottomBar = nullptr;
    QPointer<OCScreenMenuSub> m_playbackBar;
    QPointer<OCPTZPanel> m_ptzPanel;
    QHBoxLayout *m_ptzRow = nullptr;
    QPointer<OCInfoPanel> m_infoPanel;
    bool m_infoPanelOpen = false;
    QWidget *m_dropHighlight = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPropertyAnimation *m_animation = nullptr;

    QTimer m_refreshTimer, m_showHideTimer, m_playCheckTimer, m_enterTimer;
    // While hover bars show: the leave that should drop them does not always
    // come (a popup menu opened and closed over the tile swallows it).
    QTimer m_hoverWatch;
    // Made on first use; children of the tile.
    QPointer<DragRectWidget> m_areaEditor;
    QPointer<NSGridWidget> m_grid;
};
