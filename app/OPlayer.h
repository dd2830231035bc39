#pragma once
// The player's only main window: frameless, with its own title bar, floating
// side bars over the pages of tiles, the playback bar and the timeline.
// Everything here runs on the GUI thread.

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QImage>
#include <QMainWindow>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QSizeGrip>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "BackupFileStatusPack.h"
#include "FilePageAccess.h"
#include "SkippedData.h"
#include "ui_OPlayer.h"

class CTimeoutMsg;
class IDPWidget;
class IUtility;
class OCDisplayFrame;
class OCMsgBox;
class OCSizeGrip;
struct PageMessage;
class TabStripFit;
class QAbstractButton;
class QAction;
class QFileSystemModel;
class QFileSystemWatcher;
class QPrinter;
class QThread;
class QTranslator;
class ReadFileThread;

class OPlayer : public QMainWindow
{
    Q_OBJECT

public:
    explicit OPlayer(QWidget *parent = nullptr);
    ~OPlayer() override;

    Ui_OPlayer *form() { return &ui; }
    // The time-table job; its progress signal comes from the building thread.
    BackupFileStatusPack &indexJob() { return backupPack; }

    // Steps of the table-building progress bar per recording: a long scan
    // moves the bar within its recording's share.
    static constexpr int kTableProgressSteps = 100;

    // Re-places the floating bars, the go-to panel and the grips (every resize).
    void placeChrome();
    // The tab strip as wide as its tabs, within the room the top bar leaves.
    void fitTabStrip();
    // A page named by the window ("Layout N") in the current language; a
    // name the user gave stays.
    void retranslatePageNames();
    // Installs one more translator for `language` (the newest wins) and sets
    // the calendar's locale; the form retranslates on the change event.
    void applyLanguage(int language);
    // Writes GPU_TYPE from the display adapters of this machine.
    void detectGpuType();
    void fitLeftBarToGoto();
    void fitLeftBarToFileTree();
    // Whether a press at this point starts dragging the left bar's edge.
    bool isOnLeftBarEdge(const QPoint &globalPos) const;
    // Black days for the month the calendar shows; other months' colours go.
    void resetCalendarFormats();
    // The current page as the recording list opens recordings on it.
    void setFilePageAccess(std::unique_ptr<FilePageAccess> access) { filePage = std::move(access); }

    // Edge grips (top, right, left, bottom) and corner grips.
    OCSizeGrip *gripTop = nullptr;
    QSizeGrip *gripTopLeft = nullptr;
    OCSizeGrip *gripRight = nullptr;
    OCSizeGrip *gripLeft = nullptr;
    QSizeGrip *gripBottomLeft = nullptr;
    OCSizeGrip *gripBottom = nullptr;
    QSizeGrip *gripBottomRight = nullptr;

signals:
    void signalLoadingDialogOpen();
    void signalLoadingDialogClose();
    void signalLoadingSetRange(int, int);
    void signalLoadingSetValue(int);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration);
    void signalAutoCloseMessage(QString _title, QString _msg);
    void signalFillFileList(QString, QStringList);
    void signalFinishedInxFile();
    void signalConvertTTXFileFinished();

public slots:
    // Folder tree, recording list and time tables.
    void slotFolderListClicked(QModelIndex index);
    void slotFillFileList(QString _path, QStringList _filters);
    void slotAddFileItem(QString _fileName, QString _filePath, int _channels, bool _protected);
    void slotEndCheckBackupFile(int _fileCount);
    void slotEndReadInxFile();
    void slotCreateInxFile(bool _autoFind);
    void slotCreateInxFile();
    void slotConvertCreateInxFile(QString _filePath);
    void slotProgressTTX(int _value);
    void slotProgressTTXScan(int _permille);
    void slotTableReplaced(QString _recording);
    void slotCancelInxFile();
    void slotFileFormatSelected(int _index);
    void slotSSFPasswordClick(bool _checked);
    void slotFileChannelSelectClicked();
    void slotFileListClicked(QModelIndex index);
    void slotDriveRefreshClicked();
    void slotDriveListContextMenu(const QPoint &pos);
    void slotFileListDbClicked(QModelIndex index);
    // A recording the scanner cannot list, and a time table it cannot use.
    void slotUnreadableItem(QString _fileName, QString _reason);
    void slotTableError(QString _fileName, QString _tableName, QString _reason);
    // A recording a cancelled build left without a table, one whose channel
    // the player cannot show, and a folder the user may not read.
    void slotTableNotBuilt(QString _fileName);
    void slotChannelOutOfRange(QString _fileName, int _channel);
    void slotFolderUnreadable(QString _folder);

    // Playback bar and position tick.
    void slotOneSecTimer();
    void slotPBChangeSpeed(int _value);
    void slotPBsliderMoved(int _value);
    void sliderReleased();
    void slotPBRW();
    void slotPBFW();
    void slotPBBFrame();
    void slotPBFFrame();
    void slotPBPauseContinue();
    void slotPBBack10Sec();
    void slotPBFwd10Sec();
    void slotPBGotoPlay(QDateTime _dateTime);
    void slotGotoFirst();
    void slotGotoLast();
    void slotIndicatorMoved(int _indicator, QDateTime _requestDateTime);
    void slotAudioClicked();
    void slotSliderMove(int _value);
    void slotEditIndicatorMoved(int _indicator, QDateTime _dateTime);
    void slotSyncClicked();

    // Pages and tabs.
    void slotCreateDisplay(QString _title);
    void slotCreateDisplay();
    void slotActivateTabHeader(int _index);
    void slotCloseTabHeader(int _index);
    void slotTabSequence(bool _checked);
    void slotTabSequenceTimer();
    void slotCloseDisplay(OCDisplayFrame *_display);
    void slotCloseAllCurrentPage();
    void slotCloseSelectedChannels();
    void slotCloseDlg();
    void slotSetDisplayFocused(OCDisplayFrame *_display);
    void slotFocusChange(OCDisplayFrame *_frame, QWidget *_widget);
    void slotAfterFocusChanged();
    void slotDisplayFrameToMain(OCDisplayFrame *_frame, int _index, qulonglong _siteId);
    void slotDoubleClickOnView(OCDisplayFrame *_frame, IDPWidget *_dpWidget);
    void slotChangeTabName(int _index);
    void slotDropDownDisplay(int _index);
    void slotCloseAll();
    void slotRemoveDisplay(QString _title);
    void slotRemoveDisplay();
    void slotMovedTabHeader(int from, int to);

    // Capture, print and export.
    void slotCaptureClicked(QWidget *_displayFrame, IDPWidget *_dpWidget);
    void slotChannelCapture();
    void slotPrintClicked(QWidget *_displayFrame, IDPWidget *_dpWidget);
    void slotChannelPrint();
    void printPreview(QPrinter *printer);
    void slotMp4ExportClicked(QWidget *_displayFrame, IDPWidget *_dpWidget, int _fileType);
    void slotChannelExport();
    // An export of the tile ended on its own (a page's signalExportFailed):
    // its Recording mark goes once no channel of it records, and the user
    // is told why.
    void slotExportFailed(IDPWidget *_dpWidget);
    // A page's recording was cut short or removed while it played: the
    // timeline draws it to its new end.
    void slotRecordingChanged(QString _path, int _channel, bool _removed);
    void slotMaskingGetPath(QString _filename);
    void slotMsgFunction(QString _funcName);
    void slotMaskingDialogOpen();
    void slotAviConvertor();

    // Calendar, go-to panel, time-table menu and messages.
    void slotGotoClndClicked();
    void slotGotoSearch();
    void slotCalendarSelChanged();
    void slotChangeCalenderPage(int _year, int _month);
    void slotRecvCalendar(qulonglong _key);
    void slotArriveRecDateInfo(void *_recDateInfo);
    void slotArriveRecordInfo(void *_recDateInfo);
    void slotTimeTableViewContextMenu(const QPoint &pos);
    void slotTTWideView();
    void slotTTRefresh();
    void slotRecStartEndDateTime();
    void slotNeedRecordedData();
    void slotViewOneDay();
    void slotShowMessageBox(QString _title, QString _msg, int _durationSec, QString _funcName);
    void slotShowMessageBox(QString _title, QString _msg, int _durationSec);
    void slotShowMessageBox(QString _title, QString _msg);
    void slotLoadingDialogOpen();
    void slotLoadingDialogClose();
    void slotLoadingSetRange(int _min, int _max);
    void slotLoadingSetValue(int _value);
    void slotMsgTimer();
    void slotHelp();
    void slotTenSecTimer();
    void slotReqRecDateInfoTimer();
    void slotTTRefreshFinished(qulonglong _siteId);
    void slotFilePlayClicked();
    void slotSiteListContextMenu(QPoint pos);
    bool slotSelectDrive();

    // Display menu, screen modes and page settings.
    void slotDisplayContextMenu(const QPoint &pos);
    void slotClickScreenMode();
    void slotClickScreenModeNP();
    void slotRelocate();
    void slotLayoutRollBack();
    void slotLayoutSequence(bool _checked);
    void slotLayoutSequenceTimer();
    void slotChannelDZoom();
    void slotShowTextSiteName();
    void slotShowTextChannelTitle();
    void slotShowTextMode();
    void slotShowTextDateTime();
    void slotShowTextResolution();
    void slotShowTextFps();
    void slotShowTextPtz();
    void slotShowTextDZoom();
    void slotConfig();
    void slotRatio();
    void slotClickConvert();

    // Maximise, full mode and side bars.
    void slotShowMaximize(QPoint _mousePos, bool _monitorMax);
    void slotShowMaximize(QPoint _mousePos);
    void slotShowMaximize();
    void slotResizeEndTimer();
    void slotLayoutFullMode(bool _checked);
    void slotFullScreenTimer();
    void slotShowHideLeftbar(bool _auto);
    void slotShowHideLeftbar();
    void slotShowHideRightbar(bool _auto);
    void slotShowHideRightbar();
    void slotShowHideBottombar(bool _auto);
    void slotShowHideBottombar();
    bool slotLeftBarVisible();
    bool slotRightBarVisible();
    bool slotBottomBarVisible();
    bool slotCalendarVisible();
    QRect slotLeftBarGeometry();
    QRect slotRightBarGeometry();
    QRect slotBottomBarGeometry();
    bool slotPTZBarVisible();
    bool slotFileTreeVisible();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Keeps the bar in step with the selected tile's site.
    void refreshPlaybackControls();
    // The bar's date and time and the timeline's cursor at the current
    // page's picture time.
    void showPosition();
    // Sets the speed slider without it sending a speed command.
    void setSpeedSliderQuietly(int index);
    static QString speedHandleSheet(bool pressed);
    // Moves the page's picture time by SECONDS.
    void jumpSeconds(int seconds);
    // First or last record of the selected tile; the calendar shows its day.
    void gotoRecordEdge(bool last);
    // The sound button's picture and every page's sound from audioOn/audioVolume.
    void applySoundToPages();
    // The timeline shows the selected file tile's recording; false without
    // a selected site and channel.
    bool showSelectedRecordPath(qulonglong &siteId, int &channel);
    // The timeline shows the current page's selected recording, or none.
    void timelineFollowsPage();
    // Milliseconds to the next position tick: at fast speeds the tick runs
    // more often, so that the cursor stays within a second of the pictures.
    int positionTickInterval() const;
    void followPictureClosely();
    // Forgets a page (its last entry); the current page becomes null if it was that.
    void removeDisplayFrame(OCDisplayFrame *frame);
    // Closes the page at `index` and removes its tab from both tab widgets.
    void closePageAt(int index);
    // Starts (checked) or stops the sequence timer on `turn`, unchecking
    // the other sequence's button.
    void startSequence(bool checked, QAbstractButton *other, const char *turn);
    // The page re-lays its tiles out after a side bar moved.
    void relayoutCurrentPage();
    // Leaving full mode: the side and bottom bars as they were before it.
    void restoreBarsBeforeFull();
    // Display menu: flips a top or bottom text item of the selected tiles.
    void toggleTopText(int item);
    void toggleBottomText(int item);
public:
    // Page aspect from SCREEN_RATIO (0 or less the picture's own, 1 4:3,
    // 2 16:9), for all pages or the current page's selected tiles.
    void applyScreenRatio(int ratio, bool allPages);
    // Every page re-applies the show-text settings to its tiles.
    void applyShowTextToFrames(bool);
private:
    void connectFormSignals();
    void createContextActions();
    void initWindowLayout();
    void initDriveModels();
    void applyTabStyle();
    void applyLogo();
    // Full mode: the arrow is forced while the mouse moves; set once and
    // restored when full mode ends.
    void setFullModeCursor(bool hidden);
    void restoreFullModeCursor();
    // Picture, style and tooltip of the maximise button for the state.
    void setMaximizeButton(bool isMaximized);
    // Stops the folder scanner (stop flag, quit, wait) and deletes it.
    void stopFileList();
    // The list follows its folder: watched while listed; when it is moved
    // or deleted the list is emptied with a message, and listed again when
    // it is back at its path (storage mounted again).
    void watchListedFolder(const QString &path);
    void listedFolderChanged(const QString &path);
    void listedFolderGone();
    // Drops the rows of recordings the listed folder answers without (the
    // .ssf beside a row's side file gone); rows of recordings still there
    // are left alone. A folder that lists no file may be storage that does
    // not answer: nothing is dropped.
    void dropRowsOfGoneRecordings();
    // The drive tree shows no folder that has gone: a folder expanded, or
    // one whose listing ended because it went, is looked at, and when it or
    // one of its subfolders is gone (storage taken away, which the tree is
    // not always told of) the tree is read afresh, opened down to the
    // nearest folder still there.
    void driveTreeExpanded(const QModelIndex &index);
    void pruneDriveTree(const QString &path);
    void rereadDriveTree(const QString &keep);
    // Brings the folder at `keep` into view as the tree's new model lists
    // the folders above it.
    void keepInView(const QString &keep);
    // Starts the index thread on backupPack's job; false when one runs.
    bool startIndexJob(bool autoFind);
    // Body of the index thread.
    void runIndexCreation();
    // After the index thread has ended: list again what the job built.
    void afterIndexCreation(bool autoFind);
    // Shows what the last listing could not list; asks for a build when a
    // table the builder has not tried yet is damaged.
    void reportListingProblems();
    // The message part that names recordings whose damaged side files were
    // made again: each name with the name its old side file is kept under,
    // which tells its kind (a time table when empty). One paragraph a kind.
    // forSession: side files that lie and cannot be written, each with its
    // own name: said corrected for this session only.
    static QString tablesMadeAgainText(const QList<QPair<QString, QString>> &made, bool forSession = false);
    // A table a player found lying where it used it was made again in the
    // background: its recording is named, together with those that follow
    // close behind, in one message.
    void tableMended(const QString &recording, const QString &keptAs, bool forSession = false);
    void reportMendedTables();
    // Shows a message made by `title` and `message` now, and made again in
    // the new language if the language changes while it shows.
    void raiseMessage(const std::function<QString()> &title, const std::function<QString()> &message,
                      int durationSec, const QString &functionName = QString());

    Ui_OPlayer ui;
    QPoint dragOrigin;
    bool dragging = false;
    QWidget *printWidget = nullptr;

    QAction *actCloseAllChannels = nullptr;
    QAction *actCloseSelected = nullptr;
    QAction *actDZoom = nullptr;
    QAction *actCapture = nullptr;
    QAction *actPrint = nullptr;
    QAction *actExportMp4 = nullptr;
    QAction *actExportAvi = nullptr;
    QAction *actViewAll = nullptr;
    QAction *actScreen1 = nullptr;
    QAction *actScreen4 = nullptr;
    QAction *actScreen9 = nullptr;
    QAction *actScreen16 = nullptr;
    QAction *actShowMode = nullptr;
    QAction *actShowDateTime = nullptr;
    QAction *actShowResolution = nullptr;
    QAction *actShowChannelTitle = nullptr;
    QAction *actShowSiteName = nullptr;
    QAction *actShowFps = nullptr;
    QAction *actSiteRefresh = nullptr;
    QAction *actFileConvert = nullptr;
    QAction *actBackupStart = nullptr;
    QAction *actBackupEnd = nullptr;
    QAction *actBackupClear = nullptr;
    QAction *actBackupOpen = nullptr;
    QAction *actViewOneDay = nullptr;
    QAction *actTTRefresh = nullptr;
    QAction *actTTViewAll = nullptr;
    QAction *actDriveRefresh = nullptr;

    std::unique_ptr<IUtility> utility;
    QList<OCDisplayFrame *> frameList;
    OCDisplayFrame *currentFrame = nullptr;
    CTimeoutMsg *loadingDialog = nullptr;
    OCMsgBox *msgBox = nullptr;
    // Child of the tab strip: closes its tabs up on a narrow window.
    TabStripFit *tabFit = nullptr;
    QString maskingImagePath;
    bool leftBarShown = true;
    bool rightBarShown = false;
    bool ptzBarShown = false;
    bool bottomBarShown = false;
    // The bars as they were before full mode, brought back when it ends.
    struct BarsBeforeFull {
        bool saved = false;
        bool left = false, right = false, bottom = false;
    } barsBeforeFull;
    bool thumbnailsShown = false;
    bool calendarShown = false;
    bool fileTreeShown = false;
    int lastSiteKind = 4;
    QTimer oneSecTimer;
    QElapsedTimer controlsRefreshed; // the tick refreshes the bar's controls at most this often
    QElapsedTimer followingSince;    // a step or seek: the tick follows closely for a while
    QTimer afterSelectionTimer;
    QTimer resizeEndTimer;
    QTimer msgTimer;
    QTimer sequenceTimer;
    QTimer fullScreenTimer;
    int msgTickCount = 0;
    QRect savedGeometry;
    bool maximized = false;
    bool audioOn = false;
    int audioVolume = 0;
    bool leftBarResizing = false;
    int leftBarGrabOffset = 0;
    BackupFileStatusPack backupPack;
    std::unique_ptr<std::thread> indexThread;
    // Set by the index thread when its job is over, before it reports.
    std::atomic<bool> indexDone{false};
    bool indexAutoFind = false;
    // Problems reported by the current listing (file name and the engine's
    // reason, translated where shown), and the tables of this folder a build
    // has already been asked to mend.
    QList<QPair<QString, QString>> unreadableItems;
    QStringList damagedTables;
    QStringList tablesSentToBuild;
    // The recordings of damagedTables (same order); those whose tables the
    // current build makes again; every recording the listing reported.
    QStringList damagedRecordings;
    QStringList rebuildingRecordings;
    // The name the listing kept a side file it made again under, by recording.
    QHash<QString, QString> listingKeptAs;
    QStringList problemRecordings;
    // Recordings of the current listing a cancelled build did not reach;
    // and those the cancelled job left, for the listing that follows it
    // (of pendingNotBuiltFolder).
    QStringList notBuiltItems;
    QStringList pendingNotBuilt;
    // Recordings whose tables were made again while they played, and the
    // wait that gathers them into one message.
    QList<QPair<QString, QString>> mendedRecordings;
    QList<QPair<QString, QString>> correctedRecordings;
    QTimer mendedTimer;
    QString pendingNotBuiltFolder;
    std::unique_ptr<FilePageAccess> filePage;
    bool openAllChannels = false;
    QString openedFolder;
    QFileSystemModel *driveModel = nullptr;
    QString currentFolder;
    QString indexFolder;
    ReadFileThread *fileListWorker = nullptr;
    QFileSystemWatcher *listedFolderWatcher = nullptr;
    QString listedFolder;
    QStringList listedFilters;
    QString goneFolder;   // listed, gone, watched for through its parent
    // Gathers the listed folder's changes (the builder writes tables there
    // often) into one look for recordings gone.
    QTimer goneRowsTimer;
    QThread *fileListThread = nullptr;
    bool configOpen = false;
    QIcon playIcon;
    QIcon pauseIcon;
    bool fullModeCursorSet = false;

    // ---- Stills, print and export (OPlayerCapture.cpp, OPlayerPrint.cpp, OPlayerExport.cpp)
public:
    // The PNG fallback of a capture: the tile as it shows, saved into the
    // capture folder; false when it could not be written.
    bool saveWidgetSnapshot(IDPWidget *tile);
    // A page's saved stills and its messages reach the window.
    void connectPageStills(OCDisplayFrame *frame);
    // Lets the open message box write a page's message again at a language
    // switch.
    void rememberPageMessage(const QString &text, const PageMessage &message);
    // Where the print preview prints on a machine without a printer: a PDF
    // in the capture folder, named when the preview opens.
    QString lastPrintFile() const { return printFile; }

private:
    // Tells the user that the capture folder cannot be made or written.
    void reportCaptureFolderError(const std::function<QString()> &title, const QString &folder);
    // "Mp4 export failed" / "Avi export failed" with why and where, one line
    // per failed export: reasons are ExportFailure values, paths the files'.
    QString exportFailureText(int fileType, const QList<int> &reasons, const QStringList &paths) const;
    // The stretches an export's file left out or stood in for, a line each.
    static QString exportStretchesText(const std::vector<SkippedData> &stretches);
    // The export's message with the recordings its channels left out at
    // their open, when a file was kept.
    static QString withLeftOut(const QString &text, const QList<int> &reasons, const QStringList &leftOut);
    static QString withStretches(const QString &text, const QList<int> &reasons,
                                 const std::vector<SkippedData> &stretches);
    QString printFile;
    // What the print holds, frozen at the press: the recording's picture at
    // its own size, and its camera, date and time printed above it; null
    // for a tile without one (then the tile as it shows).
    QImage printImage;
    QString printCaption;
    // The full-size picture the site captures of what the tile shows, as
    // the camera made it; date and time are those of the picture, caption
    // its camera, channel, date and time. Null when none comes.
    QImage pressedPicture(OCDisplayFrame *page, IDPWidget *tile, int &date, int &time, QString &caption);
};

// Variant folder of the chrome pictures (":/ORVA/images/" + it): edition
// first, then the skin; empty for the default pictures.
QString chromeFolder();
