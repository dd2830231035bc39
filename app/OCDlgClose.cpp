#include "OCDlgClose.h"

#include <QMouseEvent>

#include "Configuration.h"
#include "DialogPlacement.h"
#include "EditionPictures.h"
#include "UiHelpers.h"
#include "DialogKeys.h"

OCDlgClose::OCDlgClose(CConfiguration *settings, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_settings(settings)
{
    ui.setupUi(this);
    // Enter is OK, Escape the small close button: that button takes no
    // focus and is never the default, or Enter would only cancel.
    setConfirmButton(this, ui.pbCloseOk);
    connect(ui.pbCloseOk, &QPushButton::clicked, this, &OCDlgClose::accept);
    ui.pbCloseCancel->setFocusPolicy(Qt::NoFocus);
    ui.cbAutoClose->setChecked(m_settings->closeAsk);
    ui.labelTopLogo->setText(g_productName.toUpper());
    // Its name in a window list: the program's, whose closing it asks.
    setWindowTitle(g_productName);
    const QString edition = m_settings->editionString();
    if (edition.contains(QLatin1String("pavix")))
        ui.lbCloseLogo->hide();
    const QString logo = closeLogoPicture(edition);
    if (!logo.isEmpty())
        setLabelImage(ui.lbCloseLogo, logo);
}

OCDlgClose::~OCDlgClose() = default;

void OCDlgClose::accept()
{
    // Only CLOSE_ASK changes in the file: values changed in memory but never
    // saved are not written on the way out.
    m_settings->load();
    m_settings->closeAsk = ui.cbAutoClose->isChecked();
    m_settings->save();
    QDialog::accept();
    if (QWidget *owner = parentWidget())
        owner->close();
}

void OCDlgClose::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnParentWindow(this);
    // OK, the default, shows it from the start: the focus frame that marks
    // it would otherwise wait for a Tab.
    ui.pbCloseOk->setFocus(Qt::ActiveWindowFocusReason);
}

void OCDlgClose::mousePressEvent(QMouseEvent *event)
{
    m_dragger.press(event->pos());
}

void OCDlgClose::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        m_dragger.moveTo(this, event->globalPos());
}
