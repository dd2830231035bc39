#pragma once
// Form of the start-up splash: a 640 x 400 picture background with the
// edition's logo and a small close button. The player shows it only as a
// splash, so it carries no login fields.

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLocale>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>

class Ui_LoginDialog
{
public:
    QPushButton *cancelButton = nullptr;
    QLabel *labelORVA = nullptr;

    void setupUi(QDialog *LoginDialog)
    {
        LoginDialog->setObjectName(QStringLiteral("LoginDialog"));
        LoginDialog->resize(640, 400);
        LoginDialog->setFont(QFont(QStringLiteral("Arial")));
        LoginDialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

        cancelButton = new QPushButton(LoginDialog);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setGeometry(614, 6, 20, 20);
        cancelButton->setFlat(true);
        cancelButton->setIcon(QIcon(QStringLiteral(":/ORVA/images/top_close_nor_24.png")));
        cancelButton->setIconSize(QSize(16, 16));
        cancelButton->setCursor(Qt::PointingHandCursor);

        labelORVA = new QLabel(LoginDialog);
        labelORVA->setObjectName(QStringLiteral("labelORVA"));
        labelORVA->setGeometry(80, 90, 161, 172);
        labelORVA->setPixmap(QPixmap(QStringLiteral(":/ORVA/images/orva_logo_text.png")));

        retranslateUi(LoginDialog);
        QObject::connect(cancelButton, SIGNAL(clicked()), LoginDialog, SLOT(reject()));
        QMetaObject::connectSlotsByName(LoginDialog);
    }

    void retranslateUi(QDialog *LoginDialog)
    {
        LoginDialog->setWindowTitle(QCoreApplication::translate("LoginDialog", "slpash"));
        cancelButton->setText(QString());
    }
};
