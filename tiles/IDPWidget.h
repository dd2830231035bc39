#pragma once
// The tile contract: what the display frame knows of a video tile. A tile is
// a Qt widget first and an IDPWidget second; the frame creates it with
// createDPWidget, keeps it as an IDPWidget pointer, pushes decoded pictures
// into it and drives it through these operations. The tile answers with Qt
// signals connected by signature to the frame and to the main window.
//
// Everything here runs on the GUI thread.

#include "DBRecords.h"
#include "ISite.h"
#include "SiteRecords.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <string>

class DragRectWidget;
class QBoxLayout;
class QMouseEvent;
class QWheelEvent;
class QWidget;

// One channel shown by a tile; its position in the tile's list is the
// channel index every operation takes.
struct DISPLAY_CHANNEL
{
    ISite *site = nullptr;       // null until bound
    int channel = -1;            // -1 until bound
    int position = 0;            // the tile's channel count when it was added
    int frameDate = 0;           // yyyymmdd of the last accepted picture
    int frameTime = 0;           // hhmmss
    int frameMillisecond = 0;    // its millisecond
    int pictureIndex = 0;        // into the tile's picture list (OpenGL: texture name)
    int textureWidth = 0, textureHeight = 0;  // OpenGL tile only
    QByteArray pixelBuffer;      // RGBA copy, for tiles that buffer; empty otherwise
    int width = 0, height = 0;   // of the last accepted picture
    int sourceWidth = 0, sourceHeight = 0;  // coded size of its stream
    bool newPicture = false;     // accepted and not yet consumed by the tick
    bool seenByTick = false;     // OpenGL tile only
    bool firstAfterBlank = false; // the waiting picture ended a blank: shown before any newer one
    // The newest real picture that came while the waiting one had to stay
    // (firstAfterBlank, seenByTick): it takes that one's place once the tick
    // has consumed it, in the painter tiles' format (tilepicture::kFormat).
    bool hasNext = false;
    QImage nextPicture;
    int nextDate = 0, nextTime = 0, nextMillisecond = 0;
    int nextWidth = 0, nextHeight = 0, nextSourceWidth = 0, nextSourceHeight = 0;
};

// An analysis event a tile reports with signalIDPEvent (copied by value).
struct IDP_AI_DATA
{
    int type = 0;                // 0 motion started, 1 motion ended
    int objectId = -1;
    int trackId = -1;
    std::string label;
    float probability = 0.0f;
    int boxX = -1, boxY = -1, boxW = -1, boxH = -1;
    int siteKey = 0;             // low 32 bits of the first channel's site key
    int siteNumber = 0;
    std::string siteName;        // top text 0
    std::string channelTitle;    // top text 1
    int channel = 0;             // channel number of index 0
    int extra1 = -1, extra2 = -1;
    void *data = nullptr;        // owned by the receiver when type is 2
    int extra3 = -1;
};
Q_DECLARE_METATYPE(IDP_AI_DATA)

// Live values for the information panel; the frame builds it on its stack.
struct LIVESTREAM_INFO
{
    int kind = 0;                // 3 plate, 4 thermal, 5 environment, 6 position
    std::string plate, plateType;
    float averageTemperature = 0, maximumTemperature = 0, minimumTemperature = 0;
    float environmentSensorId = 0;  // kind 5
    float temperature = 0, humidity = 0, tvoc = 0, co2 = 0, pm25 = 0, pm10 = 0;
    std::string latitude, longitude;
    int value = 0;
    int date = 0, time = 0;
};

struct EVENT_POPUP_INFO
{
    int value = 0;
    int relayNumber = 0;
    int date = 0;                // yyyymmdd
    int time = 0;                // hhmmss
    std::string eventType;
    bool keepPopup = false;
    std::string banner;
};

namespace PTZCMD {
// Every movement has an even start code; its stop code is one more.
enum CMD : int {
    PTZ_LEFT = 0,
    PTZ_RIGHT = 2,
    PTZ_UP = 4,
    PTZ_DOWN = 6,
    PTZ_LEFT_UP = 8,
    PTZ_RIGHT_UP = 10,
    PTZ_LEFT_DOWN = 12,
    PTZ_RIGHT_DOWN = 14,
    PTZ_ZOOM_IN = 16,
    PTZ_ZOOM_OUT = 18,
    PTZ_CMD_NONE = 37,
};
// Code of a pad direction (1 up, clockwise to 8 up-left, 9 zoom in, 10 zoom
// out); anything else is PTZ_CMD_NONE, whose stop code is 38.
CMD fromDirection(int direction, bool press);
} // namespace PTZCMD
Q_DECLARE_METATYPE(PTZCMD::CMD)

class IDPWidget
{
public:
    enum DISPLAY_TYPE { ND_WIDGET = 0, OPGL_WIDGET = 1, TN_WIDGET = 2 };

    virtual ~IDPWidget() = default;

    virtual void slotCaptureClicked() = 0;
    virtual void slotPrintClicked() = 0;
    virtual void slotCloseClicked() = 0;
    virtual void slotZoomClicked(bool checked) = 0;
    virtual void slotDropDownClicked() = 0;
    virtual void slotPTZClicked(bool checked) = 0;
    virtual void slotInfoClicked(bool checked) = 0;
    virtual void slotPanelClicked() = 0;
    virtual void slotRefresh() = 0;
    virtual void slotShowHideTimer() = 0;
    virtual void slotPlayCheckTimer() = 0;
    virtual void slotPtzSignal(int direction, int speed, bool press) = 0;
    virtual int getPtzPos(QRect rect, QPoint point, int &speed, int mode = 1) = 0;
    virtual void slotAnimationFinished() = 0;
    virtual void setOverlayIcon(int index) = 0;
    virtual void slotAnalysisClicked(bool checked) = 0;
    virtual void slotSelectionAreaClicked(bool checked, bool readOnly = false) = 0;
    virtual void setBackgroundColor(QColor color) = 0;
    virtual void setSelected(bool on) = 0;
    virtual bool isSelected() = 0;
    virtual void lockFrames() = 0;
    virtual void unlockFrames() = 0;
    virtual void setChannelInfo(const CHANNEL_DB_ITEM &row, int index) = 0;
    virtual bool getChannelInfo(CHANNEL_DB_ITEM &out, int index) = 0;
    virtual void setAspectRatio(float ratio) = 0;
    virtual float getAspectRatio() = 0;
    virtual void setZoomPan(float x, float y, float zoomX, float zoomY) = 0;
    virtual QRect zoomRect(QRect current, QWheelEvent *event) = 0;
    virtual bool isDigitalZoom() = 0;
    virtual QColor setBorderColor(QColor color) = 0;
    virtual void tick() = 0;
    virtual int pushVideo(PUSHVIDEO *video) = 0;
    virtual int pushImage(const uchar *rgba, int width, int height, int ignored, ISite *site, int channel,
                          int date, int time, int sourceWidth, int sourceHeight) = 0;
    virtual bool setSite(ISite *site, int channel, int index) = 0;
    virtual void addChannel(ISite *site, int channel) = 0;
    virtual int removeChannel(ISite *site, int channel) = 0;
    virtual void clearChannels() = 0;
    virtual int getBorderZone(QPoint point) = 0;
    virtual void hideDropHighlight() = 0;
    virtual void showDropHighlight() = 0;
    virtual void clearDropHighlight() = 0;
    virtual void borderDragMove(QMouseEvent *event) = 0;
    virtual void borderDragPress(QMouseEvent *event) = 0;
    virtual void borderDragRelease(QMouseEvent *event) = 0;
    virtual void setBottomItemVisible(int item, bool visible) = 0;
    virtual bool isBottomItemVisible(int item) = 0;
    virtual void setBottomText(int item, QString text) = 0;
    // A notice in the mode text, which the tile's own "No Data" or
    // "Waiting for frames.." does not write over for `ms` (a negative `ms`:
    // until it is ended); an empty text ends the one shown. It stands ahead
    // of the bar's other texts; `name`, the file's name within it, may be
    // shortened to fit.
    virtual void setNotice(const QString &text, int ms, const QString &name = QString()) = 0;
    virtual QString getBottomText(int item) = 0;
    virtual void setBarColor(QColor color) = 0;
    virtual void setBottomBarColor(QColor color) = 0;
    virtual void setTopItemVisible(int item, bool visible) = 0;
    virtual bool isTopItemVisible(int item) = 0;
    virtual void setTopText(int item, QString text) = 0;
    virtual QString getTopText(int item) = 0;
    virtual bool isTopButtonChecked(int button) = 0;
    virtual void setTopButtonChecked(int button, bool on) = 0;
    virtual bool isMaximized() = 0;
    virtual void animateMaximize(bool on, QRect target) = 0;
    virtual void maximizeNow(QRect target) = 0;
    virtual bool isPoppedUp() = 0;
    virtual void animatePopup(bool on, QRect target) = 0;
    virtual void stopAnimation() = 0;
    virtual void toggleTopButtonRow() = 0;
    virtual void setShownWithRefresh(bool on) = 0;
    virtual ISite *getSite(int index) = 0;
    virtual int getChannel(int index) = 0;
    virtual int getChannelCount() = 0;
    virtual int getContentWidth() = 0;
    virtual int getContentHeight() = 0;
    virtual bool getFrameDateTime(QDateTime &out, int index) = 0;
    virtual bool getFrameDateAndTime(int &date, int &time, int index) = 0;
    virtual int getLayoutMode() = 0;
    virtual bool isPtzMode() = 0;
    virtual bool isAutoStreamSelect() = 0;
    virtual void setAutoStreamSelect(bool on) = 0;
    virtual bool isLargerThanMinimum(bool onlyIfVisible) = 0;
    virtual void setResizeBlocked(bool on) = 0;
    virtual bool isEndOfData() = 0;
    virtual void setPopupHomeRect(QRect rect) = 0;
    virtual void setNormalRect(QRect rect) = 0;
    virtual QRect getMaximizedRect() = 0;
    virtual void setFontSizeClass(int sizeClass) = 0;
    virtual void setSuspended(bool on) = 0;
    virtual void setNoVideo(bool on) = 0;
    virtual void convertAllPending() = 0;
    virtual void convertPending(int channel) = 0;
    virtual void buildLayout() = 0;
    virtual void createPlaybackBar(QBoxLayout *layout) = 0;
    virtual void createBottomMenu(QBoxLayout *layout) = 0;
    virtual void createPtzPanel(QBoxLayout *layout) = 0;
    virtual void createInfoPanel(QBoxLayout *layout) = 0;
    virtual void setPlayback(bool on) = 0;
    virtual bool isPlayback() = 0;
    virtual void setPlayButtonState(bool playing) = 0;
    virtual int getFps() = 0;
    virtual bool isDisplayed() = 0;
    virtual bool isSuspended() = 0;
    virtual void setEndOfData(bool on) = 0;
    virtual bool getEndOfData() = 0;
    virtual void showEventPopup(EVENT_POPUP_INFO info) = 0;
    virtual bool getEventPopup(EVENT_POPUP_INFO &out) = 0;
    virtual void setEventState(bool on) = 0;
    virtual void showLiveStreamInfo(LIVESTREAM_INFO *info) = 0;
    virtual DragRectWidget *getDragRectWidget() = 0;
    virtual void closeAndDelete() = 0;
    virtual void setTileGeometry(QRect rect) = 0;
    virtual QRect getTileGeometry() = 0;
    virtual void requestShow() = 0;
    virtual void requestHide() = 0;

    // Shared by every tile class.
    DISPLAY_TYPE displayType = ND_WIDGET;  // set by the factory
    int minimumTileWidth = 640;              // a tile must exceed these to count
    int minimumTileHeight = 480;             // as larger than the minimum
    bool areaEditorShown = false;          // nothing sets it
    bool selectionGridShown = false;       // while the selection grid shows
};

// Makes a tile of `type` with the display frame as its widget parent; the
// main window receives the playback-bar, print and capture signals. False
// (and *out untouched) for an unknown type.
bool createDPWidget(IDPWidget **out, QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type,
                    int layoutMode, int channelCount);
// Deletes the tile (when not null) and clears the pointer; always true.
bool destroyDPWidget(IDPWidget **widget);
