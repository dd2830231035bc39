#pragma once
// Qt's file dialogs write a file's date in the system's locale, whatever
// language the program shows: these dialogs write it in the default locale,
// which start-up and every language switch set to the chosen language.

#include <QFileDialog>
#include <QIdentityProxyModel>

class LanguageDatesProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// Qt's own dialog (a native one would keep the system's language), with
// dates in the chosen language.
void showDatesInLanguage(QFileDialog *dialog);

// As QFileDialog::getOpenFileName and getSaveFileName, with the dates above.
QString openFileNameInLanguage(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
QString saveFileNameInLanguage(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
