// Stills from the window: the capture button and menu, the PNG fallback, the
// masking dialog on the last still, and the batch converter's launch.

#include "OPlayer.h"

#include <QDir>

#include "CaptureFiles.h"
#include "Configuration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCDlgAviConvertor.h"
#include "OCDlgCaptureMasking.h"
#include "OCMsgBox.h"
#include "WidgetRender.h"

void OPlayer::connectPageStills(OCDisplayFrame *frame)
{
    if (!frame)
        return;
    // Unique: the page may also be wired by whoever adds it to the tabs.
    connect(frame, SIGNAL(signalMaskingSendPath(QString)), this, SLOT(slotMaskingGetPath(QString)),
            Qt::UniqueConnection);
    connect(frame, SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), this,
            SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)), Qt::UniqueConnection);
    connect(frame, &OCDisplayFrame::signalMessageRaised, this, &OPlayer::rememberPageMessage, Qt::UniqueConnection);
    connect(frame, &OCDisplayFrame::signalExportFailed, this, &OPlayer::slotExportFailed, Qt::UniqueConnection);
    connect(frame, &OCDisplayFrame::signalRecordingChanged, this, &OPlayer::slotRecordingChanged,
            Qt::UniqueConnection);
}

void OPlayer::rememberPageMessage(const QString &text, const PageMessage &message)
{
    // The box shows the page's message by now: a language switch writes it
    // again, as the window's own.
    if (msgBox)
        msgBox->remakeOnLanguageChange(text, message.title, message.text, message.function);
}

void OPlayer::slotRecordingChanged(QString _path, int _channel, bool _removed)
{
    ui.wgTimeTable->recordingChanged(_path, _channel, _removed);
}

void OPlayer::reportCaptureFolderError(const std::function<QString()> &title, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    raiseMessage(title, [shown] { return tr("Cannot write to the folder %1").arg(shown); }, 5);
}

void OPlayer::slotCaptureClicked(QWidget *, IDPWidget *_dpWidget)
{
    if (!_dpWidget)
        return;
    bool ok = false;
    for (int i = 0; i < _dpWidget->getChannelCount(); ++i) {
        ISite *site = _dpWidget->getSite(i);
        const int channel = _dpWidget->getChannel(i);
        if (site) {
            ok = site->requestCapture(channel);
        }
        // A file tile past its end has no picture to come.
        if (!_dpWidget->isPlayback() && _dpWidget->isEndOfData())
            ok = false;
    }
    // The site delivers a full-size picture; the page saves it and reports.
    if (ok)
        return;
    const bool saved = saveWidgetSnapshot(_dpWidget);
    raiseMessage([] { return tr("Player Capture"); },
                 [saved] { return saved ? tr("Capture image success") : tr("Error capture image"); }, 3);
}

void OPlayer::slotChannelCapture()
{
    if (currentFrame)
        slotCaptureClicked(currentFrame, currentFrame->currentWidget());
}

bool OPlayer::saveWidgetSnapshot(IDPWidget *tile)
{
    if (!tile)
        return false;
    const int channel = tile->getChannel(0);
    QDateTime t = QDateTime::currentDateTime();
    QDateTime pageTime;
    if (currentFrame && currentFrame->getCurrentChannelTime(pageTime)) {
        t = pageTime;
    } else {
        QDateTime frameTime;
        if (tile->getFrameDateTime(frameTime, 0))
            t = frameTime;
    }
    const QString folder = g_configuration.capturepath;
    if (!makeCaptureFolder(folder))
        return false;
    const int date = t.date().year() * 10000 + t.date().month() * 100 + t.date().day();
    const int time = t.time().hour() * 10000 + t.time().minute() * 100 + t.time().second();
    // The time is a plain number: before 10:00:00 it has five digits.
    const QString base = QStringLiteral("%1%2_ch%3").arg(date).arg(time).arg(channel + 1, 2, 10, QLatin1Char('0'));
    const QString path = uniqueCapturePath(folder, base, QStringLiteral("png"));
    // Drawn, not grabbed: a grab loses what an OpenGL tile paints over its picture.
    QWidget *widget = dynamic_cast<QWidget *>(tile);
    const QImage shot = renderedWidget(widget ? widget : this);
    return !shot.isNull() && shot.save(path, "PNG");
}

void OPlayer::slotMaskingGetPath(QString _filename)
{
    maskingImagePath = _filename;
}

void OPlayer::slotMsgFunction(QString)
{
    slotMaskingDialogOpen();
}

void OPlayer::slotMaskingDialogOpen()
{
    if (maskingImagePath.isEmpty())
        return;
    OCDlgCaptureMasking dialog(this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    dialog.loadImageFile(maskingImagePath);
    if (dialog.exec() == QDialog::Accepted)
        raiseMessage([] { return tr("Player Capture Masking"); }, [] { return tr("Masking image success"); }, 3);
}

void OPlayer::slotAviConvertor()
{
    OCDlgAviConvertor dialog(this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    connect(&dialog, SIGNAL(signalConvertTTXFile(QString)), this, SLOT(slotConvertCreateInxFile(QString)));
    connect(this, SIGNAL(signalConvertTTXFileFinished()), &dialog, SLOT(slotConvertTTXFileFinished()));
    dialog.exec();
}
