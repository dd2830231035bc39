/*
 * Builds three stacked rows: a title between two side labels, the message, and a bottom row with
 * the check box and buttons. setupUi() creates the widgets, then calls retranslateUi() for the
 * texts, which can be called again after a language change. Neither button is connected to an
 * action here, so the dialog using the form supplies the behaviour and the message.
 */
#pragma once
// Form of the message box, written in the shape of a generated form: widgets
// are addressed by their object names, texts translated in the form's context.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

class Ui_ocmsgbox
{
public:
    // Null until setupUi() runs. The widgets belong to the dialog, and the row layouts pass to
    // verticalLayout when added, so nothing is deleted here.
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *lbLogo = nullptr;
    QLabel *labelTopLogo = nullptr;
    QLabel *padding = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *lbMsg = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QCheckBox *cbDoNotShowMsg = nullptr;
    QPushButton *pbMsgFunction = nullptr;
    QPushButton *pbOk = nullptr;

    void setupUi(QDialog *ocmsgbox)
    {
        ocmsgbox->setObjectName(QStringLiteral("ocmsgbox"));
        ocmsgbox->setWindowModality(Qt::NonModal);
        ocmsgbox->resize(470, 160);
        ocmsgbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        ocmsgbox->setMinimumSize(0, 0);
        // 16777215 is Qt's limit for a widget's size, so only the width is capped, at 600, while
        // the height can grow with a long message.
        ocmsgbox->setMaximumSize(600, 16777215);
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(10);
        ocmsgbox->setFont(font);
        ocmsgbox->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

        verticalLayout = new QVBoxLayout(ocmsgbox);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(6, 6, 6, 6);

        // Created without a parent because the dialog already has its top layout; addLayout()
        // below takes ownership.
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        lbLogo = new QLabel(ocmsgbox);
        lbLogo->setObjectName(QStringLiteral("lbLogo"));
        lbLogo->setMinimumWidth(100);
        lbLogo->setMaximumWidth(100);
        horizontalLayout_2->addWidget(lbLogo);
        labelTopLogo = new QLabel(ocmsgbox);
        labelTopLogo->setObjectName(QStringLiteral("labelTopLogo"));
        QFont titleFont(QStringLiteral("Arial"));
        titleFont.setPointSize(11);
        titleFont.setWeight(QFont::Normal);
        labelTopLogo->setFont(titleFont);
        labelTopLogo->setStyleSheet(QString());
        labelTopLogo->setAlignment(Qt::AlignCenter);
        // The only stretch in this row, so the title takes all the width left by the fixed labels.
        horizontalLayout_2->addWidget(labelTopLogo, 1);
        padding = new QLabel(ocmsgbox);
        padding->setObjectName(QStringLiteral("padding"));
        // Same fixed width as lbLogo, which keeps the title centred in the box: at the maximum
        // width of 600, both sides lose 100 px.
        padding->setMinimumWidth(100);
        padding->setMaximumWidth(100);
        horizontalLayout_2->addWidget(padding);
        verticalLayout->addLayout(horizontalLayout_2);

        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        lbMsg = new QLabel(ocmsgbox);
        lbMsg->setObjectName(QStringLiteral("lbMsg"));
        QFont messageFont(QStringLiteral("Arial"));
        messageFont.setPointSize(11);
        lbMsg->setFont(messageFont);
        lbMsg->setStyleSheet(QString());
        lbMsg->setAlignment(Qt::AlignCenter);
        // Long messages wrap instead of pushing the box past its maximum width.
        lbMsg->setWordWrap(true);
        verticalLayout_2->addWidget(lbMsg, 3);
        // Stretch 1 against 0 for the other rows gives the spare height to the message when the
        // box grows.
        verticalLayout->addLayout(verticalLayout_2, 1);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        cbDoNotShowMsg = new QCheckBox(ocmsgbox);
        cbDoNotShowMsg->setObjectName(QStringLiteral("cbDoNotShowMsg"));
        cbDoNotShowMsg->setEnabled(true);
        cbDoNotShowMsg->setStyleSheet(QStringLiteral("padding-left:5px;"));
        horizontalLayout->addWidget(cbDoNotShowMsg);
        // The expanding spacer keeps the check box at the left edge and pushes both buttons to the
        // right.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pbMsgFunction = new QPushButton(ocmsgbox);
        pbMsgFunction->setObjectName(QStringLiteral("pbMsgFunction"));
        horizontalLayout->addWidget(pbMsgFunction);
        pbOk = new QPushButton(ocmsgbox);
        pbOk->setObjectName(QStringLiteral("pbOk"));
        pbOk->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
        pbOk->setFlat(false);
        horizontalLayout->addWidget(pbOk);
        verticalLayout->addLayout(horizontalLayout);

        retranslateUi(ocmsgbox);
        // Connects slots the dialog declares under names such as on_pbOk_clicked(), so the object
        // names set above must stay in step with them.
        QMetaObject::connectSlotsByName(ocmsgbox);
    }

    void retranslateUi(QDialog *ocmsgbox)
    {
        ocmsgbox->setWindowTitle(QCoreApplication::translate("ocmsgbox", "Message"));
        cbDoNotShowMsg->setText(QCoreApplication::translate("ocmsgbox", "Don't show this message again"));
        // Starts without a caption, and each later call clears it again, so a caption set by the
        // dialog must be set anew afterwards.
        pbMsgFunction->setText(QString());
        pbOk->setText(QCoreApplication::translate("ocmsgbox", "OK"));
    }
};
