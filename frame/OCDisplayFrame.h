#pragma once
// One page of the main window: a grid of video tiles, the recorded-file
// sites that feed them and the grid model that places them. The page answers
// the model's questions about its tiles (IGridHost, ILayoutHost); a tile is a
// QWidget behind the tile contract.
//
// GUI thread only, except the callback* members, which the sites call on
// their own threads; those touch atomics and post copies to the GUI thread.

#include "IDPWidget.h"
#include "IGridHost.h"
#include "ILayoutHost.h"
#include "PageSound.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRecursiveMutex>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class OCDisplayLayout;
class QAnimationGroup;
class QParallelAnimationGroup;
struct AUDIODATA;

class OCDisplayFrame : public QWidget, public IGridHost, public ILayoutHost
{
    Q_OBJECT

public:
    explicit OCDisplayFrame(QWidget *parent = nullptr);
    ~OCDisplayFrame() override;

    void setMainWindow(QWidget *window) { mainWindow = window; }
    void setTotalChannelCount(int count) { totalChannelCount = count; }
    OCDisplayLayout *layoutModel() const { return displayLayout; }
    QList<IDPWidget *> widgets() const;
    // The current tile, else the first selected one; without a selection
    // the first tile of the page.
    IDPWidget *currentWidget() const;
    int widgetCount() const { return widgetList.size(); }

    // Opening recordings into tiles.
    void openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime, int channel,
                         QString password, QString indexPath);
    void openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime, int count,
                         QString password, QString indexPath);

    // Closing.
    void closeAllWidgets();
    void closeSelectedWidgets();
    void closeWidget(IDPWidget *widget, bool relayout);

    // Look-ups; kind 1 device playback, 2 file, other live (findSite: 3 any).
    ISite *findSite(quint64 siteKey, int kind);
    IDPWidget *findWidgetShowing(ISite *site, int channel, int kind);
    QList<IDPWidget *> widgetsShowing(ISite *site, int channel, int kind);
    bool isShownByOtherWidget(IDPWidget *widget, ISite *site, int channel, int kind);

    // Thin layers over the grid model.
    void relayoutWidgets(QAnimationGroup *group, int easingType);
    // The area the tiles may use: the page less the bars the window shows.
    virtual void computeDisplayArea(bool, QSize size);
    void autoArrangeWidgets();
    void relocateWidgets();
    void setLayoutFullMode(bool on);

    void selectWidget(IDPWidget *widget);

    // Queries of the first selected tile; false (kind 0) without a selection
    // or a site. Outputs are written only on success.
    bool getSelectedChannel(int &channel);
    bool getSelectedSiteId(qulonglong &id);
    int getSelectedSiteKind();              // 1 device playback, 2 file, 0 other
    bool getSelectedFilePath(QString &path);
    bool isSelectedSitePaused();
    bool getFirstRecordTime(QDateTime &out);
    bool getLastRecordTime(QDateTime &out);

    // Commands. The four single ones act on the first selected tile; the
    // speed and the seeks on every selected tile.
    void stepBackwardSelected();
    void stepForwardSelected();
    void pauseSelected();
    void resumeSelected();
    void setSelectedPlaySpeed(int speedIndex, bool skipPlay);
    bool gotoFirstRecord(QDateTime &out);
    bool gotoLastRecord(QDateTime &out);
    // Seeks the selected playback tiles' sites (only that site when given).
    void gotoTime(QDateTime time, ISite *only = nullptr);

    // Times of the current tile.
    bool getCurrentFrameTime(QDateTime &out);
    bool getCurrentPlayTime(QDateTime &out);
    bool getCurrentSeekTime(QDateTime &out);
    bool getCurrentChannelTime(QDateTime &out);

    // Show-text switches: read from the first selected tile, set on every
    // selected tile.
    bool isSelectedBottomItemVisible(int item);
    bool isSelectedTopButtonChecked(int button);
    bool isSelectedTopItemVisible(int item);
    void setSelectedBottomItemVisible(int item, bool on);
    void setSelectedTopItemVisible(int item, bool on);
    void setSelectedTopButtonChecked(int button, bool on);

    // Streams and display sizes of the tiles one page before (direction 1)
    // or after the page starting at list index `index`.
    void preparePageStreams(int direction, int index);

    // Bar colour of a tile playing at a speed index.
    static QColor speedColor(int speedIndex);

    // Sound: the current tile's site and channel play while the switch is on.
    void setAudioOn(bool on);
    bool isAudioOn() const { return audioOn; }
    void setVolume(qreal value);
    // Tests hear the page here instead of the sound device; call before
    // opening anything.
    void setSoundSink(PageSound::Sink sink);

    // Site callbacks (site threads).
    void callbackError(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind, quint64 owner);
    void callbackAudio(AUDIODATA *audio);
    void callbackVideo(PUSHVIDEO *video, bool isCapture);

    // Pages and the tiles of hidden pages. Suspends (or resumes) every tile
    // but `spare`; resuming with a maximised tile resumes that tile alone.
    void suspendOtherWidgets(bool suspend, IDPWidget *spare);
    // Puts popped-up tiles back in their cells.
    void restorePopupWidgets();
    // The mode text of a tile showing `site`: "LIVE", "PLAY", or "PAUSE"
    // while the site stands still (paused or stepping).
    static QString modeText(ISite *site);
    // Writes the mode text of every tile showing `site`.
    void refreshModeText(ISite *site);

    // Makes the file site of a recording; tests put a fake site here.
    std::function<bool(ISite **)> makeFileSite;

    // Pictures handed over since the last render tick.
    int pendingFrameCount() const { return pendingFrames.load(); }

    // IGridHost
    QSize frameSize() const override { return size(); }
    QWidget *overlayParent() const override { return const_cast<OCDisplayFrame *>(this); }
    void repaintFrame() override { update(); }
    QObject *tileObject(IDPWidget *tile) const override;
    QRect tileGeometry(IDPWidget *tile) const override;
    void setTileGeometry(IDPWidget *tile, const QRect &rect) override;
    void setNormalRect(IDPWidget *tile, const QRect &rect) override { tile->setNormalRect(rect); }
    void setPopupHomeRect(IDPWidget *tile, const QRect &rect) override { tile->setPopupHomeRect(rect); }
    void requestShow(IDPWidget *tile) override { tile->requestShow(); }
    void requestHide(IDPWidget *tile) override { tile->requestHide(); }
    bool isPoppedUp(IDPWidget *tile) const override { return tile->isPoppedUp(); }
    bool isMaximized(IDPWidget *tile) const override { return tile->isMaximized(); }
    void showDropHighlight(IDPWidget *tile) override { tile->showDropHighlight(); }
    void clearDropHighlight(IDPWidget *tile) override { tile->clearDropHighlight(); }
    ISite *firstSite(IDPWidget *tile) const override { return tile->getSite(0); }
    int firstChannel(IDPWidget *tile) const override { return tile->getSite(0) ? tile->getChannel(0) : -1; }
    bool firstSiteKey(IDPWidget *tile, quint64 &key) const override;
    bool isPlayback(IDPWidget *tile) const override { return tile->isPlayback(); }
    void setBottomText(IDPWidget *tile, int item, const QString &text) override { tile->setBottomText(item, text); }

    // ILayoutHost
    void describeTile(IDPWidget *tile, FAVORITE_DB_SCENE_ITEM &scene) const override;
    void stopAnimation(IDPWidget *tile) override { tile->stopAnimation(); }
    int channelEntries(IDPWidget *tile) const override;
    bool isAutoStreamSelect(IDPWidget *tile) const override { return tile->isAutoStreamSelect(); }
    bool isLargerThanMinimum(IDPWidget *tile) const override { return tile->isLargerThanMinimum(true); }
    int channelStream(IDPWidget *tile, int entry) const override;
    void setChannelStream(IDPWidget *tile, int entry, int stream) override;
    void setChannelHidden(IDPWidget *tile, int entry, bool hidden) override;
    void setChannelDisplaySize(IDPWidget *tile, int entry, const QSize &size) override;

signals:
    void signalCloseDisplay(OCDisplayFrame *_sender);
    void signalDisplayFrameToMain(OCDisplayFrame *, int, qulonglong);
    void signalLoadingDialogOpen();
    void signalLoadingDialogClose();
    void signalLoadingSetRange(int, int);
    void signalLoadingSetValue(int);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    void signalMaskingSendPath(QString _filename);

public slots:
    bool getPlaySpeed(int &speed);
    void setPlaySpeedColor(IDPWidget *tile, int speedIndex);
    void setPlaySpeedColor(IDPWidget *tile) { setPlaySpeedColor(tile, 8); }

    // The tiles' signals, connected by signature.
    void slotDPWidgetResized(QPoint pt, IDPWidget *widget);
    void slotDPWidgetShowHide(bool isShow, IDPWidget *widget);
    void slotDoubleClickOnView(IDPWidget *widget);
    void slotWidgetMousePress(IDPWidget *widget, bool multi, bool right);
    void slotWidgetMouseRelease(IDPWidget *widget, bool multi);
    void slotWidgetEnterEvent(IDPWidget *widget, QEvent *event);
    void slotWidgetLeaveEvent(IDPWidget *widget, QEvent *event);
    void slotWidgetEndOfData(IDPWidget *widget, bool isEOF);
    void slotChannelFuncClicked(IDPWidget *widget, int funcIndex, bool onOff);
    void slotDPWidgetEvent(IDP_AI_DATA data);
    void slotChangeChannelGrid(IDPWidget *widget, QString gridArray);
    void slotCloseClicked(IDPWidget *widget);

    void slotReceiveVideo(PUSHVIDEO *_video);
    void slotReceiveCapture(PUSHVIDEO *_video);
    // The render tick: every tile paints what arrived since the last one.
    void rotateOneStep();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    IDPWidget *createTile();
    QWidget *asWidget(IDPWidget *tile) const { return dynamic_cast<QWidget *>(tile); }
    void growForDrop(QPoint dropPoint, int n);
    bool takeCell(int &row, int &col, const QList<QPoint> &taken);
    void fillFileSiteInfo(SITEINFO &info, quint64 key, const QString &path, const QDateTime &gotoTime,
                          quint64 mask, int cameraCount, const QString &password, const QString &indexPath);
    IDPWidget *findFileTile(const QString &path);
    ISite *makeSiteFor(int tiles, bool messageFirst);
    void startFileSite(ISite *site, const SITEINFO &info, IDPWidget *firstTile);
    bool seekIfShown(const QString &path, const QDateTime &gotoTime);
    IDPWidget *addFileTile(ISite *site, int channel);
    quint64 freeSiteKey(quint64 wanted);
    void releaseSite(ISite *site);
    void postPicture(PUSHVIDEO *video, bool isCapture);
    void publishSound();
    IDPWidget *firstSelected() const { return selectedWidgets.isEmpty() ? nullptr : selectedWidgets.first(); }
    ISite *firstSelectedSite() const;
    const SITEINFO *firstSelectedInfo() const;
    bool gotoRecordEdge(QDateTime &out, bool last);
    bool readRecordEdge(QDateTime &out, bool last);
    void commandFirstSelected(void (ISite::*command)());
    void fillCurrentTile();
    QString captureFileName(const QString &folder, int date, int time, int channel) const;

    QList<IDPWidget *> widgetList;
    QList<IDPWidget *> selectedWidgets;
    QList<ISite *> liveSites;          // sites this page made and has not destroyed
    OCDisplayLayout *displayLayout = nullptr;
    mutable QRecursiveMutex widgetMutex;
    IDPWidget *hoverWidget = nullptr;
    IDPWidget *currentTile = nullptr;
    IDPWidget *maximizedWidget = nullptr;
    QTimer renderTimer;
    QParallelAnimationGroup *animationGroup = nullptr;
    QParallelAnimationGroup *relayoutAnimationGroup = nullptr;
    bool audioOn = false;
    qreal volume = 1.0;
    std::unique_ptr<PageSound> sound;
    QWidget *mainWindow = nullptr;
    int channelLimit = 144;
    int totalChannelCount = 0;
    std::atomic<int> pendingFrames{0};
    std::atomic<int> tileCount{0};
    int displayMode = 0;
    bool closing = false;
};
