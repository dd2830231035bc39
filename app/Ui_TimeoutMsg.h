/*
 * Builds the dialog's widgets in setupUi(), which has to run before anything else uses the member
 * pointers, null until then. Clicking the picture closes the dialog through reject(). Progress is
 * not advanced here; the code that shows the dialog sets the bar's value.
 */
#pragma once
// Form of the wait dialog: the loading picture (also the cancel button) above
// a thin progress bar.

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

class Ui_TimeoutMsg
{
public:
    // All three are children of the dialog passed to setupUi(), which deletes them; this class
    // frees nothing.
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *cancelButton = nullptr;
    QProgressBar *progressBar = nullptr;

    void setupUi(QDialog *TimeoutMsg)
    {
        TimeoutMsg->setObjectName(QStringLiteral("TimeoutMsg"));
        TimeoutMsg->setWindowModality(Qt::NonModal);
        TimeoutMsg->resize(410, 140);
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(10);
        TimeoutMsg->setFont(font);
        TimeoutMsg->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

        verticalLayout = new QVBoxLayout(TimeoutMsg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // With no spacing or margins, the 130 px picture and the 10 px bar exactly fill the 140 px
        // height.
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        cancelButton = new QPushButton(TimeoutMsg);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cancelButton->setMinimumSize(0, 0);
        // Matches the icon size below, so the button cannot grow into the bar's space.
        cancelButton->setMaximumSize(410, 130);
        // Without "border: none" Fusion paints a dark frame around the picture.
        cancelButton->setStyleSheet(QStringLiteral("background-color : transparent; border: none"));
        cancelButton->setIcon(QIcon(QStringLiteral(":/ORVA/images/img_loading.png")));
        cancelButton->setIconSize(QSize(410, 130));
        verticalLayout->addWidget(cancelButton);

        progressBar = new QProgressBar(TimeoutMsg);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        progressBar->setMaximumSize(410, 10);
        // Ten steps: at the full 410 px width, each one adds about 41 px.
        progressBar->setRange(0, 10);
        progressBar->setValue(0);
        progressBar->setAlignment(Qt::AlignCenter);
        progressBar->setTextVisible(false);
        verticalLayout->addWidget(progressBar);

        // Uses cancelButton, so it must come after the widgets are created.
        retranslateUi(TimeoutMsg);
        QObject::connect(cancelButton, SIGNAL(clicked()), TimeoutMsg, SLOT(reject()));
        QMetaObject::connectSlotsByName(TimeoutMsg);
    }

    void retranslateUi(QDialog *TimeoutMsg)
    {
        TimeoutMsg->setWindowTitle(QCoreApplication::translate("TimeoutMsg", "Message"));
        // The button shows only its picture.
        cancelButton->setText(QString());
    }
};
