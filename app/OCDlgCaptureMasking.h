#pragma once
// The capture masking dialog: the user drags rectangles over a still; each
// released rectangle is blurred into the picture; the last ten steps can be
// reverted; Save writes the full-size masked picture as PNG or JPG.

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include "ui_OCDlgCaptureMasking.h"

class OCDlgCaptureMasking : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHistorySize = 10;
    // Rectangles smaller than this (in picture pixels, either way) are not blurred.
    static constexpr int kMinimumMaskSide = 2;

    OCDlgCaptureMasking(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgCaptureMasking() override;

    // Loads the picture; an empty path or a file that does not read leaves
    // the dialog without one (Save disabled, presses ignored).
    void loadImageFile(QString path);

    // Writes the full-size picture (masked, or as loaded) to `path`: PNG or
    // JPG by its suffix in any case, else the writer's choice by the suffix.
    // False (and a message) when it cannot be written.
    bool saveImageFile(const QString &path);

    QImage loadedPicture() const { return loadedImage; }
    // The masked picture; null until the first blur.
    QImage maskedPicture() const { return maskedImage; }
    int undoSteps() const { return historyCount; }
    int currentBlurRadius() const { return blurRadius; }

public slots:
    // Asks for the file name, then saves; the dialog stays open when the
    // question is cancelled or the file cannot be written.
    void accept() override;

private slots:
    void slotImportImageClicked();
    void slotMaskingWidthChanged(int _width);
    void slotMaskingBlurChanged(int _blur);
    void slotMaskingClear();
    void slotPreMaskingClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Returns the blurred copy and records `source` in the history.
    QImage blurRect(QImage source, QRect rect, int radius, bool alphaOnly);
    // Blurs the rectangle between the press and the current point.
    void updateMaskedPicture();
    void showPicture(const QImage &image);
    // The part of the label that shows the picture, in dialog coordinates.
    QRect pictureArea() const;
    QPoint clampToPicture(const QPoint &dialogPos) const;
    // The dragged rectangle in dialog coordinates.
    QRect draggedRect() const;
    // A dialog rectangle in picture coordinates, inside the picture.
    QRect toPictureRect(const QRect &dialogRect) const;

    Ui_OCDlgCaptureMasking ui;
    QImage loadedImage;
    QString imagePath;
    QImage maskedImage;
    QPixmap shownPixmap;
    QRect maskRect;
    int blurRadius = 50;
    int maskingWidth = 10;
    QImage history[kHistorySize];
    int historyCount = 0;
    QPoint pressPoint;
    QPoint currentPoint;
    bool pressing = false;
    QWidget *rubberBand = nullptr;
    QPoint dragOffset;
    bool dragging = false;
};
