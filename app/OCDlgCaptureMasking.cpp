/*
 * Shows a picture, blurs the rectangles the user drags over it, steps back through earlier states
 * and saves the result. loadedImage stays as it was read, maskedImage gathers the blurs and is
 * null until the first one, and shownPixmap is the scaled view in the label. Press and move events
 * record two corners in global coordinates, painting places the outline between them, and the
 * release turns them into a pixel rectangle of loadedImage, so the blur works at full resolution.
 * Before a blur, the picture it starts from goes into history, where the undo slot fetches it
 * back.
 */
#include "OCDlgCaptureMasking.h"
#include "ComboPopupFit.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>

#include <cmath>

#include "Configuration.h"
#include "FileDialogDates.h"
#include "TitleAreaDrag.h"
#include "MaskingBlur.h"
#include "UiHelpers.h"
#include "DialogKeys.h"

namespace {

const char *const kBandDragging = "border:1px solid yellow; background:transparent;";
const char *const kBandReleased = "border:none; background:transparent;";

// The combined test has to stay above the plain "zv" one, which would otherwise take its editions:
// a name with both "zv" and "fel_s" gives "felo_s/". With no match the folder stays empty and the
// picture directly under images/ is used.
QString blankPictureStyle(const QString &edition)
{
    QString folder;
    if (edition.contains(QLatin1String("pavix")))
        folder = QStringLiteral("pavixton/");
    else if (edition.contains(QLatin1String("zv")) && edition.contains(QLatin1String("fel_s")))
        folder = QStringLiteral("felo_s/");
    else if (edition.contains(QLatin1String("zv")))
        folder = QStringLiteral("zv/");
    else if (edition.contains(QLatin1String("tamoro")))
        folder = QStringLiteral("tamoro/");
    else if (edition.contains(QLatin1String("wex")))
        folder = QStringLiteral("wex/");
    else if (edition.contains(QLatin1String("yul")))
        folder = QStringLiteral("yul/");
    return QStringLiteral("image: url(:/ORVA/images/%1blank_720.png); background-color:black;").arg(folder);
}

} // namespace

OCDlgCaptureMasking::OCDlgCaptureMasking(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    fitListPopups(this);
    setConfirmButton(this, ui.pbMaskingSave);
    connect(ui.pbImportImage, &QPushButton::clicked, this, &OCDlgCaptureMasking::slotImportImageClicked);
    connect(ui.sbMaskingWidth, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &OCDlgCaptureMasking::slotMaskingWidthChanged);
    connect(ui.cbMaskingBlur, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OCDlgCaptureMasking::slotMaskingBlurChanged);
    connect(ui.pbMaskingClear, &QPushButton::clicked, this, &OCDlgCaptureMasking::slotMaskingClear);
    connect(ui.pbPreMasking, &QPushButton::clicked, this, &OCDlgCaptureMasking::slotPreMaskingClicked);
    maskingWidth = ui.sbMaskingWidth->minimum();

    ui.lbCaptureImage->setStyleSheet(blankPictureStyle(g_configuration.editionString()));
    // pictureArea() and toPictureRect() assume equal margins on opposite sides, so another
    // alignment would shift the masks away from the drag.
    ui.lbCaptureImage->setAlignment(Qt::AlignCenter);
    blurRadius = 50;
    historyCount = 0;
    dragging = false;

    ui.wgMaskingLogo->installEventFilter(this);

    // A child of the dialog, not of the label, because draggedRect() gives its geometry in dialog
    // coordinates.
    rubberBand = new QWidget(this);
    rubberBand->setStyleSheet(QLatin1String(kBandDragging));
    rubberBand->setAttribute(Qt::WA_DeleteOnClose);
    // Outline only: the presses under it belong to the dialog.
    rubberBand->setAttribute(Qt::WA_TransparentForMouseEvents);
    rubberBand->hide();

    ui.pbPreMasking->setEnabled(false);
    ui.pbMaskingSave->setEnabled(!shownPixmap.isNull());
    ui.sbMaskingWidth->hide();
}

OCDlgCaptureMasking::~OCDlgCaptureMasking() = default;

// The size of shownPixmap is also the base for mapping the mouse to pixels, so a new picture for
// the label should come through here to keep both in step.
void OCDlgCaptureMasking::showPicture(const QImage &image)
{
    shownPixmap = QPixmap::fromImage(image).scaled(ui.lbCaptureImage->size(), Qt::KeepAspectRatio,
                                                   Qt::FastTransformation);
    ui.lbCaptureImage->setPixmap(shownPixmap);
}

// An empty path and an unreadable file both end in a null image, a cleared label and a disabled
// save button. maskedImage and the history are left alone; the two slots that call this empty them
// first, since blurring and saving prefer maskedImage over loadedImage.
void OCDlgCaptureMasking::loadImageFile(QString path)
{
    loadedImage = path.isEmpty() ? QImage() : QImage(path);
    if (loadedImage.isNull()) {
        shownPixmap = QPixmap();
        ui.lbCaptureImage->clear();
    } else {
        showPicture(loadedImage);
    }
    imagePath = path;
    ui.pbMaskingSave->setEnabled(!shownPixmap.isNull());
}

void OCDlgCaptureMasking::slotImportImageClicked()
{
    QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    const QString file = openFileNameInLanguage(this, tr("Import Image"), start, tr("All files (*.*)"));
    // Cancelling returns before anything is dropped, so the current picture keeps its masks and
    // its undo steps.
    if (file.isEmpty())
        return;
    maskedImage = QImage();
    for (QImage &entry : history)
        entry = QImage();
    historyCount = 0;
    ui.pbPreMasking->setEnabled(false);
    loadImageFile(file);
}

void OCDlgCaptureMasking::slotMaskingWidthChanged(int _width)
{
    maskingWidth = _width;
}

void OCDlgCaptureMasking::slotMaskingBlurChanged(int _blur)
{
    // A negative radius means no usable choice and keeps the previous one. A change affects later
    // blurs, not those already in maskedImage.
    const int radius = maskingBlurRadius(_blur);
    if (radius >= 0)
        blurRadius = radius;
}

void OCDlgCaptureMasking::slotMaskingClear()
{
    maskedImage = QImage();
    historyCount = 0;
    for (QImage &entry : history)
        entry = QImage();
    ui.pbPreMasking->setEnabled(false);
    // Reads the file again instead of reusing loadedImage, so it shows what is on disk now.
    loadImageFile(imagePath);
}

void OCDlgCaptureMasking::slotPreMaskingClicked()
{
    if (historyCount <= 0)
        return;
    // historyCount is the next free slot, so the newest entry lies one below it: with a count of
    // 2, history[1] is shown and emptied, and 1 remains.
    --historyCount;
    if (historyCount == 0)
        ui.pbPreMasking->setEnabled(false);
    showPicture(history[historyCount]);
    maskedImage = history[historyCount];
    history[historyCount] = QImage();
}

// ---------------------------------------------------------------- rectangles

QRect OCDlgCaptureMasking::pictureArea() const
{
    // QRect corners are inclusive and the margins are truncated. A label 480 high with a pixmap
    // 405 high gives a margin of 37, not 37.5, and an area of 406 rows, one more than the pixmap.
    const QRect label = ui.lbCaptureImage->geometry();
    const int marginX = (label.width() - shownPixmap.width()) / 2;
    const int marginY = (label.height() - shownPixmap.height()) / 2;
    return QRect(QPoint(label.left() + marginX, label.top() + marginY),
                 QPoint(label.right() - marginX, label.bottom() - marginY));
}

QPoint OCDlgCaptureMasking::clampToPicture(const QPoint &dialogPos) const
{
    const QRect area = pictureArea();
    return QPoint(qBound(area.left(), dialogPos.x(), area.right()), qBound(area.top(), dialogPos.y(), area.bottom()));
}

QRect OCDlgCaptureMasking::draggedRect() const
{
    // Sorting the coordinates lets a drag run in any direction. A click without movement gives a 1
    // by 1 rectangle.
    const QPoint a = mapFromGlobal(pressPoint);
    const QPoint b = mapFromGlobal(currentPoint);
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

QRect OCDlgCaptureMasking::toPictureRect(const QRect &dialogRect) const
{
    const QRect label = ui.lbCaptureImage->geometry();
    const float pw = float(shownPixmap.width());
    const float ph = float(shownPixmap.height());
    if (pw <= 0 || ph <= 0)
        return QRect();
    const float sx = float(loadedImage.width()) / pw;
    const float sy = float(loadedImage.height()) / ph;
    // Keeps the half pixel that pictureArea() truncates. With a label at y 10, 480 high, a pixmap
    // 405 high and a scale of 2, originY is 47.5; the dialog row 47 becomes floor(-0.5 * 2) = -1,
    // which the intersection below cuts to 0.
    const float originX = float(label.x()) + float(label.width() - shownPixmap.width()) * 0.5f;
    const float originY = float(label.y()) + float(label.height() - shownPixmap.height()) * 0.5f;
    const int left = int(std::floor((float(dialogRect.left()) - originX) * sx));
    const int right = int(std::floor((float(dialogRect.right()) - originX) * sx));
    const int top = int(std::floor((float(dialogRect.top()) - originY) * sy));
    const int bottom = int(std::floor((float(dialogRect.bottom()) - originY) * sy));
    // Odd margins can reach one pixel outside: the blur stays inside.
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(loadedImage.rect());
}

void OCDlgCaptureMasking::mousePressEvent(QMouseEvent *event)
{
    if (shownPixmap.isNull() || event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // Clamping lets a press beside the picture start at its nearest edge.
    pressPoint = currentPoint = mapToGlobal(clampToPicture(event->pos()));
    pressing = true;
    rubberBand->setStyleSheet(QLatin1String(kBandDragging));
    event->accept();
}

void OCDlgCaptureMasking::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressing || shownPixmap.isNull() || !(event->buttons() & Qt::LeftButton))
        return;
    currentPoint = mapToGlobal(clampToPicture(event->pos()));
    // Moves just request a repaint; paintEvent() places the band.
    update();
}

void OCDlgCaptureMasking::paintEvent(QPaintEvent *event)
{
    if (pressing) {
        // In dialog coordinates while dragging; updateMaskedPicture() later overwrites maskRect
        // with picture pixels.
        maskRect = draggedRect();
        if (rubberBand->isHidden())
            rubberBand->show();
        rubberBand->setGeometry(maskRect);
        rubberBand->raise();
    }
    QDialog::paintEvent(event);
}

void OCDlgCaptureMasking::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressing || event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    // Cleared first, so that later paints leave the band and maskRect alone.
    pressing = false;
    currentPoint = mapToGlobal(clampToPicture(event->pos()));
    // The band loses its border but is not hidden, which is why the next press sets the dragging
    // style again.
    rubberBand->setStyleSheet(QLatin1String(kBandReleased));
    updateMaskedPicture();
}

void OCDlgCaptureMasking::updateMaskedPicture()
{
    // Computed here from both corners, never from a rectangle of an earlier paint.
    maskRect = toPictureRect(draggedRect());
    if (maskRect.width() < kMinimumMaskSide || maskRect.height() < kMinimumMaskSide)
        return;
    // Starting from the last result lets masks add up.
    const QImage source = maskedImage.isNull() ? loadedImage : maskedImage;
    maskedImage = blurRect(source, maskRect, blurRadius, false);
    showPicture(maskedImage);
}

QImage OCDlgCaptureMasking::blurRect(QImage source, QRect rect, int radius, bool alphaOnly)
{
    // When full, the oldest state is dropped and the count stays: with room for three, A B C
    // becomes B C D.
    if (historyCount == kHistorySize) {
        for (int i = 1; i < kHistorySize; ++i)
            history[i - 1] = history[i];
        history[kHistorySize - 1] = source;
    } else {
        history[historyCount++] = source;
    }
    ui.pbPreMasking->setEnabled(true);
    return maskingBlur(source, rect, radius, alphaOnly);
}

// ---------------------------------------------------------------- saving

bool OCDlgCaptureMasking::saveImageFile(const QString &path)
{
    QImage picture = maskedImage.isNull() ? loadedImage : maskedImage;
    // A source without alpha is saved without it, whatever format the blur returned.
    if (!loadedImage.hasAlphaChannel())
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // For other suffixes the format stays null and Qt chooses it from the file name.
    const char *format = nullptr;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPG";
    if (picture.isNull() || !picture.save(path, format)) {
        showMessageBox(tr("Player Capture Masking"), tr("The image could not be saved to %1.").arg(path),
                       MessageBoxInformation);
        return false;
    }
    return true;
}

void OCDlgCaptureMasking::accept()
{
    // The dialog offers PNG files: it proposes the still's name as a PNG
    // beside it, which also keeps the captured still itself untouched.
    QString proposed = imagePath;
    if (!proposed.isEmpty()) {
        const QFileInfo still(imagePath);
        proposed = still.dir().filePath(still.completeBaseName() + QStringLiteral(".png"));
    }
    const QString path = saveFileNameInLanguage(this, tr("Save Image"), proposed, tr("Image Files(*.png)"));
    if (path.isEmpty())
        return;
    // A cancelled or failed save leaves the dialog open with the masks intact.
    if (saveImageFile(path))
        QDialog::accept();
}

// ---------------------------------------------------------------- keys and moving

bool OCDlgCaptureMasking::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.wgMaskingLogo && handleTitleAreaDrag(this, ui.wgMaskingLogo, event, dragOffset, dragging))
        return true;
    return QDialog::eventFilter(watched, event);
}
