// Printing a tile: Qt's print preview of the picture the tile showed at the
// press, as the site captures it at the recording's own size, under a line
// with the camera, date and time; a tile without such a picture prints as it
// shows. Without a printer the preview's printer writes a PDF into the
// capture folder.

#include "OPlayer.h"

#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

#include "CaptureFiles.h"
#include "Configuration.h"
#include "ExportOverlay.h"
#include "ISite.h"
#include "SiteRecords.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "WidgetRender.h"

namespace {
// How long a print waits for the site's picture before it prints the tile
// as it shows.
constexpr int kPressedPictureWaitMs = 3000;
} // namespace

QImage OPlayer::pressedPicture(OCDisplayFrame *page, IDPWidget *tile, int &date, int &time, QString &caption)
{
    caption.clear();
    ISite *site = tile ? tile->getSite(0) : nullptr;
    if (!page || !site || (!tile->isPlayback() && tile->isEndOfData()))
        return QImage();
    const int channel = tile->getChannel(0);
    QImage picture;
    std::string camera;
    QEventLoop wait;
    page->claimCapture(site, channel, [&](const QImage &image, const PUSHVIDEO &record) {
        picture = image.convertToFormat(QImage::Format_RGBA8888);
        date = record.date;
        time = record.time;
        camera = record.cameraName;
        wait.quit();
    });
    if (site->requestCapture(channel)) {
        QTimer::singleShot(kPressedPictureWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    page->dropCaptureClaim(site, channel);
    if (picture.isNull())
        return picture;
    // A capture carries no camera name: the tile's title is the recording's.
    if (camera.empty())
        camera = tile->getTopText(1).toStdString();
    // The text of an export's stamp: camera, channel, date and time. Printed
    // beside the picture, not over it: the camera burns its own texts into
    // the picture's corners.
    const std::string name = exportStampName(QStringLiteral(" [CH:%1]").arg(channel + 1).toStdString(), camera);
    caption = QString::fromStdString(exportOverlayText(name, date, time));
    return picture;
}

void OPlayer::slotPrintClicked(QWidget *_frame, IDPWidget *_dpWidget)
{
    printWidget = dynamic_cast<QWidget *>(_dpWidget);
    // A tile still sliding into its cell (a page just opened or rearranged)
    // would be printed at its passing size, at first none at all.
    auto *page = qobject_cast<OCDisplayFrame *>(_frame);
    if (page)
        page->finishSlides();
    // The picture of the press, whatever the tile shows while the preview
    // is open.
    int date = 0, time = 0;
    printImage = pressedPicture(page, _dpWidget, date, time, printCaption);
    if (printImage.isNull() && _dpWidget)
        _dpWidget->getFrameDateAndTime(date, time, 0);
    try {
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printFile.clear();
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            const QString folder = g_configuration.capturepath;
            // Without a folder the preview asks for the file name itself.
            if (makeCaptureFolder(folder))
                printFile = uniqueCapturePath(
                    folder, pictureTimeBaseName(date, time, _dpWidget ? _dpWidget->getChannel(0) : 0),
                    QStringLiteral("pdf"));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printFile);
        }
        // The window as parent: the preview takes the skin. Its tool bar
        // shows the dialog's skinned background instead of the style's light
        // one. Big enough to read the page, over the middle of the window.
        QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer.get(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowFlags(dialog->windowFlags() | Qt::Window);
        dialog->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
        dialog->resize(qMax(qMax(760, dialog->sizeHint().width()), width() * 2 / 3), qMax(480, height() * 5 / 6));
        QRect place(QPoint(0, 0), dialog->size());
        place.moveCenter(frameGeometry().center());
        dialog->move(place.topLeft());
        connect(dialog, SIGNAL(paintRequested(QPrinter *)), this, SLOT(printPreview(QPrinter *)));
        // A tile closed while the preview is open is not rendered any more.
        if (printWidget)
            connect(printWidget, &QObject::destroyed, dialog, [this] { printWidget = nullptr; });
        dialog->exec();
        // The dialog goes before the printer it paints on.
        delete dialog.data();
    } catch (...) {
        // Printing is a convenience: the window stays up whatever it throws.
    }
}

void OPlayer::slotChannelPrint()
{
    if (currentFrame)
        slotPrintClicked(currentFrame, currentFrame->currentWidget());
}

void OPlayer::printPreview(QPrinter *printer)
{
    if (!printer || !printer->isValid())
        return;
    if (!printImage.isNull()) {
        // The picture of the press at its own size, on the page with its
        // aspect kept.
        QPainter painter;
        if (!painter.begin(printer))
            return;
        // The caption on a line of its own above it.
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        QFont font = painter.font();
        font.setPixelSize(qMax(8, page.height() / 60));
        painter.setFont(font);
        const int line = printCaption.isEmpty() ? 0 : painter.fontMetrics().height() * 3 / 2;
        if (line > 0) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(printCaption, Qt::ElideMiddle, page.width()));
        }
        const QSize size = printImage.size().scaled(page.size() - QSize(0, line), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, line), size), printImage);
        painter.end();
        return;
    }
    if (!printWidget || printWidget->width() <= 0 || printWidget->height() <= 0)
        return;
    // A tile's picture and texts, none of its controls nor its selection
    // border; any other widget as it shows.
    QImage picture;
    if (auto *tile = qobject_cast<NDWidget *>(printWidget))
        picture = tile->printPicture();
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // The whole tile on the page, its aspect kept.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double scale =
        qMin(double(page.width()) / printWidget->width(), double(page.height()) / printWidget->height());
    painter.scale(scale, scale);
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), printWidget->size()), picture);
    } else {
        renderWidget(painter, printWidget, QPoint(0, 0), true);
    }
    painter.end();
}
