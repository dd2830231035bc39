#pragma once
// One page of the main window: a grid of video tiles, the recorded-file
// sites that feed them and the grid model that places them. The page answers
// the model's questions about its tiles (IGridHost, ILayoutHost); a tile is a
// QWidget behind the tile contract.
//
// GUI thread only, except the callback* members, which the sites call on
// their own threads; those touch atomics and post copies to the GUI thread.

#include "CDBAiLogManager.h"
#include "CDBLogManager.h"
#include "CDBMetaLogManager.h"
#include "IDPWidget.h"
#include "IGridHost.h"
#include "ILayoutHost.h"
#include "LayoutHistory.h"
#include "PageMessage.h"
#include "PageSound.h"
#include "PictureBuffers.h"
#include "RingQueue.h"
#include "SiteInfo.h"
#include "SkippedData.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QRecursiveMutex>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <tuple>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CDBManager;
class EVENTDATA;
struct CHANNEL_ERROR;
struct RECDATEINFO;
struct RECORDTABLEINFO;
struct SNAPSHOT;
struct SITE_DB_ITEM;
class OCDisplayLayout;
class QAbstractAnimation;
class QAnimationGroup;
class QParallelAnimationGroup;
class QShortcut;
class EVENTDATA;
struct TIMETABLEDATA;
struct AUDIODATA;

class OCDisplayFrame : public QWidget, public IGridHost, public ILayoutHost
{
    Q_OBJECT

public:
    explicit OCDisplayFrame(QWidget *parent = nullptr);
    ~OCDisplayFrame() override;

    void setMainWindow(QWidget *window);
    void setTotalChannelCount(int count) { totalChannelCount = count; }
    OCDisplayLayout *layoutModel() const { return displayLayout; }
    // The slides of the last drop.
    QAbstractAnimation *dropAnimation() const;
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
    // A recording's channels get their tiles a few per turn of the event
    // loop (the first few at once), so that the window keeps painting while
    // many open; its site opens once every tile is there. True until then.
    bool isOpening() const { return pendingOpen != nullptr; }
    static constexpr int kTilesPerTurn = 4;

    // Closing.
    void closeAllWidgets();
    void closeSelectedWidgets();
    void closeWidget(IDPWidget *widget, bool relayout);
    // Closed tiles leave the page at once (hidden, out of every list) and
    // are deleted a few per turn of the event loop; sites close on their own
    // threads. True until the last of either is gone.
    bool isClosing();

    // Look-ups; kind 1 device playback, 2 file, other live (findSite: 3 any).
    ISite *findSite(quint64 siteKey, int kind);
    IDPWidget *findWidgetShowing(ISite *site, int channel, int kind);
    QList<IDPWidget *> widgetsShowing(ISite *site, int channel, int kind);
    bool isShownByOtherWidget(IDPWidget *widget, ISite *site, int channel, int kind);

    // Thin layers over the grid model.
    // Lays the grid out again in the page's area without its empty rows and
    // columns; the tiles slide in `group` (the page's own when null).
    void relayoutWidgets(QAnimationGroup *group, int easingType);
    // Stops the frame's slides but `keep`: a tile still moving into its old
    // cell would end there, over a new layout.
    void stopRunningSlides(QAnimationGroup *keep = nullptr);
    // Brings every sliding tile to the end of its slide at once: what is
    // rendered now (a print) shows the tiles in their cells.
    void finishSlides();
    // True while a tile slides in one of the page's own slides.
    bool isSliding() const;
    void applyTemplate(IDPWidget *first, int cells, const QList<IDPWidget *> &tiles);
    // The area the tiles may use: the page less the bars the window shows.
    virtual void computeDisplayArea(bool, QSize size);
    // A near-square grid for every tile in creation order; with a group the
    // tiles grow out of their cells once the caller starts it.
    void autoArrangeWidgets(QAnimationGroup *group = nullptr);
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
    // The damaged stretches the site tells of the channel from now on (any
    // thread tells them): an export's message names what its file left out
    // or stood a picture in for.
    void watchExportStretches(ISite *site, int channel);
    // Those told since the watch began, stretches that share time as one;
    // the watch ends.
    std::vector<SkippedData> takeExportStretches(ISite *site, int channel);
    // The recordings of the site's channel left out at its open because
    // their time tables could not be used (file names): an export's message
    // names the time its file does not hold. GUI thread only.
    QStringList recordingsLeftOut(ISite *site, int channel) const;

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
    // Percent, 0 to 100; 0 switches the sound off on every site.
    void setVolume(int percent);
    // Tests hear the page here instead of the sound device; call before
    // opening anything.
    void setSoundSink(PageSound::Sink sink);

    // Site callbacks (site threads).
    void callbackError(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind, quint64 owner);
    void callbackAudio(AUDIODATA *audio);
    void callbackVideo(PUSHVIDEO *video, bool isCapture);
    // An export of the channel ended on its own: the tiles that show it are
    // named to the window (signalExportFailed) on the GUI thread.
    void callbackExportFailed(ISite *site, int channel);

    // The mode text of a tile showing `site`: "LIVE", "PLAY", or "PAUSE"
    // while the site stands still (paused or stepping), in the chosen language.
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
    bool isLargerThanMinimum(IDPWidget *tile) const override { return tile->isLargerThanMinimum(false); }
    int channelStream(IDPWidget *tile, int entry) const override;
    void setChannelStream(IDPWidget *tile, int entry, int stream) override;
    void setChannelHidden(IDPWidget *tile, int entry, bool hidden) override;
    void setChannelDisplaySize(IDPWidget *tile, int entry, const QSize &size) override;

signals:
    void signalCloseDisplay(OCDisplayFrame *_sender);
    void signalDisplayFrameToMain(OCDisplayFrame *, int, qulonglong);
    void signalLoadingDialogOpen();
    void signalLoadingDialogClose();
    // A recording's tiles are all placed and its site opened.
    void signalOpenFinished(OCDisplayFrame *_sender);
    // The current tile was handed a picture of another second than before
    // (getCurrentFrameTime tells which): the main window's clock follows it
    // at once, not a tick later.
    void signalCurrentPictureTime(OCDisplayFrame *_sender);
    void signalLoadingSetRange(int, int);
    void signalLoadingSetValue(int);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    // Right after signalAutoCloseMessage: how to write that message (shown
    // as `text`) again in another language.
    void signalMessageRaised(QString text, PageMessage message);
    void signalMaskingSendPath(QString _filename);
    // An export started from the tile ended on its own (a write failed); the
    // site says why (ISite::takeExportFailure).
    void signalExportFailed(IDPWidget *_widget);
    // A channel's recording at path was cut short, removed or replaced
    // while it played; the timeline draws that recording to its new end
    // (_removed: it is gone, also when another recording took its name).
    void signalRecordingChanged(QString _path, int _channel, bool _removed);
    // Questions to the main window, answered by its slots of the same names
    // (connected directly by setMainWindow); false or empty while nothing answers.
    bool signalPTZBarVisible();
    bool signalLeftBarVisible();
    bool signalRightBarVisible();
    bool signalBottomBarVisible();
    bool signalCalendarVisible();
    QRect signalLeftBarGeometry();
    QRect signalRightBarGeometry();
    QRect signalBottomBarGeometry();
    // A kb_marlo capture for the upload dialog instead of a file.
    void signalImageUploadOpen(QImage _captureImage, QString _title, qulonglong _key, int _channel,
                               QString _dateTime);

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
public:
    // The next full-size capture of the site's channel goes to `take`
    // (a print) instead of a file; dropCaptureClaim gives up waiting.
    using CaptureTaker = std::function<void(const QImage &picture, const PUSHVIDEO &record)>;
    void claimCapture(ISite *site, int channel, CaptureTaker take);
    void dropCaptureClaim(ISite *site, int channel);
private:
    std::vector<std::tuple<ISite *, int, CaptureTaker>> captureClaims;
public slots:
    // The render tick: every tile paints what arrived since the last one.
    void rotateOneStep();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The window's activation focuses this page in the main window.
    void changeEvent(QEvent *event) override;

private:
    IDPWidget *createTile();
    // Cell rectangles from the present grid, tiles moved at once; keeps the
    // empty rows and columns a placement is about to fill.
    void relayoutGridNow();
    QWidget *asWidget(IDPWidget *tile) const { return dynamic_cast<QWidget *>(tile); }
    void growForDrop(QPoint dropPoint, int n);
    bool takeCell(int &row, int &col, const QList<QPoint> &taken);
    void fillFileSiteInfo(SITEINFO &info, quint64 key, const QString &path, const QDateTime &gotoTime,
                          quint64 mask, int cameraCount, const QString &password, const QString &indexPath);
    IDPWidget *findFileTile(const QString &path);
    ISite *makeSiteFor(int tiles, bool messageFirst);
    void startFileSite(ISite *site, const SITEINFO &info, IDPWidget *firstTile);
    // A recording shown already seeks there instead of opening again; one
    // whose site refused its password is closed, to be opened again.
    bool seekIfShown(const QString &path, const QDateTime &gotoTime);
    IDPWidget *addFileTile(ISite *site, int channel);
    struct PendingOpen {
        ISite *site = nullptr;
        qulonglong siteId = 0;
        QString path, password, indexPath;
        QDateTime gotoTime;
        int count = 0;
        QList<int> channels;
        QList<QPoint> cells;  // taken for the channels up front
        QList<IDPWidget *> tiles;
        quint64 mask = 0;
        int next = 0;
    };
    std::unique_ptr<PendingOpen> pendingOpen;
    quint64 openSerial = 0;  // a turn queued for an open since dropped does nothing
    // Places up to `most` more tiles of the pending open; opens its site
    // after the last, else asks for another turn.
    void placeOpenSlice(int most);
    // Another open or a close does not wait for the turns: what is left goes
    // at once, or is dropped.
    void finishPendingOpen();
    void dropPendingOpen();
    quint64 freeSiteKey(quint64 wanted);
    void releaseSite(ISite *site);
    // The tiles of the site's channels in the mask tell the stretch in their
    // status text, unless they told it already.
    void tellSkippedData(quint64 siteKey, quint64 channelMask, const SkippedData &stretch);
    // The tiles of the site's channels in the mask tell what became of the
    // recording at path (a source status: cut short, removed, cannot be
    // read, left out for another file that plays its time); readable again
    // takes a "cannot be read" notice back.
    // kept: for a file left out, the file that plays its time.
    void tellFileTrouble(quint64 siteKey, quint64 channelMask, int code, const QString &path,
                         const QString &kept = QString());
    // The site's open is over: the tiles of its channels that have
    // recordings but no picture yet say "No Data" (nothing at the page's
    // time) instead of "No Channel" (not answered for); a picture brings
    // the mode text.
    void tellOpenChannels(quint64 siteKey);
    static bool withoutRecordings(ISite *site, int channel);
    // Sites stopping and closing off the GUI thread (closing joins their
    // threads); the page waits for them before it goes.
    std::vector<std::future<void>> siteClosers;
    bool closingAll = false;
    // Waits up to waitMs for the closers, then forgets those done.
    static constexpr int kInlineCloseMs = 100;
    void settleSiteClosers(int waitMs = kInlineCloseMs);
    QList<IDPWidget *> retiredTiles;
    bool retiredDeletionQueued = false;
    void retireTile(IDPWidget *tile);
    void deleteRetiredTiles(int most);
    void awaitSiteClosers();
    struct HeldPicture;
    std::shared_ptr<HeldPicture> copyPicture(const PUSHVIDEO *video, bool isCapture, quint64 seekSerial) const;
    void postCopy(std::shared_ptr<HeldPicture> copy, bool isCapture);
    // A copy done with goes back to the spares (any thread), while the page
    // keeps them.
    void recycleCopy(std::shared_ptr<HeldPicture> &&copy) const;
    // Copies on their way to the GUI thread, oldest first; each posted call
    // takes the oldest. Handed over under a lock of our own, not only through
    // Qt's event queue, so that the hand-over is plain to a race checker; the
    // call is posted by name, so that Qt alone makes and reads its event.
    Q_INVOKABLE void showPostedPicture();
    // slotReceiveVideo's work on a picture the page holds a copy of.
    void showVideo(PUSHVIDEO *video, quint64 order = ~quint64(0));
    struct PostedPicture {
        std::shared_ptr<HeldPicture> copy;
        bool isCapture = false;
    };
    std::mutex postedLock;
    RingQueue<PostedPicture> postedPictures;
    quint64 postedFront = 0;  // number of the copy at the front; each queued copy has the next
    // Ordinary pictures queued per site and channel (under postedLock): one
    // with a newer one queued behind it is not stored in any tile. While a
    // burst outruns the GUI thread (64 channels opening, say), a newer
    // picture takes the place of the newest one queued after the first of
    // its place, so a channel has at most two calls queued, not one per
    // picture. Entries stay (no allocation under the lock at every picture)
    // until their site goes.
    struct QueuedPictures {
        int count = 0;
        int ofNewestPlace = 0;  // those of the newest one's seek serial
        quint64 newest = 0;     // the newest one's number
    };
    std::map<std::pair<const ISite *, int>, QueuedPictures> queuedPictures;
    // The copies' buffers, back from the GUI thread once shown or passed
    // over; emptied when the page's last site goes.
    mutable PictureBuffers pictureBuffers;
    // Copies done with, for the decode threads to reuse (and free past a
    // bound): a copy is made on its decode thread's heap, and a free from
    // the GUI thread waits for that heap's lock, which a decode thread holds
    // at every allocation. Emptied with the buffers.
    mutable std::mutex spareCopiesLock;
    mutable std::vector<std::shared_ptr<HeldPicture>> spareCopies;
    static constexpr size_t kMostSpareCopies = 1024;
    static constexpr size_t kSpareCopiesDroppedPerCopy = 8;
    // Off once the page's last site went (the spares with it): a decode
    // thread still finishing then keeps none.
    std::atomic<bool> keepingSpares{false};
    void addLiveSite(ISite *site);
    bool awaitsFirstPicture(const ISite *site, int channel) const;
    // Seeks of the page's sites (OCDisplayFrameSeek.cpp): a picture a site
    // handed on before its last seek began is of the old place and is not
    // shown. Still queued when the seek blanks the tile, it would take the
    // blank's place and hold back the new place's picture.
    // isDst: the flag the site is given; by default the time's own.
    void seekSite(ISite *site, const QDateTime &when, int isDst = -1);
    // Every playback tile of the site shows its blank picture until the
    // pictures of the place sought come (widgetMutex held).
    void blankTilesOf(ISite *site);
    // Before a speed change to speedIndex: the pictures of the site on their
    // way to its tiles are not shown once it repositions.
    void leavePicturesOnTheirWay(ISite *site, int speedIndex);
    quint64 seekSerialOf(const ISite *site) const;
    // The seek serial a picture the site hands on now is of; false for one
    // the site tells is of a place it left before the page's last seek of
    // it: the serial goes up as the seek is issued, and the site may still
    // hand on the old place's pictures until it has left it.
    bool serialOfPicture(const PUSHVIDEO *video, quint64 &serial);
    mutable std::mutex seekSerialLock;
    std::map<const ISite *, quint64> seekSerials;
    // Per live site (under seekSerialLock), of the places its pictures tell
    // (PUSHVIDEO::place): the highest seen, and the highest seen when the
    // page last sought it; a picture at or below that is of an old place.
    struct SitePlaces
    {
        quint64 seen = 0;
        quint64 left = 0;
    };
    std::map<const ISite *, SitePlaces> sitePlaces;
    void publishSound();
    void switchSitesAudio(bool on);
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
    // Keys of file sites that refused their password; GUI thread only.
    QList<quint64> refusedSiteKeys;
    // The damaged stretches each file site's tiles have told, per channel:
    // each is told once however often play passes it, until a seek. GUI
    // thread only.
    std::map<ISite *, std::vector<std::pair<int, SkippedData>>> toldSkips;
    // By site key and channel, while the channel exports; any thread.
    std::mutex exportStretchLock;
    std::map<std::pair<quint64, int>, std::vector<SkippedData>> exportStretches;
    // By site key and channel: see recordingsLeftOut. GUI thread only.
    std::map<std::pair<quint64, int>, QStringList> leftOutRecordings;
    void noteRecordingsLeftOut(quint64 siteKey, const QString &detail);
    // A tile's status text that stands over its mode text ("PLAY") for a
    // while, so that the next picture does not wipe it at once. GUI thread only.
    // A notice keeps what it says, not only the words: a language switch
    // while it lasts says it again in the new language.
    struct TileNotice {
        std::function<QString()> say;
        QString text;
        QString name;        // the file's name in it, which may be shortened
        qint64 untilMs = 0;  // of now(); -1 until it is ended
        // Pictures copied up to it: those were read before it and end nothing.
        quint64 afterPicture = 0;
        // A notice that stands (untilMs -1) ends with the channel's next
        // picture once its cause is behind it: at once for "cannot be read"
        // (the reads go on) and a file passed by; for a file that changed
        // while open, once the channel has left that file (path).
        bool endsWithPicture = true;
        QString path;
        bool lasts(qint64 nowMs) const { return untilMs < 0 || nowMs < untilMs; }
        int leftMs(qint64 nowMs) const { return untilMs < 0 ? -1 : int(qMax<qint64>(1, untilMs - nowMs)); }
    };
    std::map<IDPWidget *, TileNotice> tileNotices;
    // The files each file site's readers have left (closed), by path: a
    // notice of a change to one of them stands until a picture after it.
    std::map<ISite *, QSet<QString>> leftFiles;
    void noteFileLeft(quint64 siteKey, const QString &path);
    // The tile's notice while it lasts, else text. Called for a picture the
    // tile shows, with the picture's place in copying order.
    QString noticeOr(IDPWidget *tile, const QString &text, quint64 pictureOrder);
    OCDisplayLayout *displayLayout = nullptr;
    mutable QRecursiveMutex widgetMutex;
    IDPWidget *hoverWidget = nullptr;
    IDPWidget *currentTile = nullptr;
    // Emits signalCurrentPictureTime when the current tile's picture is of
    // another second than the one last reported.
    void reportCurrentPicture();
    // The second of the current tile's last picture reported by
    // signalCurrentPictureTime.
    const IDPWidget *reportedTile = nullptr;
    int reportedDate = 0;
    int reportedTime = -1;
    IDPWidget *maximizedWidget = nullptr;
    QTimer renderTimer;
    QParallelAnimationGroup *animationGroup = nullptr;
    QParallelAnimationGroup *relayoutAnimationGroup = nullptr;
    bool audioOn = false;
    qreal volume = 1.0;
    std::unique_ptr<PageSound> sound;
    QWidget *mainWindow = nullptr;
    int channelLimit = 144;
    int picturesPerTile = 10;  // pictures a tile may be handed per render tick; 2 in kb_marlo
    int totalChannelCount = 0;
    std::atomic<int> pendingFrames{0};
    // Counts the copies made: a copy's number tells what came before it.
    mutable std::atomic<quint64> picturesCopied{0};
    // The newest picture of each site and channel that the throttle turned
    // away, shown at the next tick: a tile never stays on an older picture
    // than its site handed on (paused after a busy moment, say).
    std::mutex heldLock;
    std::map<std::pair<const ISite *, int>, std::shared_ptr<HeldPicture>> heldPictures;
    // Per site and channel, the place (seek serial + 1) whose first picture
    // has come (under heldLock).
    std::map<std::pair<const ISite *, int>, quint64> placeOfFirstPicture;
    // True for the first ordinary picture of its site and channel since the
    // site opened or the page sought it (decode threads).
    bool isFirstAtPlace(const PUSHVIDEO *video, quint64 seekSerial);
    std::atomic<int> tileCount{0};
    // Counts the page's tiles again after widgetList changed (widgetMutex held).
    void countTiles();
    int displayMode = 0;
    std::atomic<bool> closing{false};  // the status callback reads it on site threads

    // ---- Layout undo, screen modes and page turns ----
public:
    // The present layout: grid counts and one scene record per tile at home.
    void captureLayout(FAVORITE_DB_ITEM &out) const;
    // Before every change that rearranges the tiles; keeps the newest ten.
    void pushLayoutSnapshot();
    // Restores the newest snapshot and drops it; tiles opened since get free cells.
    void rollBackLayout();
    int layoutSnapshotCount() const { return layoutHistory.size(); }
    // Shows `cells` tiles (1, 4, 9 or 16) from the first selected one on.
    void setScreenMode(int cells);
    // Direction 1 the previous group of tiles, 2 the next; prepareNext also
    // readies the streams of the group after that.
    void turnPage(int direction, bool prepareNext);

public slots:
    // End of a grid animation; nothing to do.
    void slotAnimationFinsed();

private:
    LayoutHistory layoutHistory;

    // ---- Input: selection, mouse, keyboard, wheel zoom and pan ----
public:
    // Clears the selection and puts popped-up tiles back.
    void deselectAllWidgets();
    void restorePopupWidgets();
    // Suspends (or resumes) every tile but `spare`; device sites also close
    // (reopen) the channels of the hidden playback tiles.
    void suspendOtherWidgets(bool suspend, IDPWidget *spare);
    IDPWidget *maximizedTile() const { return maximizedWidget; }
    IDPWidget *longPressedTile() const { return longPressWidget; }
    bool isShowFps() const { return showFps; }
    void setShowFps(bool on) { showFps = on; }
    bool isGridPanning() const { return gridPanning; }
    bool isGridZoomedFar() const { return gridZoomedFar; }
    bool isSettling() const { return settling.load(); }
    bool isLargeScreen() const { return largeScreen; }

    // Tile shape: -1 the picture's own, 0.75 for 4:3, 0.5625 for 16:9; for
    // every tile (and the grid laid out again) or only the selected ones.
    void setAspectRatio(double ratio, bool all);
    double getAspectRatio() const { return aspectRatio; }
    // Adds the visible side bars' widths and the bottom bar's height.
    void addSideBarSizes(int &width, int &height);
    // The first selected tile's site; false without one.
    bool getSelectedTimeTable(int, TIMETABLEDATA *out);
    bool requestMonthCalendar(int yyyymmdd);
    // Switches one other tile of the first selected tile's device between
    // live view and playback; recorded files take no part.
    void syncToSelected();
    // The switches themselves (device sites only; permission checked);
    // true when channels moved.
    bool startInstantPlayback(IDPWidget *tile, QDateTime time);
    bool returnToLive(IDPWidget *tile);
    // Device events: alarm and status codes into the texts of the tiles of
    // the event's site and channel, alarm rings and captions.
    virtual void showDeviceEvent(EVENTDATA *event);

    // The text a drag of the pressed tile carries: "ROW:r:COL:c", followed by
    // ":SITE:key:CHANNEL:n" when the tile shows a site.
    QString dragText() const;

    // Milliseconds since the epoch, for the wheel's rate limit; tests set it.
    std::function<qint64()> clock;
    // The message boxes the page asks; tests answer them.
    std::function<int(const QString &title, const QString &text, int kind)> messageBox;
    // Available geometry of the main window's screen; tests set it.
    std::function<QRect()> screenOfWindow;

signals:
    void signalSetDisplayFocused(OCDisplayFrame *_sender);
    void signalChangeFocus(OCDisplayFrame *_sender, QWidget *_focusWidget);
    void signalDoubleClickOnView(OCDisplayFrame *_frame, IDPWidget *_widget);
    void signalCheckCleanGrid();
    void signalPrintTopText(IDPWidget *_widget, int _textType, QString _text);
    void signalPrintBottomText(IDPWidget *_widget, int _textType, QString _text);
    // An event made from a tile's report; the receiver owns the record. Not
    // emitted while nothing is connected.
    void signalSendEvent(EVENTDATA *_event);
    // Requests made by drops from other applications; queued to the slots below.
    void signalCreateSiteItem(qulonglong _id, QPoint _pt);
    void signalCreateSiteItemPB(qulonglong _id, QPoint _pt, int _date, int _time);
    void signalCreateChannelItem(qulonglong _id, int _channelNum, QPoint _pt);
    void signalCreateChannelItemPB(qulonglong _id, int _channelNum, QPoint _pt, int _date, int _time);
    void signalCreateFavoriteChannelItem(qulonglong _siteId, int _chId, QPoint _pt);
    void signalCreateFileItem(qulonglong _id, QPoint _pt, QString _path, QDateTime _gotoTime, int _maxCam);

public slots:
    void slotLongKeyWidget();
    void slotPopupWidget();
    void slotCheckCleanGrid();
    void slotPrintTopText(IDPWidget *_widget, int _textType, QString _text);
    void slotPrintBottomText(IDPWidget *_widget, int _textType, QString _text);
    void slotToggleSelectedViewMenuVisible();
    // Closes the selected tiles after asking.
    void slotShortkeyDelete();
    void slotEndOfResize();
    // Create slots of the drop requests. Each checks again what the drop
    // checked: the user's permission, or that the path is still an existing
    // recording or folder.
    void slotCreateFileItem(qulonglong _id, QPoint _pt, QString _path, QDateTime _gotoTime, int _maxCam);
    void slotCreateFileItem(qulonglong _id, QPoint _pt, QString _path, QDateTime _gotoTime);
    void slotCreateFileItem(qulonglong _id, QPoint _pt, QString _path);
    virtual void slotCreateSiteItem(qulonglong _id, QPoint _pt);
    void slotCreateSiteItem(qulonglong _id);
    void slotCreateSiteItemPB(qulonglong _id, QPoint _pt, int _date, int _time);
    void slotCreateChannelItem(qulonglong _id, int _channelNum, QPoint _pt);
    void slotCreateChannelItem(qulonglong _id, int _channelNum);
    void slotCreateChannelItemPB(qulonglong _id, int _channelNum, QPoint _pt, int _date, int _time);
    void slotCreateFavoriteChannelItem(qulonglong _siteId, int _chId, QPoint _pt);
    // A tile of the type in the first free cell, selected (or under the
    // maximised tile); no site is bound to it.
    void slotCreateWidgetItem(ISite *_site, int _channelNum, IDPWidget::DISPLAY_TYPE _widgetId);
    // Metadata readings of a device event: into the information panels of
    // the matching tiles, and (at most one event a second) into today's
    // metadata database. Neither frees the record.
    void slotMetaDataWidgetInfo(EVENTDATA *_data);
    void slotMetaDataDBSave(EVENTDATA *_data);
    // One row in today's AI database for a report of a tile's site.
    virtual void writeDB_AiData(IDP_AI_DATA _data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Drags the pressed tile to another cell (runs the drag's own event loop).
    virtual void startWidgetDrag(QMouseEvent *event);
    // The object a drop comes from: this page for its own tile drags.
    virtual QObject *dropSource(const QDropEvent *event) const;

private:
    void setupInput();
    // Forgets a tile that leaves the page in every input pointer.
    void forgetInputTile(IDPWidget *tile);
    // Main stream for a tile larger than its minimum, else the sub stream.
    void streamBySize(IDPWidget *tile);
    void setDecoderSizes(IDPWidget *tile, int flag);
    void panGrid(QPoint pos);
    // The zoomed area for a wheel step of `delta` at `pos`.
    QRect zoomStep(QRect area, int delta, QPoint pos);
    void setResizeBlocked(bool on);
    // The main window's screen is wider than 3800 pixels.
    bool onLargeScreen() const;
    // The month's log and the day's metadata and AI databases under the home folder.
    void openLogDatabases();
    // The size a tile must exceed for the main stream, by the screen.
    void applyMinimumSize(IDPWidget *tile) const;
    // Widths of the visible left and right bars, height of the visible bottom
    // bar, asked of the main window through the bar query signals.
    void barSizes(int &left, int &right, int &bottom);
    // Connects the bar query signals to the window's answering slots.
    void connectBarQueries(QWidget *window);
    qint64 now() const { return clock ? clock() : QDateTime::currentMSecsSinceEpoch(); }
    int ask(const QString &title, const QString &text, int kind);
    bool dropInternal(const QString &text, QPoint pos, IDPWidget *dragged);
    bool dropExternal(const QString &text, QPoint pos);
    // The user may open site (or favorite) items; else the refusal is shown
    // and the wait dialog closed.
    bool deviceItemAllowed(bool favorite);
    // A drop point inside a cell that holds a tile opens nothing there.
    bool dropsOnTile(QPoint point);

    QPoint pressPos;
    IDPWidget *pressedWidget = nullptr;
    IDPWidget *resizeWidget = nullptr;
    IDPWidget *longPressWidget = nullptr;
    IDPWidget *popupWidget = nullptr;
    QPoint dragPos;
    int pressRow = -1, pressColumn = -1;
    bool dragActive = false;
    QTimer popupTimer;
    QTimer longKeyTimer;
    QTimer endOfResizeTimer;
    bool rubberBandActive = false;
    QPoint rubberBandStart, rubberBandEnd;  // global positions
    QPointer<QWidget> selectionOverlay;  // closed (and deleted) with the page
    bool mousePressed = false;
    QShortcut *deleteShortcut = nullptr;
    int cornerClickCount = 0;
    bool showFps = false;
    qint64 lastWheelTime = 0;
    std::atomic<bool> settling{false};  // read by the decode threads
    bool gridPanning = false;
    bool gridZoomedFar = false;
    bool largeScreen = false;
    double aspectRatio = 0;
    int lastMetaSaveTime = -1;  // hhmmss of the last saved metadata event
    CDBLogManager logManager;  // opened only to make and upgrade the month's file
    CDBMetaLogManager metaLogManager;
    CDBAiLogManager aiLogManager;


    // ==== Database sites, device callbacks, status and reconnection, look ====
public:
    // A device site waiting for a reconnect; made by the status callback,
    // worked off by slotReconnect.
    struct RECONNECT_ITEM {
        int siteKey = 0;           // low 32 bits of the site key; -1 once its row is gone
        bool reopened = false;     // a new site was made for the entry
        ISite *site = nullptr;     // the site that lost its connection
        SITEINFO siteInfo;         // open parameters kept for the new site
    };

    // Sites kept in the main database (device sites and favorite layouts).
    // Each ends without a tile when no site can be had; createSite makes
    // only file sites, so in this program they stop there.
    bool fillDbSiteInfo(qulonglong siteId, bool playback, quint64 channelMask, QDateTime time, SITEINFO &out);
    // One channel (0-based) of a database site; kind of site: playback or
    // live. Returns the new tile, or null (also when an open site was sought).
    virtual IDPWidget *createChannelWidget(qulonglong siteId, int channel, IDPWidget *target, QPoint dropPoint,
                                           bool playback, QDateTime time);
    // Every channel row of a database site; kind 1 device playback, other live.
    void openDbSiteChannels(qulonglong siteId, QPoint dropPoint, int kind, QDateTime time);
    // One channel of a favorite layout into the given cell and span (into
    // `tile` at entry `index` when given). Returns the tile, or null.
    IDPWidget *openFavoriteChannel(qulonglong siteId, int channel, IDPWidget *tile, int row, int col, int rowSpan,
                                   int colSpan, int index);
    // The channel row and site name of a favorite's channel into entry
    // `index` of the tile, bound to the site.
    void bindFavoriteChannel(ISite *site, int channel, int index, IDPWidget *tile, int, QDateTime time);
    // A "No Channel" tile in the given cell and span, or in the first free
    // cell when row or column is -1. Null when the cell is out of the grid
    // or taken.
    IDPWidget *createWidgetAt(int layoutMode, int channelCount, int row, int col, int rowSpan, int colSpan,
                              bool animate);
    // createSite for a site kind: 1 device, 2 and 10, 3 file, 200, 300.
    // False only for other kinds; true with a null *out when nothing was made.
    bool createSiteForKind(ISite **out, int kind);
    // Makes a site of a createSite type; tests put fake device sites here.
    std::function<bool(ISite **, int type)> makeSiteOfType;
    // The main database; opened at the standard place on first use unless a
    // path was given first.
    bool openSiteDatabase(const QString &path);

    // Device callbacks (site threads).
    void callbackCalendar(quint64 siteKey);
    void callbackChannelError(CHANNEL_ERROR *error);
    void callbackEvent(EVENTDATA *event);
    void callbackRecDateInfo(RECDATEINFO *info);
    void callbackRecordInfo(RECORDTABLEINFO *info);
    void callbackSnapShot(SNAPSHOT *snapShot);
    // Frees a copy handed out by singalArriveRecDateInfo / the thumbnail
    // path; null frees every copy.
    void releaseRecDateInfo(RECDATEINFO *info);
    void releaseSnapShot(SNAPSHOT *snapShot);
    int reconnectCount() const;
    int recDateInfoCount() const;

    // Look of the page.
    void setFontSizeClass(int size);
    void applyShowTextSettings();
    QWidget *selectionOverlayWidget() const { return selectionOverlay.data(); }
    // Style sheet of the selection overlay for the running edition and skin.
    static QString selectionOverlayStyle(const QString &edition, int skin);
    // The metadata event of a thermal picture shown by `tile`; null unless
    // the tile shows the picture's site and channel.
    std::unique_ptr<EVENTDATA> thermalEvent(IDPWidget *tile, const PUSHVIDEO &video);

signals:
    void signalNetworkError(qulonglong _key, int _code, QString _msg);
    void signalReconnectStart();
    void signalReopenP2PChannel(qulonglong _site, int _videoChannel);
    void signalDestroyThumbSession(qulonglong, qulonglong);
    void signalDestroyRecDateInfoSession(qulonglong, qulonglong);
    void signalChannelError(CHANNEL_ERROR *_channel_error);
    void signalArriveEvent(EVENTDATA *);
    void signalReceiveCalendar(qulonglong _key);
    void singalArriveRecDateInfo(void *_timeTable);
    void singalArriveRecordInfo(void *_timeTable);
    void singalArriveSnapShot(void *_snapShot);

public slots:
    void slotChannelError(CHANNEL_ERROR *_channel_error);
    void slotNetworkError(qulonglong _key, int _code, QString _msg);
    void slotReconnectStart();
    void slotReconnect();
    void slotReopenP2PChannel(qulonglong _site, int _channel);
    void slotDestroyThumbSession(qulonglong _key, qulonglong _userData);
    void slotDestroyRecDateInfoSession(qulonglong _key, qulonglong _userData);

private:
    void setUpSitesAndLook();
    // Hands a thermal picture's event to the metadata store when the page has one.
    void saveThermalReading(IDPWidget *tile, const PUSHVIDEO &video);
    // A GPS reading of a site moves its channels' rows to the position.
    void placeSiteChannels(quint64 siteKey, double latitude, double longitude);
    void deviceStatus(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                      quint64 owner);
    void dropReconnectEntries(ISite *site);
    CDBManager *siteDatabase();
    bool readDbSite(qulonglong siteId, SITE_DB_ITEM &row);
    // New tiles for the channels, placed for a drop at the point with the
    // progress signals; the channels' bits join `mask`.
    QList<IDPWidget *> placeChannelTiles(const QList<int> &channels, QPoint dropPoint,
                                         const std::function<IDPWidget *(int)> &make, quint64 &mask);
    ISite *dbSiteFor(qulonglong siteId, bool playback, bool &isNew);
    void startDbSite(ISite *site, qulonglong siteId, bool playback, bool isNew, quint64 mask, const QDateTime &time,
                     int audioChannel);
    void titleChannels(ISite *site, qulonglong siteId);
    IDPWidget *addDbTile(IDPWidget *tile, ISite *site, int channel, const SITE_DB_ITEM &row, bool playback);
    bool limitReached(int tiles);
    // Emits the message (signalAutoCloseMessage) and how to write it again
    // (signalMessageRaised).
    void raiseMessage(const PageMessage &message);
    // "Supports up to N channels only."
    void raiseChannelLimit();
    // The site of that key the switch moves to (playback or live), else a
    // new device site.
    ISite *switchTarget(quint64 key, bool playback, bool &isNew);
    // Every tile entry showing `from` shows `to` instead, with the texts of
    // its new kind; the channels moved as a mask. `streams` gets the stream
    // each moved channel's tile size calls for.
    quint64 moveSiteChannels(ISite *from, ISite *to, bool playback, const SITEINFO &fromInfo, SITEINFO *streams);

    QList<RECONNECT_ITEM *> reconnectList;   // guarded by reconnectMutex
    mutable QRecursiveMutex reconnectMutex;
    QTimer reconnectTimer;
    QList<SNAPSHOT *> snapShotList;          // guarded by snapShotMutex
    mutable QRecursiveMutex snapShotMutex;
    QList<RECDATEINFO *> recDateInfoList;    // guarded by recDateInfoMutex
    mutable QRecursiveMutex recDateInfoMutex;
    std::unique_ptr<CDBManager> dbManager;
    QString dbPath;
};
