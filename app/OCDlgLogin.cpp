/*
 * Runs one dialog in two ways: as a timed splash picture, or as a login that checks a typed name
 * and password against lists its owner supplies. The constructor sets up the login look, and
 * showAsSplash strips it down and waits for the timer. For a login, setAccounts has to come before
 * the user presses OK; accept then looks up the name, compares the password and, on a match,
 * records the login in the global configuration. The account lists are only pointed at, so they
 * must outlive the dialog's use of them.
 */
#include "OCDlgLogin.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QPalette>

#include "Configuration.h"
#include "EditionPictures.h"
#include "TextCipher.h"
#include "UiHelpers.h"
#include "DialogKeys.h"

OCDlgLogin::OCDlgLogin(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    ui.setupUi(this);
    setConfirmButton(this, ui.okButton);
    m_splashTimer.setObjectName(QStringLiteral("splashTimer"));
    m_splashTimer.setSingleShot(true);
    const QString edition = g_configuration.editionString();
    setBackgroundPicture(loginBackgroundPicture(edition));
    for (QPushButton *button : {ui.cancelButton, ui.okButton})
        button->setStyleSheet(QStringLiteral("QPushButton:pressed{border:none; background:transparent;}"));
    setLabelImage(ui.labelORVA, loginLogoPicture(edition));
}

OCDlgLogin::~OCDlgLogin()
{
    m_splashTimer.stop();
}

// The picture becomes the brush of the dialog's own background role, so Qt paints it without a
// paint handler. A brush is not scaled to the window; it repeats where the dialog is larger than
// the picture.
void OCDlgLogin::setBackgroundPicture(const QString &path)
{
    QPalette background = palette();
    background.setBrush(QPalette::All, backgroundRole(), QBrush(QImage(path)));
    setPalette(background);
}

// Nothing shows the hidden widgets again, so a dialog used as a splash does not serve as a login
// afterwards.
int OCDlgLogin::showAsSplash()
{
    setBackgroundPicture(splashPicture(g_configuration.editionString()));
    for (QWidget *widget : {static_cast<QWidget *>(ui.cancelButton), static_cast<QWidget *>(ui.cbRememberMe),
                            static_cast<QWidget *>(ui.labelORVA), ui.layoutWidget,
                            static_cast<QWidget *>(ui.labelUserName), static_cast<QWidget *>(ui.splash_admin),
                            static_cast<QWidget *>(ui.okButton), static_cast<QWidget *>(ui.labelPassword),
                            static_cast<QWidget *>(ui.splash_pw1), static_cast<QWidget *>(ui.cbAutoLogin)})
        widget->hide();
    // The unique connection keeps a second call from attaching the slot twice.
    connect(&m_splashTimer, &QTimer::timeout, this, &OCDlgLogin::timeoutSplash,
            Qt::UniqueConnection);
    // Started before exec, which blocks; the timer fires inside the event loop that exec runs.
    m_splashTimer.start(kSplashMs);
    return exec();
}

void OCDlgLogin::timeoutSplash()
{
    // The base accept: the splash checks no login.
    m_splashTimer.stop();
    QDialog::accept();
}

// Without names or passwords no login matches; without permissions a matched account gets 0.
void OCDlgLogin::setAccounts(const QStringList *names, const QStringList *passwords,
                             const QList<int> *permissions, bool singleAccount)
{
    m_names = names;
    m_passwords = passwords;
    m_permissions = permissions;
    m_singleAccount = singleAccount;
}

int OCDlgLogin::findAccount(const QString &name) const
{
    if (!m_names || !m_passwords)
        return -1;
    // Only indexes valid in both lists are searched: with three names and two passwords the third
    // name is not found. Names must match exactly, including case, and the first of two equal
    // names wins.
    const int count = qMin(m_names->size(), m_passwords->size());
    if (m_singleAccount)
        return count > 0 && m_names->first() == name ? 0 : -1;
    for (int i = 0; i < count; ++i)
        if (m_names->at(i) == name)
            return i;
    return -1;
}

void OCDlgLogin::accept()
{
    // Only the login mode gets here (the splash hides the OK button and
    // closes through the base accept).
    const QString name = ui.splash_admin->text();
    const int account = findAccount(name);
    bool matches = false;
    if (account >= 0) {
        // The stored password is compared in memory only, never logged. A
        // stored text that does not decipher lets no password in; one that
        // deciphers to nothing is an account without a password.
        QString stored;
        // The order matters: the texts are compared only after deciphering succeeded, so a failure
        // cannot match an empty password field.
        matches = decryptTextChecked(m_passwords->at(account), &stored) && stored == ui.splash_pw1->text();
    }
    if (!matches) {
        showMessageBox(tr("Warning"), tr("The user name or password is incorrect."), MessageBoxInformation);
        return;
    }
    // Reached only after a match, so a failed attempt leaves the configuration untouched. The name
    // is enciphered here, while the password is copied in the enciphered form it already has.
    g_configuration.rememberMe = ui.cbRememberMe->isChecked();
    g_configuration.autoLogin = ui.cbAutoLogin->isChecked();
    g_configuration.lastEl1 = encryptText(name);
    g_configuration.lastEl2 = m_passwords->at(account);
    if (m_singleAccount) {
        g_configuration.userPermission = 65535;
        g_configuration.firstLogin = false;
    } else {
        // A permission list shorter than the accounts gives 0 for the rest: with two entries,
        // account index 2 gets no permission bits.
        g_configuration.userPermission =
            m_permissions && account < m_permissions->size() ? m_permissions->at(account) : 0;
    }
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
    // Moves the window only while a press on the dialog itself is being held.
    if (m_dragging)
        m_dragger.moveTo(this, event->globalPos());
}
