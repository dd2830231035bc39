/*
 * Builds the about dialog's widgets and puts them in a one-column grid: title in row 0, text page
 * in row 1, button in row 2. setupUi creates everything, then has retranslateUi fill in the texts,
 * then connects the button. The text page is left empty here, for the dialog to fill.
 */
#pragma once
// Form of the about dialog: a title row, the rich-text page and an OK button.

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>

#include "FormStyle.h"

class Ui_OCDlgAbout
{
public:
    // Null until setupUi has run. The dialog owns the objects through Qt's parent links, so this
    // class deletes nothing.
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *labelTopLogo = nullptr;
    QTextBrowser *teAbout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QGroupBox *gbAbout = nullptr;
    QPushButton *btAbout = nullptr;

    void setupUi(QDialog *OCDlgAbout)
    {
        OCDlgAbout->setObjectName(QStringLiteral("OCDlgAbout"));
        OCDlgAbout->resize(400, 300);

        gridLayout = new QGridLayout(OCDlgAbout);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        labelTopLogo = new QLabel(OCDlgAbout);
        labelTopLogo->setObjectName(QStringLiteral("labelTopLogo"));
        horizontalLayout_3->addWidget(labelTopLogo);
        gridLayout->addLayout(horizontalLayout_3, 0, 0);

        teAbout = new QTextBrowser(OCDlgAbout);
        teAbout->setObjectName(QStringLiteral("teAbout"));
        gridLayout->addWidget(teAbout, 1, 0);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // The stretching spacer takes the spare width and keeps the button at the right edge.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gbAbout = new QGroupBox(OCDlgAbout);
        gbAbout->setObjectName(QStringLiteral("gbAbout"));
        gbAbout->setStyleSheet(QLatin1String(kButtonBoxStyle));
        auto *buttons = new QHBoxLayout(gbAbout);
        // No margins, so the group box adds no space of its own around the button.
        buttons->setContentsMargins(0, 0, 0, 0);
        btAbout = new QPushButton(gbAbout);
        btAbout->setObjectName(QStringLiteral("btAbout"));
        btAbout->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
        buttons->addWidget(btAbout);
        horizontalLayout->addWidget(gbAbout);
        gridLayout->addLayout(horizontalLayout, 2, 0);

        retranslateUi(OCDlgAbout);
        QObject::connect(btAbout, SIGNAL(clicked()), OCDlgAbout, SLOT(accept()));
        // Finds slots by object name, so it must follow the setObjectName calls above.
        QMetaObject::connectSlotsByName(OCDlgAbout);
    }

    // Can be called again after a language change, but only once setupUi has made the widgets.
    void retranslateUi(QDialog *OCDlgAbout)
    {
        OCDlgAbout->setWindowTitle(QCoreApplication::translate("OCDlgAbout", "Dialog"));
        labelTopLogo->setText(QCoreApplication::translate("OCDlgAbout", "About"));
        gbAbout->setTitle(QString());
        btAbout->setText(QCoreApplication::translate("OCDlgAbout", "OK"));
    }
};
