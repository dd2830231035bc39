#include "DialogKeys.h"

#include <QDialog>
#include <QPushButton>

void setConfirmButton(QDialog *dialog, QPushButton *confirm)
{
    if (!dialog)
        return;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button == confirm)
            continue;
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (confirm) {
        confirm->setAutoDefault(true);
        confirm->setDefault(true);
    }
}
