#include "OCDlgLogin.h"

#include <QImage>
#include <QMouseEvent>
#include <QPalette>

#include "Configuration.h"
#include "EditionPictures.h"
#include "UiHelpers.h"

OCDlgLogin::OCDlgLogin(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    m_splashTimer.setObjectName(QStringLiteral("splashTimer"));
    m_splashTimer.setSingleShot(true);
    const QString edition = g_configuration.editionString();
    setBackgroundPicture(loginBackgroundPicture(edition));
    ui.cancelButton->setStyleSheet(QStringLiteral("QPushButton:pressed{border:none; background:transparent;}"));
    setLabelImage(ui.labelORVA, loginLogoPicture(edition));
}

OCDlgLogin::~OCDlgLogin()
{
    m_splashTimer.stop();
}

void OCDlgLogin::setBackgroundPicture(const QString &path)
{
    QPalette background = palette();
    background.setBrush(QPalette::All, backgroundRole(), QBrush(QImage(path)));
    setPalette(background);
}

int OCDlgLogin::showAsSplash()
{
    setBackgroundPicture(splashPicture(g_configuration.editionString()));
    ui.cancelButton->hide();
    ui.labelORVA->hide();
    connect(&m_splashTimer, &QTimer::timeout, this, &OCDlgLogin::timeoutSplash,
            Qt::UniqueConnection);
    m_splashTimer.start(kSplashMs);
    return exec();
}

void OCDlgLogin::timeoutSplash()
{
    m_splashTimer.stop();
    QDialog::accept();
}

void OCDlgLogin::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_dragger.press(event->pos());
}

void OCDlgLogin::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void OCDlgLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_dragger.moveTo(this, event->globalPos());
}
