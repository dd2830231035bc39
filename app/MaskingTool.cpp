#include "MaskingTool.h"

#include "OCDlgCaptureMasking.h"
#include "OCDlgConfig.h"

void installCaptureMaskingTool()
{
    OCDlgConfig::setMaskingToolRunner([](QWidget *parent) {
        // Opened empty: the user imports the picture to mask.
        OCDlgCaptureMasking dialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
        dialog.loadImageFile(QString());
        return dialog.exec();
    });
}
