#include "FileDialogDates.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

QVariant LanguageDatesProxy::data(const QModelIndex &index, int role) const
{
    // Column 3 is the date the file was last changed.
    if (role == Qt::DisplayRole && index.column() == 3) {
        if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel()))
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
}

void showDatesInLanguage(QFileDialog *dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setProxyModel(new LanguageDatesProxy(dialog));
    // Qt sizes the date column for "10/29/81 02:02PM": a longer date of the
    // language would be cut.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QString longest =
            QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58)), QLocale::ShortFormat);
        const int wanted = view->fontMetrics().horizontalAdvance(longest) + 24;
        if (view->header()->sectionSize(3) < wanted)
            view->header()->resizeSection(3, wanted);
        // Every column's name whole ("Dimensione"): Qt sizes the columns for
        // English names. Room for the text, the section's padding and the
        // sort mark.
        QHeaderView *header = view->header();
        const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            const QString name = header->model()->headerData(i, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(name) + 2 * 6 + mark + 8;
            if (header->sectionSize(i) < needed)
                header->resizeSection(i, needed);
        }
    }
    // The places on the left ("Computer", the home folder) whole: Qt's
    // sidebar starts narrower than its names.
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"))) {
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QString name = places->model()->index(row, 0).data().toString();
            widest = qMax(widest, places->fontMetrics().horizontalAdvance(name));
        }
        const int icon = places->iconSize().isValid() ? places->iconSize().width() : 16;
        const int frame = 2 * places->frameWidth();
        // Icon, its gap, the text, the item's margins and a scroll bar's room.
        const int wanted = frame + icon + 8 + widest + 16 + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        places->setMinimumWidth(qMax(places->minimumWidth(), wanted));
    }
}

namespace {

QString chooseFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                   QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    showDatesInLanguage(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

QString openFileNameInLanguage(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    return chooseFile(parent, caption, start, filter, QFileDialog::AcceptOpen);
}

QString saveFileNameInLanguage(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    return chooseFile(parent, caption, start, filter, QFileDialog::AcceptSave);
}
